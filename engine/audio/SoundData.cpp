/*
 * Turns WAV and Ogg Vorbis bytes into interleaved float samples, and writes such samples back as
 * 16-bit WAV. DecodeSound picks one of the two decoders by the first four bytes. Both accept mono
 * or stereo only and report a failure as an empty result with a message. No state is kept between
 * calls.
 */
#include "engine/audio/SoundData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine {
namespace {

std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Shifting single bytes reads little-endian on any host and needs no alignment: 44 AC 00 00 gives
// 44100.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Relies on DecodeWav having checked format and bits: any float that is not 32-bit is read as 8
// bytes, and any integer size without its own case as 4.
float DecodeSample(const std::uint8_t* p, std::uint16_t format, int bits) {
    if (format == kFormatFloat) {
        if (bits == 32) {
            float f;
            std::memcpy(&f, p, 4);
            // Clamping would let NaN through, so non-finite values are tested first; infinities
            // become silence too, not full scale.
            return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
        }
        double d;
        std::memcpy(&d, p, 8);
        return std::isfinite(d) ? static_cast<float>(std::clamp(d, -1.0, 1.0)) : 0.0f;
    }
    switch (bits) {
        case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;  // 8-bit WAV is unsigned
        case 16: return static_cast<std::int16_t>(ReadU16(p)) / 32768.0f;
        case 24: {
            // The three bytes fill the top of the word, so the sample's sign lands in bit 31 and
            // the shift back carries it down: FF FF FF becomes -256, then -1.
            std::int32_t v = static_cast<std::int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<std::uint32_t>(p[2]) << 24));
            return static_cast<float>(v >> 8) / 8388608.0f;
        }
        // Divided as double, because a float cannot hold all 32 bits; rounding happens once, at
        // the cast.
        default: return static_cast<float>(static_cast<std::int32_t>(ReadU32(p)) / 2147483648.0);
    }
}

}  // namespace

std::optional<SoundData> DecodeWav(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return std::nullopt;
    }
    // The loop just remembers where the chunks are, so 'fmt ' may follow 'data'. When a chunk
    // repeats, the last one counts.
    const std::uint8_t* fmt = nullptr;
    std::uint32_t fmtSize = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t pos = 12;
    // Room for the 8-byte header is checked first, which also keeps `available` from wrapping
    // below zero.
    while (pos + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + pos;
        std::uint32_t size = ReadU32(chunk + 4);
        std::size_t available = bytes.size() - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size > available) {
                error = "truncated 'fmt ' chunk";
                return std::nullopt;
            }
            fmt = chunk + 8;
            fmtSize = size;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Writers that stream sometimes leave the size unset; take what is there.
            data = chunk + 8;
            dataSize = std::min<std::size_t>(size, available);
            // Only the all-ones size passes as unset; any other size beyond the end means the file
            // was cut off.
            if (size > available && size != 0xFFFFFFFFu) {
                error = "truncated 'data' chunk (" + std::to_string(available) + " of " + std::to_string(size) + " bytes)";
                return std::nullopt;
            }
        }
        // A size past the end leaves no next chunk to find; what was gathered so far is judged
        // below.
        if (size > available) break;
        // A 5-byte chunk moves on by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);  // chunks are padded to even sizes
    }
    // 16 bytes reach through the bit depth at offset 14, the last field read for plain formats;
    // the sub-format at 24 needs 26.
    if (!fmt || fmtSize < 16) {
        error = "missing or short 'fmt ' chunk";
        return std::nullopt;
    }
    if (!data) {
        error = "missing 'data' chunk";
        return std::nullopt;
    }
    std::uint16_t format = ReadU16(fmt);
    int channels = ReadU16(fmt + 2);
    std::uint32_t rate = ReadU32(fmt + 4);
    int bits = ReadU16(fmt + 14);
    if (format == kFormatExtensible) {
        if (fmtSize < 26) {
            error = "extensible format without a sub-format";
            return std::nullopt;
        }
        format = ReadU16(fmt + 24);
    }
    // These depths are whole bytes, so together with the channel check frameBytes cannot be zero
    // in the division below.
    bool pcmOk = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool floatOk = format == kFormatFloat && (bits == 32 || bits == 64);
    if (!pcmOk && !floatOk) {
        error = "unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits";
        return std::nullopt;
    }
    if (channels < 1 || channels > 2) {
        error = "unsupported channel count " + std::to_string(channels) + " (mono or stereo only)";
        return std::nullopt;
    }
    if (rate < 1000 || rate > 384000) {
        error = "unsupported sample rate " + std::to_string(rate);
        return std::nullopt;
    }
    int bytesPerSample = bits / 8;
    std::size_t frameBytes = static_cast<std::size_t>(bytesPerSample) * channels;
    // A partial frame at the end is dropped: 10 bytes of 16-bit stereo give 2 frames, 4 samples.
    // An empty 'data' chunk yields a sound without samples, not an error.
    std::size_t frames = dataSize / frameBytes;
    SoundData sound;
    sound.channels = channels;
    sound.frequency = static_cast<int>(rate);
    sound.samples.resize(frames * channels);
    for (std::size_t i = 0; i < sound.samples.size(); ++i)
        sound.samples[i] = DecodeSample(data + i * bytesPerSample, format, bits);
    return sound;
}

