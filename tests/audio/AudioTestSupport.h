// Shared by the audio tests: a loopback device that keeps what it mixes, and tone clips.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/audio/Audio.h"

namespace audiotest {

inline engine::SoundData ToneData(float seconds, float amplitude = 0.5f, float hertz = 440.0f, int rate = 44100) {
    engine::SoundData sound;
    sound.frequency = rate;
    sound.samples.resize(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < sound.samples.size(); ++i)
        sound.samples[i] = amplitude * std::sin(2.0f * 3.14159265f * hertz * i / rate);
    return sound;
}

inline std::shared_ptr<engine::AudioClip> ToneClip(const std::string& name, float seconds, float amplitude = 0.5f) {
    return std::make_shared<engine::AudioClip>(name, ToneData(seconds, amplitude));
}

inline float Rms(const std::vector<float>& stereo, int channel = 0) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = channel; i < stereo.size(); i += 2, ++n) sum += stereo[i] * stereo[i];
    return n ? static_cast<float>(std::sqrt(sum / n)) : 0.0f;
}

// Opens the loopback device with capture on; skips the test when OpenAL cannot give one.
class LoopbackFixture : public ::testing::Test {
protected:
    void SetUp() override {
        device = &engine::AudioDevice::Open(engine::AudioOutput::Loopback);
        if (device->output() != engine::AudioOutput::Loopback) GTEST_SKIP() << "no OpenAL loopback device";
        device->SetCapture(true);
    }
    void TearDown() override {
        if (device) device->SetCapture(false);
        engine::AudioListener::SetPause(false);
    }
    engine::AudioDevice* device = nullptr;
};

}  // namespace audiotest
