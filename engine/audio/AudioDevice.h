// The process's sound output and the voices mixed into it (OpenAL Soft stays in AudioDevice.cpp).
// Headless runs mix through the loopback device, sample by sample in step with the caller's clock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/SoundData.h"
#include "engine/math/Vector.h"

namespace engine {

enum class AudioOutput {
    Speakers,  // the default output device, mixed in real time
    Loopback,  // mixed on demand by Advance/Render: deterministic, nothing audible
    Silent,    // no OpenAL at all: voices never play
};

class AudioDevice {
public:
    // Opened on first use: the loopback when TARROW_HEADLESS is set (and not "0"), otherwise the default
    // device. Without a usable device the game carries on silently through the loopback, with one warning.
    // A headless run, or one whose first device is the loopback, sets OpenAL Soft to its null backend
    // (ALSOFT_DRIVERS=null, unless the user set it) before OpenAL starts, so no sound server is probed and
    // nothing is written to the home or temporary folders; such a run has no speakers for the whole process.
    static AudioDevice& Get();
    // Reopens with `output` when the current one differs. Existing buffers and voices follow the new device
    // (voices stop). Asking for speakers without a device gives the silent loopback, as above.
    static AudioDevice& Open(AudioOutput output);
    // The device if it was opened already, else null (for clean-up, which must not open one).
    static AudioDevice* Existing();
    // For tests: forgets that the speakers were missing, so that the next request for them searches (and warns)
    // again as the run's first would.
    static void ForgetMissingSpeakers();

    AudioOutput output() const { return m_Output; }
    int sampleRate() const { return m_SampleRate; }
    bool hasLowPass() const;
    std::uint64_t generation() const { return m_Generation; }

    // Loopback only (no-op otherwise): mixes exactly the frames that `seconds` more of time call for, keeping
    // the fraction of a frame for the next call, so the mix never drifts from the clock.
    void Advance(double seconds);
    void Render(int frames);
    std::uint64_t renderedFrames() const { return m_RenderedFrames; }

    // Keeps every mixed frame (interleaved stereo floats) until taken; for tests and tools.
    void SetCapture(bool capture);
    std::vector<float> TakeCapture();

    struct Backend;
    Backend* backend() const { return m_Backend.get(); }

    ~AudioDevice();

private:
    AudioDevice() = default;
    static AudioDevice& Instance();  // the one device, not yet opened
    void OpenOutput(AudioOutput wanted);
    void Close();

    AudioOutput m_Output = AudioOutput::Silent;
    int m_SampleRate = 44100;
    std::uint64_t m_Generation = 0;
    double m_ClockSeconds = 0;
    std::uint64_t m_RenderedFrames = 0;
    bool m_Capture = false;
    bool m_SpeakersFailed = false;  // warn once, and do not retry a missing device
    std::vector<float> m_Captured;
    std::vector<float> m_Scratch;
    std::unique_ptr<Backend> m_Backend;
};

// Decoded samples plus their copy on the device, made on first use (and again after the device reopens).
class AudioBuffer {
public:
    explicit AudioBuffer(SoundData data) : m_Data(std::move(data)) {}
    ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    const SoundData& data() const { return m_Data; }
    float length() const { return m_Data.length(); }
    unsigned deviceHandle();  // 0 when silent

private:
    SoundData m_Data;
    unsigned m_Handle = 0;
    std::uint64_t m_Generation = 0;
};

enum class VoiceState { Stopped, Playing, Paused };

// One playing sound on the device. Gain, pitch, panning and low-pass are set by the caller each frame;
// distance roll-off and mixer volumes are worked out above this level.
class AudioVoice {
public:
    AudioVoice() = default;
    ~AudioVoice();
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;

    void SetBuffer(std::shared_ptr<AudioBuffer> buffer);  // stops the voice
    const std::shared_ptr<AudioBuffer>& buffer() const { return m_Buffer; }
    void SetLooping(bool loop);
    void SetPitch(float pitch);      // clamped to [0.01, 8]
    void SetGain(float gain);        // clamped to [0, 4]
    void SetLowPass(float gainHF);   // 1 = no filtering, 0 = treble removed
    // Direction of the sound from the listener in the listener's space (x right, y up, z forward);
    // zero plays it centred.
    void SetDirection(Vector3 direction);

    void Play();  // from the start
    void Stop();
    void Pause();
    void Resume();
    VoiceState state() const;
    bool isPlaying() const { return state() == VoiceState::Playing; }
    float time() const;
    void SetTime(float seconds);

private:
    bool Ensure();  // (re)creates the device source when needed; false when silent
    void ApplyAll();

    std::shared_ptr<AudioBuffer> m_Buffer;
    unsigned m_Source = 0;
    unsigned m_Filter = 0;
    std::uint64_t m_Generation = 0;
    bool m_Loop = false;
    float m_Pitch = 1, m_Gain = 1, m_LowPass = 1;
    Vector3 m_Direction;
};

}  // namespace engine
