// Decoded sound: interleaved float samples with their channel count and rate, and the decoders that make it.
// WAV (PCM 8/16/24/32-bit, float 32/64-bit) comes from our own RIFF reader; Ogg Vorbis from stb_vorbis.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct SoundData {
    int channels = 1;
    int frequency = 44100;
    std::vector<float> samples;  // interleaved, in [-1, 1]

    int frameCount() const { return channels > 0 ? static_cast<int>(samples.size() / channels) : 0; }
    float length() const { return frequency > 0 ? static_cast<float>(frameCount()) / frequency : 0.0f; }
};

// Each decoder returns nothing on failure and says why in `error` (without the file name; the caller adds it).
std::optional<SoundData> DecodeWav(std::span<const std::uint8_t> bytes, std::string& error);
std::optional<SoundData> DecodeOggVorbis(std::span<const std::uint8_t> bytes, std::string& error);
// Picks the decoder from the content ("RIFF" or "OggS"), not from the file name.
std::optional<SoundData> DecodeSound(std::span<const std::uint8_t> bytes, std::string& error);
// Reads and decodes a file; errors read "<name>: <what is wrong>", the name being `displayName` when given.
std::optional<SoundData> LoadSoundFile(const std::string& path, std::string& error, const std::string& displayName = {});

// 16-bit PCM WAV bytes of the sound (samples clamped to [-1, 1]); the sound generator writes these.
std::vector<std::uint8_t> EncodeWav16(const SoundData& sound);

}  // namespace engine
