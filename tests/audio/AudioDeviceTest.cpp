#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

namespace {

using engine::AudioBuffer;
using engine::AudioDevice;
using engine::AudioOutput;
using engine::AudioVoice;
using engine::VoiceState;

// Makes a 440 Hz sine of seconds * rate samples, the count cut to a whole number: 0.1 s at 44100
// Hz gives 4410. The product with i is already a float when it is divided by rate, so no integer
// division takes place.
std::shared_ptr<AudioBuffer> Tone(float seconds, float amplitude = 0.5f, int rate = 44100) {
    engine::SoundData sound;
    sound.frequency = rate;
    sound.samples.resize(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < sound.samples.size(); ++i)
        sound.samples[i] = amplitude * std::sin(2.0f * 3.14159265f * 440.0f * i / rate);
    return std::make_shared<AudioBuffer>(std::move(sound));
}

// Root mean square of one channel of interleaved stereo: it starts at the channel's index (0 left,
// 1 right) and steps by two. A sine of amplitude 0.5 measures about 0.35. An empty capture gives 0
// instead of dividing by zero.
float Rms(const std::vector<float>& stereo, int channel) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = channel; i < stereo.size(); i += 2, ++n) sum += stereo[i] * stereo[i];
    return n ? static_cast<float>(std::sqrt(sum / n)) : 0.0f;
}

class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = &AudioDevice::Open(AudioOutput::Loopback);
        // Open can return a device with another output than the one asked for, so the result is
        // checked before a test relies on it.
        if (device->output() != AudioOutput::Loopback) GTEST_SKIP() << "no OpenAL loopback device";
        device->SetCapture(true);
    }
    // Also runs after a skip in SetUp; the pointer is already set by then.
    void TearDown() override { device->SetCapture(false); }
    AudioDevice* device = nullptr;
};

TEST_F(LoopbackTest, VoicePlaysForTheClipsLengthThenStops) {
    AudioVoice voice;
    voice.SetBuffer(Tone(0.1f));
    voice.Play();
    EXPECT_EQ(voice.state(), VoiceState::Playing);
    device->Advance(0.05);
    EXPECT_TRUE(voice.isPlaying());
    EXPECT_NEAR(voice.time(), 0.05f, 0.002f);
    EXPECT_GT(Rms(device->TakeCapture(), 0), 0.1f);
    device->Advance(0.06);
    EXPECT_EQ(voice.state(), VoiceState::Stopped);
    // Throws away the stretch from 0.05 s to 0.11 s, which still holds the end of the tone.
    device->TakeCapture();
    device->Advance(0.05);
    EXPECT_LT(Rms(device->TakeCapture(), 0), 1e-4f);  // silence after the end
}

TEST_F(LoopbackTest, AdvanceRendersExactlyTheFramesOfTheClock) {
    // Steps of 1/144 s call for 306.25 frames each: the quarters must add up, neither lost nor drifting. The
    // device's clock goes on from wherever the tests before this one left it, so a window of time may take one
    // frame more or less than its share at its edges; over ten seconds the error stays that one frame.
    device->SetCapture(false);
    const std::uint64_t start = device->renderedFrames();
    std::uint64_t before = start;
    for (int second = 0; second < 10; ++second) {
        for (int i = 0; i < 144; ++i) device->Advance(1.0 / 144.0);
        EXPECT_NEAR(static_cast<double>(device->renderedFrames() - before), 44100.0, 1.0) << "second " << second;
        before = device->renderedFrames();
    }
    EXPECT_NEAR(static_cast<double>(device->renderedFrames() - start), 441000.0, 1.0) << "ten seconds, no drift";
}

TEST_F(LoopbackTest, PauseHoldsThePositionAndResumeGoesOn) {
    AudioVoice voice;
    voice.SetBuffer(Tone(0.2f));
    voice.Play();
    device->Advance(0.05);
    voice.Pause();
    EXPECT_EQ(voice.state(), VoiceState::Paused);
    float at = voice.time();
    // Longer than the whole clip: had the pause not held, the voice would have run out here.
    device->Advance(0.5);
    EXPECT_FLOAT_EQ(voice.time(), at);
    voice.Resume();
    device->Advance(0.1);
    EXPECT_TRUE(voice.isPlaying());
    // Played time is now 0.05 + 0.1 + 0.1 = 0.25 s, past the clip's 0.2 s; one step earlier it was
    // 0.15 s.
    device->Advance(0.1);
    EXPECT_FALSE(voice.isPlaying());
}

TEST_F(LoopbackTest, LoopingAndPitchChangeHowLongItSounds) {
    struct Case { bool loop; float pitch; double after; bool playing; };
    // The clip lasts 0.1 s divided by the pitch. At pitch 0.5 that is 0.2 s, so it still sounds at
    // 0.15 s; looping, it is in its fourth pass at 0.35 s.
    const Case cases[] = {
        {false, 1.0f, 0.12, false},
        {true, 1.0f, 0.35, true},
        {false, 2.0f, 0.055, false},  // twice as fast: done in half the time
        {false, 0.5f, 0.15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "loop " << c.loop << " pitch " << c.pitch);
        AudioVoice voice;
        voice.SetBuffer(Tone(0.1f));
        voice.SetLooping(c.loop);
        voice.SetPitch(c.pitch);
        voice.Play();
        device->Advance(c.after);
        EXPECT_EQ(voice.isPlaying(), c.playing);
    }
}

