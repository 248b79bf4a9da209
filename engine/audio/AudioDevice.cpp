/*
 * Owns the process's one OpenAL device and context, and the buffers and sources living on it.
 * Opening an output raises a generation number; buffers and voices note the generation their
 * handles were made under and treat those of another as gone. They make new ones when next needed,
 * from the samples and settings they keep themselves. Speakers play in real time, while the
 * loopback mixes only when Advance or Render is called. Destructors ask Existing for the device,
 * so that clean-up never opens one.
 */
#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/Log.h"

namespace engine {

// Keeps OpenAL's types out of the header. The function pointers belong to extensions and are
// looked up at run time; renderSamples is set only for the loopback, and a null genFilters stands
// for having no low-pass at all.
struct AudioDevice::Backend {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    // Effects extension, for the low-pass that mixer snapshots use.
    LPALGENFILTERS genFilters = nullptr;
    LPALDELETEFILTERS deleteFilters = nullptr;
    LPALFILTERI filteri = nullptr;
    LPALFILTERF filterf = nullptr;
};

namespace {

// Unset, empty and "0" mean not headless; any other text, even "false", means headless.
bool HeadlessFromEnvironment() {
    const char* value = std::getenv("TARROW_HEADLESS");
    return value && *value && std::strcmp(value, "0") != 0;
}

// OpenAL Soft picks its backends once, at its first use. The loopback device needs none, but the
// library probes them all anyway, and the sound server's client (PulseAudio) leaves files in the home
// and temporary folders. So a headless run, or one that first opens the loopback, chooses the null
// backend before that first use, unless the user chose backends themselves (ALSOFT_DRIVERS).
bool g_OpenALStarted = false;
bool g_NullBackendChosen = false;  // by us: the default device is then no sound device at all

void ChooseBackends(AudioOutput wanted) {
    // A silent request starts no OpenAL, so it leaves the flag alone and a later open can still
    // choose.
    if (g_OpenALStarted || wanted == AudioOutput::Silent) return;
    g_OpenALStarted = true;
    if (wanted != AudioOutput::Loopback && !HeadlessFromEnvironment()) return;
    const char* chosen = std::getenv("ALSOFT_DRIVERS");
    if (chosen && *chosen) return;  // OpenAL, too, takes an empty list as no choice
    // On the main thread, before OpenAL starts threads of its own.
    setenv("ALSOFT_DRIVERS", "null", 1);
    g_NullBackendChosen = true;
}

template <typename F>
F Proc(ALCdevice* device, const char* name) {
    return reinterpret_cast<F>(alcGetProcAddress(device, name));
}

template <typename F>
F AlProc(const char* name) {
    return reinterpret_cast<F>(alGetProcAddress(name));
}

}  // namespace

namespace {
// Null until the first open and again after the device is destroyed, so Existing can answer
// without touching the static in Instance.
AudioDevice* g_Device = nullptr;
}  // namespace

AudioDevice& AudioDevice::Instance() {
    static AudioDevice device;
    return device;
}

AudioDevice& AudioDevice::Get() {
    AudioDevice& device = Instance();
    // Generation 0 means never opened. OpenOutput raises it before anything can fail, so a failed
    // first open is not repeated on each call.
    if (device.m_Generation == 0) {
        device.OpenOutput(HeadlessFromEnvironment() ? AudioOutput::Loopback : AudioOutput::Speakers);
        g_Device = &device;
    }
    return device;
}

AudioDevice* AudioDevice::Existing() { return g_Device; }

void AudioDevice::ForgetMissingSpeakers() { Instance().m_SpeakersFailed = false; }

AudioDevice& AudioDevice::Open(AudioOutput output) {
    AudioDevice& device = Instance();
    if (device.m_Generation == 0) {
        // Opened for the first time: straight to the wanted output, without trying the speakers first.
        device.OpenOutput(output);
        g_Device = &device;
        return device;
    }
    // A device that was missing once is not searched for again: its stand-in is the silent loopback.
    AudioOutput target = output == AudioOutput::Speakers && device.m_SpeakersFailed ? AudioOutput::Loopback : output;
    // Compares with the target, not the request: once speakers have failed and the loopback runs,
    // asking for speakers again leaves the device and its playing voices alone.
    if (device.m_Output != target) {
        device.Close();
        device.OpenOutput(target);
    }
    return device;
}

bool AudioDevice::hasLowPass() const { return m_Backend && m_Backend->genFilters; }

void AudioDevice::OpenOutput(AudioOutput wanted) {
    ++m_Generation;  // every earlier handle belongs to a closed device now
    // The clock and the frame count start over together, since Advance renders the difference
    // between them.
    m_ClockSeconds = 0;
    m_RenderedFrames = 0;
    auto backend = std::make_unique<Backend>();
    AudioOutput got = AudioOutput::Silent;
    std::string why;

    ChooseBackends(wanted);
    if (wanted == AudioOutput::Speakers && g_NullBackendChosen) {
        // The null backend's device plays to nowhere in real time; the loopback does the same in step
        // with the game.
        why = "no default sound device";
        m_SpeakersFailed = true;
    } else if (wanted == AudioOutput::Speakers) {
        backend->device = alcOpenDevice(nullptr);
        if (backend->device) {
            backend->context = alcCreateContext(backend->device, nullptr);
            if (backend->context) got = AudioOutput::Speakers;
            else {
                why = "no context on the default device";
                // The device pointer must be null again before the loopback attempt below, which
                // tests it to see whether its own open worked.
                alcCloseDevice(backend->device);
                backend->device = nullptr;
            }
        } else {
            why = "no default sound device";
        }
        if (got != AudioOutput::Speakers) m_SpeakersFailed = true;
    }
    // Reached both when the loopback was asked for and when the speakers failed. In the second
    // case the reason already in why is kept, so the warning names the first failure.
    if (got == AudioOutput::Silent && wanted != AudioOutput::Silent) {
        auto openLoopback = Proc<LPALCLOOPBACKOPENDEVICESOFT>(nullptr, "alcLoopbackOpenDeviceSOFT");
        auto isSupported = Proc<LPALCISRENDERFORMATSUPPORTEDSOFT>(nullptr, "alcIsRenderFormatSupportedSOFT");
        backend->renderSamples = Proc<LPALCRENDERSAMPLESSOFT>(nullptr, "alcRenderSamplesSOFT");
        if (openLoopback && isSupported && backend->renderSamples) backend->device = openLoopback(nullptr);
        if (backend->device && isSupported(backend->device, m_SampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
            // Key and value pairs, ended by 0. Render reads two floats per frame, so the context
            // has to mix in exactly this format.
            ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                   ALC_FREQUENCY, m_SampleRate, 0};
            backend->context = alcCreateContext(backend->device, attributes);
        }
        if (backend->context) {
            got = AudioOutput::Loopback;
        } else {
            if (backend->device) alcCloseDevice(backend->device);
            backend->device = nullptr;
            backend->renderSamples = nullptr;
            if (why.empty()) why = "the OpenAL loopback device is unavailable";
        }
    }
    // One warning, whatever failed: the game goes on without sound.
    if (!why.empty()) Log::Warning("Audio: {}; the game runs silent.", why);
    if (got != AudioOutput::Silent) {
        // The al calls act on the current context, so this comes before the distance model and the
        // filter lookups.
        alcMakeContextCurrent(backend->context);
        // Roll-off and panning are computed by the engine; OpenAL only pans by direction.
        alDistanceModel(AL_NONE);
        if (alcIsExtensionPresent(backend->device, "ALC_EXT_EFX")) {
            backend->genFilters = AlProc<LPALGENFILTERS>("alGenFilters");
            backend->deleteFilters = AlProc<LPALDELETEFILTERS>("alDeleteFilters");
            backend->filteri = AlProc<LPALFILTERI>("alFilteri");
            backend->filterf = AlProc<LPALFILTERF>("alFilterf");
            // The filter functions are used as a set. Clearing genFilters when one is missing lets
            // the other methods test that pointer alone.
            if (!backend->deleteFilters || !backend->filteri || !backend->filterf) backend->genFilters = nullptr;
        }
        // Stored only on success, so a non-null backend() stands for an open device and context.
        m_Backend = std::move(backend);
    }
    m_Output = got;
}

// The context is released before it is destroyed, and the device is closed last, as OpenAL
// requires. Buffers and voices aren't told: the generation stays the same until the next
// OpenOutput, which is why they check backend() as well.
void AudioDevice::Close() {
    if (!m_Backend) return;
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_Backend->context);
    alcCloseDevice(m_Backend->device);
    m_Backend.reset();
    m_Output = AudioOutput::Silent;
}