std::optional<SoundData> DecodeOggVorbis(std::span<const std::uint8_t> bytes, std::string& error) {
    // The decoder takes its length as an int, so a larger size would be mangled by the cast.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        error = "file too large";
        return std::nullopt;
    }
    int channels = 0, rate = 0;
    short* output = nullptr;
    // The decoder allocates `output` and leaves freeing to the caller, so each way out below frees
    // it. The returned count is per channel.
    int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &output);
    if (frames < 0 || !output) {
        std::free(output);
        error = "not a readable Ogg Vorbis stream";
        return std::nullopt;
    }
    SoundData sound;
    sound.channels = channels;
    sound.frequency = rate;
    if (channels < 1 || channels > 2) {
        std::free(output);
        error = "unsupported channel count " + std::to_string(channels) + " (mono or stereo only)";
        return std::nullopt;
    }
    sound.samples.resize(static_cast<std::size_t>(frames) * channels);
    for (std::size_t i = 0; i < sound.samples.size(); ++i) sound.samples[i] = output[i] / 32768.0f;
    std::free(output);
    return sound;
}

std::optional<SoundData> DecodeSound(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return DecodeWav(bytes, error);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return DecodeOggVorbis(bytes, error);
    error = "neither a WAV nor an Ogg Vorbis file";
    return std::nullopt;
}

std::vector<std::uint8_t> EncodeWav16(const SoundData& sound) {
    std::vector<std::uint8_t> out;
    auto u16 = [&](std::uint32_t v) { out.push_back(v & 0xFF); out.push_back((v >> 8) & 0xFF); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    auto tag = [&](const char* t) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i])); };
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the 'fmt ' chunk and 8
    // for the 'data' header make 36. One second of mono at 44100 has 88200 data bytes and a RIFF
    // size of 88236.
    std::uint32_t dataBytes = static_cast<std::uint32_t>(sound.samples.size() * 2);
    tag("RIFF"); u32(36 + dataBytes); tag("WAVE");
    tag("fmt "); u32(16); u16(kFormatPcm); u16(sound.channels);
    u32(sound.frequency); u32(sound.frequency * sound.channels * 2); u16(sound.channels * 2); u16(16);
    tag("data"); u32(dataBytes);
    for (float s : sound.samples) {
        float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        // Scaling by 32767 keeps +1 within 16 bits. Decoding divides by 32768, so a full-scale
        // sample comes back as about 0.99997.
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
    }
    return out;
}

}  // namespace engine
