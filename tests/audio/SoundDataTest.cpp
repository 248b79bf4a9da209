/*
 * Checks how sound files become float samples, using WAV files built byte by byte in memory and
 * one Ogg file from disk. MakeWav joins the Put helpers' output into a complete file, which goes
 * to DecodeSound together with an error string. Good input must give the exact layout and sample
 * values, bad input an empty result and a reason in that string. A last group of checks covers
 * loading by path and writing a WAV that reads back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/audio/Audio.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as WAV stores its numbers; bits above the lowest 16 are dropped, which Put32
// relies on when it splits a value in two.
void Put16(Bytes& b, std::uint32_t v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); }
void Put32(Bytes& b, std::uint32_t v) { Put16(b, v & 0xFFFF); Put16(b, v >> 16); }
// Reads exactly four characters, so a shorter tag needs its padding, as in "fmt " with the space.
void PutTag(Bytes& b, const char* t) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i])); }

// A RIFF file with a fmt chunk of the given kind and the raw sample bytes.
Bytes MakeWav(std::uint16_t format, int channels, int bits, const Bytes& samples, bool extensible = false) {
    Bytes fmt;
    // In the extensible form 0xFFFE stands here and the real format code follows further down.
    Put16(fmt, extensible ? 0xFFFE : format);
    Put16(fmt, channels);
    Put32(fmt, 8000);
    // Bytes per second, then bytes per frame: 16-bit stereo gives 8000 * 2 * 16 / 8 = 32000 and 4.
    Put32(fmt, 8000 * channels * bits / 8);
    Put16(fmt, channels * bits / 8);
    Put16(fmt, bits);
    if (extensible) {
        // The 22 bytes that follow: valid bits (2), channel mask (4) and a 16-byte sub-format id.
        Put16(fmt, 22);
        Put16(fmt, bits);
        Put32(fmt, 0);
        Put16(fmt, format);
        // The id's first two bytes are the format code just written; these 14 zeros fill up the
        // rest.
        fmt.resize(fmt.size() + 14, 0);
    }
    Bytes out;
    PutTag(out, "RIFF");
    // The RIFF size stays 0 in every file built here, so decoding must not depend on it.
    Put32(out, 0);
    PutTag(out, "WAVE");
    PutTag(out, "LIST");  // a chunk the reader must skip (odd size: padded)
    Put32(out, 3);
    out.insert(out.end(), {'a', 'b', 'c', 0});
    PutTag(out, "fmt ");
    Put32(out, static_cast<std::uint32_t>(fmt.size()));
    out.insert(out.end(), fmt.begin(), fmt.end());
    PutTag(out, "data");
    Put32(out, static_cast<std::uint32_t>(samples.size()));
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

// Copies the values in the machine's own byte order, which matches WAV's on a little-endian
// machine.
template <typename T>
Bytes Raw(std::initializer_list<T> values) {
    Bytes b(values.size() * sizeof(T));
    std::memcpy(b.data(), std::data(values), b.size());
    return b;
}

struct WavCase {
    const char* name;
    Bytes file;
    int channels;
    std::vector<float> expected;
};

TEST(SoundData, DecodesEveryWavSampleFormat) {
    // 8-bit samples are unsigned around 128, so 255 gives 127 / 128. The 24-bit bytes 00 00 40 are
    // 0x400000, and 4194304 / 8388608 = 0.5. The float -2.0 comes back clamped to -1.
    const std::vector<WavCase> cases = {
        {"pcm8", MakeWav(1, 1, 8, {0, 128, 255}), 1, {-1.0f, 0.0f, 127 / 128.0f}},
        {"pcm16 stereo", MakeWav(1, 2, 16, Raw<std::int16_t>({-32768, 16384})), 2, {-1.0f, 0.5f}},
        {"pcm24", MakeWav(1, 1, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}), 1, {0.5f, -0.5f}},
        {"pcm32", MakeWav(1, 1, 32, Raw<std::int32_t>({1073741824})), 1, {0.5f}},
        {"float32", MakeWav(3, 1, 32, Raw<float>({0.25f, -2.0f})), 1, {0.25f, -1.0f}},
        {"float64", MakeWav(3, 1, 64, Raw<double>({-0.75})), 1, {-0.75f}},
        {"extensible pcm16", MakeWav(1, 1, 16, Raw<std::int16_t>({8192}), true), 1, {0.25f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto sound = engine::DecodeSound(c.file, error);
        ASSERT_TRUE(sound) << error;
        EXPECT_EQ(sound->channels, c.channels);
        EXPECT_EQ(sound->frequency, 8000);
        ASSERT_EQ(sound->samples.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(sound->samples[i], c.expected[i], 1e-4f);
    }
}

TEST(SoundData, RejectsBrokenFilesWithAReason) {
    Bytes truncated = MakeWav(1, 1, 16, Raw<std::int16_t>({1, 2, 3, 4}));
    // Cuts four of the eight sample bytes, while the chunk header still promises eight.
    truncated.resize(truncated.size() - 4);
    Bytes noData = MakeWav(1, 1, 16, {});
    // With no samples the last eight bytes are the data chunk's tag and size, so the file now ends
    // after its fmt chunk.
    noData.resize(noData.size() - 8);
    Bytes noFmt;
    PutTag(noFmt, "RIFF"); Put32(noFmt, 0); PutTag(noFmt, "WAVE"); PutTag(noFmt, "data"); Put32(noFmt, 0);
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {{'J', 'U', 'N', 'K'}, "neither a WAV nor an Ogg Vorbis file"},
        {truncated, "truncated 'data' chunk"},
        {noData, "missing 'data' chunk"},
        {noFmt, "missing or short 'fmt ' chunk"},
        {MakeWav(2, 1, 4, {0, 0}), "unsupported sample format 2"},
        {MakeWav(1, 3, 16, Raw<std::int16_t>({0, 0, 0})), "unsupported channel count 3"},
        {{'O', 'g', 'g', 'S', 0, 0, 0, 0}, "not a readable Ogg Vorbis stream"},
    };
    for (const auto& [bytes, reason] : cases) {
        SCOPED_TRACE(reason);
        std::string error;
        EXPECT_FALSE(engine::DecodeSound(bytes, error));
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

TEST(SoundData, LoadErrorsNameTheFile) {
    std::string error;
    EXPECT_FALSE(engine::LoadSoundFile("/nonexistent/boom.wav", error));
    EXPECT_EQ(error, "/nonexistent/boom.wav: cannot be opened");
}

TEST(SoundData, WrittenWavReadsBack) {
    engine::SoundData sound;
    sound.channels = 2;
    sound.frequency = 22050;
    sound.samples = {0.0f, 0.5f, -0.5f, 1.0f};
    std::string error;
    auto back = engine::DecodeWav(engine::EncodeWav16(sound), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->channels, 2);
    EXPECT_EQ(back->frequency, 22050);
    ASSERT_EQ(back->samples.size(), 4u);
    // 1.0 has no exact 16-bit value, hence the tolerance.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(back->samples[i], sound.samples[i], 1e-4f);
    // Length counts frames, not samples: four samples in two channels are two frames.
    EXPECT_FLOAT_EQ(back->length(), 2.0f / 22050);
}

TEST(SoundData, DecodesOggVorbis) {
    // tone.ogg: a 0.25 s 440 Hz mono tone at 22050 Hz made by our sound generator, encoded with oggenc.
    std::string error;
    auto sound = engine::LoadSoundFile((std::filesystem::path(__FILE__).parent_path() / "data/tone.ogg").string(), error);
    ASSERT_TRUE(sound) << error;
    EXPECT_EQ(sound->channels, 1);
    EXPECT_EQ(sound->frequency, 22050);
    EXPECT_NEAR(sound->length(), 0.25f, 0.01f);
    // The right length alone could still be silence, so the loudest sample is checked too.
    float peak = 0;
    for (float s : sound->samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.3f);
}

}  // namespace