AudioDevice::~AudioDevice() {
    Close();
    // Sounds destroyed later in the shutdown find null here and skip their OpenAL calls.
    g_Device = nullptr;
}

void AudioDevice::Advance(double seconds) {
    // The negated comparison also turns away NaN, which would otherwise spoil the clock for good.
    if (m_Output != AudioOutput::Loopback || !(seconds > 0)) return;
    m_ClockSeconds += seconds;
    // Rounds the total time, not each step. Steps of 1/128 s are 344.53 frames each: the first
    // call renders 345, and the second 344, because 689.06 rounds to 689. Frames mixed by calling
    // Render directly count towards the total.
    auto due = static_cast<std::uint64_t>(std::llround(m_ClockSeconds * m_SampleRate));
    while (due > m_RenderedFrames) {
        // Chunks bound the scratch buffer: one second is ten chunks of 4096 frames and one of
        // 3140.
        int chunk = static_cast<int>(std::min<std::uint64_t>(due - m_RenderedFrames, 4096));
        Render(chunk);
    }
}

void AudioDevice::Render(int frames) {
    if (m_Output != AudioOutput::Loopback || frames <= 0) return;
    m_Scratch.resize(static_cast<std::size_t>(frames) * 2);
    m_Backend->renderSamples(m_Backend->device, m_Scratch.data(), frames);
    m_RenderedFrames += frames;
    if (m_Capture) m_Captured.insert(m_Captured.end(), m_Scratch.begin(), m_Scratch.end());
}

