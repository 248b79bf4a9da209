#include "engine/audio/AudioClip.h"

#include <filesystem>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace engine {

AudioClip::AudioClip() : m_Buffer(std::make_shared<AudioBuffer>(SoundData{})) {}

AudioClip::AudioClip(std::string clipName, SoundData data) : m_Buffer(std::make_shared<AudioBuffer>(std::move(data))) {
    name = std::move(clipName);
}

namespace {
std::string ResolvePath(const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_absolute()) return path;
    return (std::filesystem::path(TARROW_ASSET_DIR) / p).string();
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, std::string& error) {
    auto sound = LoadSoundFile(ResolvePath(path), error, path);
    if (!sound) return nullptr;
    auto clip = std::make_shared<AudioClip>(std::filesystem::path(path).stem().string(), std::move(*sound));
    clip->m_SourcePath = path;
    return clip;
}

AudioClip* AudioClip::LoadAsset(const std::string& path, World& world, std::string& error) {
    for (const auto& asset : world.assets())
        if (auto* clip = dynamic_cast<AudioClip*>(asset.get()); clip && clip->m_SourcePath == path) return clip;
    auto clip = Load(path, error);
    if (!clip) return nullptr;
    AudioClip* raw = clip.get();
    world.AddAsset(std::move(clip));
    return raw;
}

}  // namespace engine

TARROW_REFLECT(engine::AudioClip, engine::Object, [](auto&) {});