TEST_F(LoopbackTest, GainAndDirectionShapeTheMix) {
    auto buffer = Tone(0.2f, 0.5f);
    AudioVoice voice;
    voice.SetBuffer(buffer);
    voice.SetGain(1.0f);
    voice.Play();
    device->Advance(0.1);
    auto full = device->TakeCapture();
    voice.SetGain(0.25f);
    device->Advance(0.02);  // the mixer eases into new gains
    device->TakeCapture();
    device->Advance(0.05);
    auto quiet = device->TakeCapture();
    // A ratio of two captures of the same tone, so the mixer's own output level cancels out. The
    // voice has played 0.17 s of its 0.2 s by now; longer steps above would let silence into the
    // quiet capture.
    EXPECT_NEAR(Rms(quiet, 0) / Rms(full, 0), 0.25f, 0.03f);

    AudioVoice right;
    right.SetBuffer(buffer);
    right.SetDirection({1, 0, 0});
    // Silences the first voice, and the capture taken next is dropped, so that the panned
    // measurement holds the second voice alone. Both voices share one buffer.
    voice.Stop();
    device->TakeCapture();
    right.Play();
    device->Advance(0.1);
    auto panned = device->TakeCapture();
    EXPECT_GT(Rms(panned, 1), 2.0f * Rms(panned, 0));  // louder in the right channel
}

TEST_F(LoopbackTest, LowPassRemovesTreble) {
    if (!device->hasLowPass()) GTEST_SKIP() << "no effects extension";
    engine::SoundData noise;
    noise.frequency = 44100;
    std::uint32_t seed = 1;
    // 8820 samples are 0.2 s, enough for the 0.12 s played below. The fixed seed makes the noise
    // the same on every run, and the unsigned arithmetic wraps by definition.
    for (int i = 0; i < 8820; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves 24 bits, 0 to 16777215; dividing by 8388608 and subtracting 1 maps them
        // to -1 up to just under 1, and the last factor halves that. The top bits are used because
        // the low bits of such a generator repeat quickly.
        noise.samples.push_back(((seed >> 8) / 8388608.0f - 1.0f) * 0.5f);
    }
    AudioVoice voice;
    voice.SetBuffer(std::make_shared<AudioBuffer>(std::move(noise)));
    voice.Play();
    device->Advance(0.05);
    float open = Rms(device->TakeCapture(), 0);
    // Set while the voice plays, so the filter has to act on a running sound; the next 0.02 s are
    // dropped as the changeover.
    voice.SetLowPass(0.05f);
    device->Advance(0.02);
    device->TakeCapture();
    device->Advance(0.05);
    float filtered = Rms(device->TakeCapture(), 0);
    EXPECT_LT(filtered, 0.7f * open);
}

TEST_F(LoopbackTest, VoicesSurviveTheDeviceReopening) {
    auto buffer = Tone(0.1f);
    AudioVoice voice;
    voice.SetBuffer(buffer);
    voice.Play();
    AudioDevice::Open(AudioOutput::Silent);
    EXPECT_FALSE(voice.isPlaying());
    voice.Play();  // silent: nothing happens, nothing fails
    EXPECT_FALSE(voice.isPlaying());
    // The fixture's pointer is set again because TearDown uses it, and capture is asked for anew.
    // The voice then plays without another SetBuffer, which shows that it kept its buffer through
    // both reopenings.
    device = &AudioDevice::Open(AudioOutput::Loopback);
    device->SetCapture(true);
    voice.Play();
    EXPECT_TRUE(voice.isPlaying());
    device->Advance(0.05);
    EXPECT_GT(Rms(device->TakeCapture(), 0), 0.1f);
}

}  // namespace

namespace {

// Whatever the machine has, asking for speakers never fails: without a device the game goes on through the
// silent loopback, with one warning, however often it asks. Tests before this one in the process may have asked
// already: the device is made to search as at a run's first request.
TEST(AudioDevice, NoSoundDeviceMeansSilenceAndOneWarning) {
    engine::LogCapture log;
    engine::AudioDevice::Open(engine::AudioOutput::Silent);
    engine::AudioDevice::ForgetMissingSpeakers();
    auto& device = engine::AudioDevice::Open(engine::AudioOutput::Speakers);
    // Which branch runs depends on the machine: with real speakers the test asks just for the
    // absence of warnings.
    if (device.output() == engine::AudioOutput::Speakers) {
        EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0);
    } else {
        EXPECT_EQ(device.output(), engine::AudioOutput::Loopback);
        EXPECT_EQ(log.Count("Audio: no default sound device; the game runs silent.", engine::LogLevel::Warning), 1);
        engine::AudioDevice::Open(engine::AudioOutput::Silent);
        engine::AudioDevice::Open(engine::AudioOutput::Speakers);  // not searched for again
        EXPECT_EQ(device.output(), engine::AudioOutput::Loopback);
        EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1);
        engine::AudioVoice voice;  // and sound still "plays" in step with the game
        voice.SetBuffer(Tone(0.05f));
        voice.Play();
        EXPECT_TRUE(voice.isPlaying());
        device.Advance(0.06);
        EXPECT_FALSE(voice.isPlaying());
    }
    // Leaves the process on the loopback, not on the speakers, for whatever test comes next.
    engine::AudioDevice::Open(engine::AudioOutput::Loopback);
}

}  // namespace
