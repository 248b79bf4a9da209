/*
 * Turns WAV and Ogg Vorbis data into clips by two routes. The loaders registered for the asset
 * store decode bytes handed to them, while Load finds and reads a file itself. On both routes the
 * decoded samples move into an AudioBuffer held by shared pointer, so a voice can keep it alive
 * after the clip is gone.
 */
#include "engine/audio/AudioClip.h"

#include <filesystem>

#include "engine/core/Reflection.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Data.h"

namespace engine {

// An empty buffer rather than a null one, because the accessors dereference m_Buffer unchecked.
AudioClip::AudioClip() : m_Buffer(std::make_shared<AudioBuffer>(SoundData{})) {}

AudioClip::AudioClip(std::string clipName, SoundData data) : m_Buffer(std::make_shared<AudioBuffer>(std::move(data))) {
    name = std::move(clipName);
}

namespace {
std::string ResolvePath(const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_absolute()) return path;
    std::string why;
    // A failed lookup isn't reported here: the plain path under the asset folder goes on to
    // LoadSoundFile, which fills the caller's error.
    auto located = LocateAssetFile(AssetStore::Folder(), path, why);
    return located ? located->string() : (AssetStore::Folder() / p).string();
}

std::shared_ptr<Object> DecodeClip(std::string_view bytes, std::string& why) {
    auto sound = DecodeSound({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, why);
    if (!sound) return nullptr;
    return std::make_shared<AudioClip>(std::string(), std::move(*sound));
}

// Clips are named assets: {"asset": "audio/wood_step_1.wav"} in any data file.
const char* const kGeneratedClips = "the game's clips are made at build time: cmake --build <build folder> --target audio_assets";
const bool kRegistered = RegisterAssetFileLoader(".wav", "AudioClip", DecodeClip, kGeneratedClips) &&
                         RegisterAssetFileLoader(".ogg", "AudioClip", DecodeClip, kGeneratedClips);
}  // namespace

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, std::string& error) {
    auto sound = LoadSoundFile(ResolvePath(path), error, path);
    if (!sound) return nullptr;
    // "audio/wood_step_1.wav" gives the name "wood_step_1".
    return std::make_shared<AudioClip>(std::filesystem::path(path).stem().string(), std::move(*sound));
}

}  // namespace engine

TARROW_REFLECT(engine::AudioClip, engine::Object, [](auto&) {});