void AudioDevice::SetCapture(bool capture) {
    m_Capture = capture;
    // Samples not yet taken are dropped, so call TakeCapture before switching capture off.
    if (!capture) m_Captured.clear();
}

std::vector<float> AudioDevice::TakeCapture() { return std::exchange(m_Captured, {}); }

// ---- buffers -------------------------------------------------------------------------------------

AudioBuffer::~AudioBuffer() {
    AudioDevice* device = AudioDevice::Existing();
    // A new device may give out the same handle numbers again, so deleting one from an older
    // generation could destroy another sound's buffer.
    if (device && m_Handle && m_Generation == device->generation() && device->backend()) alDeleteBuffers(1, &m_Handle);
}

unsigned AudioBuffer::deviceHandle() {
    AudioDevice& device = AudioDevice::Get();
    if (!device.backend()) return 0;
    if (m_Handle && m_Generation == device.generation()) return m_Handle;
    // The old handle is dropped without deleting it, as it went with its device.
    m_Handle = 0;
    m_Generation = device.generation();
    if (m_Data.samples.empty()) return 0;
    std::vector<ALshort> pcm(m_Data.samples.size());
    // Clamping first keeps loud samples from wrapping around: 1.2 becomes 32767, 0.5 becomes 16384
    // and -1 becomes -32767.
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<ALshort>(std::lround(std::clamp(m_Data.samples[i], -1.0f, 1.0f) * 32767.0f));
    // Clears any earlier error, so the check below reports only on this upload.
    alGetError();
    alGenBuffers(1, &m_Handle);
    alBufferData(m_Handle, m_Data.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(ALshort)), m_Data.frequency);
    if (alGetError() != AL_NO_ERROR) {
        Log::Error("Audio: the device refused a sound of {} frames at {} Hz.", m_Data.frameCount(), m_Data.frequency);
        if (m_Handle) alDeleteBuffers(1, &m_Handle);
        // With the handle at 0, the next call tries the upload again.
        m_Handle = 0;
    }
    return m_Handle;
}

