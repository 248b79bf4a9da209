// Sound files read through the file layer (the APK's assets on Android). Apart from SoundData.cpp, which the
// sound generator builds in without the engine.
#include "engine/audio/SoundData.h"
#include "engine/data/Data.h"
#include "engine/files/Files.h"

namespace engine {

std::optional<SoundData> LoadSoundFile(const std::string& path, std::string& error, const std::string& displayName) {
    const std::string& shown = displayName.empty() ? path : displayName;
    std::string why;
    auto file = Files::Read(path, kMaxDataFileBytes, why);
    if (!file) {
        error = shown + ": cannot be opened" + (why == "missing file" ? std::string() : " (" + why + ")");
        return std::nullopt;
    }
    auto sound = DecodeSound({reinterpret_cast<const std::uint8_t*>(file->data()), file->size()}, why);
    if (!sound) error = shown + ": " + why;
    return sound;
}

}  // namespace engine