// ---- voices --------------------------------------------------------------------------------------

AudioVoice::~AudioVoice() {
    AudioDevice* device = AudioDevice::Existing();
    AudioDevice::Backend* backend = device ? device->backend() : nullptr;
    if (!backend || m_Generation != device->generation()) return;
    // The source goes first: m_Buffer is released after this body, and OpenAL refuses to delete a
    // buffer that is still attached to a source.
    if (m_Source) {
        alSourceStop(m_Source);
        alSourcei(m_Source, AL_BUFFER, 0);
        alDeleteSources(1, &m_Source);
    }
    if (m_Filter) backend->deleteFilters(1, &m_Filter);
}

// Keeps a source of the current generation; otherwise makes a new one and gives it the remembered
// settings. A new source starts out stopped, which is why voices fall silent when the device
// changes.
bool AudioVoice::Ensure() {
    AudioDevice& device = AudioDevice::Get();
    AudioDevice::Backend* backend = device.backend();
    if (!backend) return false;
    if (m_Source && m_Generation == device.generation()) return true;
    m_Source = 0;
    m_Filter = 0;
    m_Generation = device.generation();
    alGetError();
    alGenSources(1, &m_Source);
    if (alGetError() != AL_NO_ERROR) {
        // The device has a limit on sources; a voice beyond it stays silent rather than failing the game.
        Log::Warning("Audio: no more sound sources available on the device.");
        // At 0 the setters only remember their values, and the next Ensure tries again for a
        // source.
        m_Source = 0;
        return false;
    }
    // Positions count from the listener, so SetDirection's vector can be used directly and
    // OpenAL's own listener need not move.
    alSourcei(m_Source, AL_SOURCE_RELATIVE, AL_TRUE);
    if (backend->genFilters) {
        backend->genFilters(1, &m_Filter);
        backend->filteri(m_Filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    }
    ApplyAll();
    return true;
}

// Runs only from Ensure, with a fresh source. The setters don't call Ensure themselves, so there
// is no recursion, and the stored values pass their clamps unchanged.
void AudioVoice::ApplyAll() {
    unsigned handle = m_Buffer ? m_Buffer->deviceHandle() : 0;
    alSourcei(m_Source, AL_BUFFER, static_cast<ALint>(handle));
    SetLooping(m_Loop);
    SetPitch(m_Pitch);
    SetGain(m_Gain);
    SetLowPass(m_LowPass);
    SetDirection(m_Direction);
}

void AudioVoice::SetBuffer(std::shared_ptr<AudioBuffer> buffer) {
    if (Ensure()) {
        // OpenAL refuses to change the buffer of a playing or paused source. The old buffer is
        // also detached before m_Buffer lets go of it, since that may delete it.
        alSourceStop(m_Source);
        alSourcei(m_Source, AL_BUFFER, 0);
    }
    m_Buffer = std::move(buffer);
    if (m_Source) alSourcei(m_Source, AL_BUFFER, static_cast<ALint>(m_Buffer ? m_Buffer->deviceHandle() : 0));
}

// Like the setters below, this stores the value first, so one set before a source exists reaches
// it later through ApplyAll.
void AudioVoice::SetLooping(bool loop) {
    m_Loop = loop;
    if (m_Source) alSourcei(m_Source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioVoice::SetPitch(float pitch) {
    m_Pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.01f, 8.0f) : 1.0f;
    if (m_Source) alSourcef(m_Source, AL_PITCH, m_Pitch);
}

void AudioVoice::SetGain(float gain) {
    // A NaN or infinite gain falls to silence, whereas a finite 10 is cut to 4.
    m_Gain = std::isfinite(gain) ? std::clamp(gain, 0.0f, 4.0f) : 0.0f;
    if (m_Source) alSourcef(m_Source, AL_GAIN, m_Gain);
}

void AudioVoice::SetLowPass(float gainHF) {
    m_LowPass = std::isfinite(gainHF) ? std::clamp(gainHF, 0.0f, 1.0f) : 1.0f;
    if (!m_Source || !m_Filter) return;
    AudioDevice::Backend* backend = AudioDevice::Get().backend();
    // A source copies the filter's parameters when the filter is attached, so they are set first
    // and the filter is attached again after each change. At 1 it is detached instead.
    backend->filterf(m_Filter, AL_LOWPASS_GAIN, 1.0f);
    backend->filterf(m_Filter, AL_LOWPASS_GAINHF, m_LowPass);
    alSourcei(m_Source, AL_DIRECT_FILTER, m_LowPass < 1.0f ? static_cast<ALint>(m_Filter) : AL_FILTER_NULL);
}

void AudioVoice::SetDirection(Vector3 direction) {
    m_Direction = direction;
    if (!m_Source) return;
    float length = direction.magnitude();
    // Distance is dropped: (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8), sent as (0.6, 0,
    // -0.8). A vector too short to divide by its length plays centred.
    Vector3 d = length > 1e-5f ? direction / length : Vector3::zero();
    // OpenAL looks down -z with x to the right; the engine looks down +z.
    alSource3f(m_Source, AL_POSITION, d.x, d.y, -d.z);
}

void AudioVoice::Play() {
    if (!Ensure() || !m_Buffer || !m_Buffer->deviceHandle()) return;
    // Without the rewind, a paused voice would go on from where it was.
    alSourceRewind(m_Source);
    alSourcePlay(m_Source);
}

void AudioVoice::Stop() {
    // Uses Existing rather than Ensure, so stopping never opens a device or makes a source.
    AudioDevice* device = AudioDevice::Existing();
    if (m_Source && device && m_Generation == device->generation() && device->backend()) alSourceStop(m_Source);
}

void AudioVoice::Pause() {
    if (state() == VoiceState::Playing) alSourcePause(m_Source);
}

void AudioVoice::Resume() {
    // A stopped voice is left alone; alSourcePlay would start it from the beginning.
    if (state() == VoiceState::Paused) alSourcePlay(m_Source);
}

// A voice whose handle belongs to an earlier device reports Stopped, and so does one that was
// never played, whose OpenAL state is AL_INITIAL.
VoiceState AudioVoice::state() const {
    AudioDevice* device = AudioDevice::Existing();
    if (!m_Source || !device || m_Generation != device->generation() || !device->backend()) return VoiceState::Stopped;
    ALint value = AL_STOPPED;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &value);
    if (value == AL_PLAYING) return VoiceState::Playing;
    if (value == AL_PAUSED) return VoiceState::Paused;
    return VoiceState::Stopped;
}

float AudioVoice::time() const {
    if (state() == VoiceState::Stopped) return 0.0f;
    ALfloat seconds = 0;
    alGetSourcef(m_Source, AL_SEC_OFFSET, &seconds);
    return seconds;
}

void AudioVoice::SetTime(float seconds) {
    if (!Ensure() || !m_Buffer) return;
    // A non-finite time counts as 0, and 7 s in a clip of 2 s becomes 2.
    float clamped = std::clamp(std::isfinite(seconds) ? seconds : 0.0f, 0.0f, m_Buffer->length());
    alSourcef(m_Source, AL_SEC_OFFSET, clamped);
}

}  // namespace engine
