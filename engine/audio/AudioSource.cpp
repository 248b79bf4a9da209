/*
 * Runs one voice for the clip and up to sixteen more for overlapping one-shots, all fed from the
 * component's fields. Enabling or playing registers the source with its world's audio subsystem,
 * which then calls UpdateVoices with the listener's pose and pause flag. UpdateVoice works out
 * gain, pitch and direction both at the start of a sound and on each such update, so changed
 * fields are heard without a restart. A listener pause is marked per voice, apart from Pause(), so
 * that lifting it resumes just the voices it stopped.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// A source keeps at most this many overlapping one-shots; the oldest gives way.
constexpr std::size_t kMaxOneShots = 16;
}  // namespace

AudioSource::AudioSource() = default;
// The subsystem holds a plain pointer to the source, so it has to be off the list before its
// memory goes. After OnDestroy this does nothing.
AudioSource::~AudioSource() { Unregister(); }

// A set m_System means the source is already listed, so OnEnable, Play and PlayOneShot can all
// call this in any order.
void AudioSource::Register() {
    if (m_System) return;
    m_System = &gameObject().world().GetSubsystem<AudioSystem>();
    m_System->Add(*this);
}

void AudioSource::Unregister() {
    if (!m_System) return;
    m_System->Remove(*this);
    m_System = nullptr;
}

ListenerPose AudioSource::CurrentListener() const { return m_System ? m_System->listenerPose() : ListenerPose{}; }

bool AudioSource::ListenerPaused() const { return AudioListener::pause() && !ignoreListenerPause; }

void AudioSource::OnEnable() {
    Register();
    if (playOnAwake && clip) Play();
}

// The source stays registered while disabled; its voices are stopped, and OnDestroy or the
// destructor takes it off the list.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    Stop();
    Unregister();
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on '{}': cannot play while disabled or inactive.", gameObject().name);
        return;
    }
    Register();
    m_PausedByListener = false;
    if (!clip) {
        m_Voice.Stop();
        return;
    }
    // The second test catches a clip that is the same object but now hands out another buffer.
    if (m_VoiceClip.get() != clip.get() || m_Voice.buffer() != clip->buffer()) {
        m_Voice.SetBuffer(clip->buffer());
        m_VoiceClip = clip;
    }
    m_Voice.SetLooping(loop);
    // Settings go in before the start, so the voice does not begin with the gain and direction of
    // its last use.
    UpdateVoice(m_Voice, 1.0f, CurrentListener());
    m_Voice.Play();
    // Started and then paused at once: the marked voice counts as playing, and UpdateVoices lets
    // it sound when the listener pause ends.
    if (ListenerPaused()) {
        m_Voice.Pause();
        m_PausedByListener = true;
    }
}

void AudioSource::PlayOneShot(AudioClip* oneShotClip, float volumeScale) {
    if (!oneShotClip) {
        Log::Warning("AudioSource on '{}': PlayOneShot without a clip.", gameObject().name);
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on '{}': cannot play while disabled or inactive.", gameObject().name);
        return;
    }
    Register();
    // Finished shots go first, so they don't use up places and push out one that still sounds.
    std::erase_if(m_OneShots, [](const OneShot& shot) {
        return !shot.pausedByListener && shot.voice->state() == VoiceState::Stopped;
    });
    // New shots are added at the back, so the front is the oldest. With 16 held, one goes and the
    // new one makes 16 again.
    if (m_OneShots.size() >= kMaxOneShots) m_OneShots.erase(m_OneShots.begin());
    OneShot shot{std::make_unique<AudioVoice>(), volumeScale, false};
    shot.voice->SetBuffer(oneShotClip->buffer());
    UpdateVoice(*shot.voice, volumeScale, CurrentListener());
    shot.voice->Play();
    if (ListenerPaused()) {
        shot.voice->Pause();
        shot.pausedByListener = true;
    }
    m_OneShots.push_back(std::move(shot));
}

void AudioSource::Stop() {
    m_Voice.Stop();
    m_PausedByListener = false;
    m_OneShots.clear();
}

// Clearing the mark makes this pause outlast a listener pause, since UpdateVoices resumes marked
// voices only. One-shots are left alone.
void AudioSource::Pause() {
    m_Voice.Pause();
    m_PausedByListener = false;
}

void AudioSource::UnPause() {
    // Nothing may sound yet, so a paused clip is handed over to the listener pause and resumes
    // with it. A stopped clip stays unmarked.
    if (ListenerPaused()) {
        m_PausedByListener = m_Voice.state() == VoiceState::Paused;
        return;
    }
    m_Voice.Resume();
}

bool AudioSource::isPlaying() const {
    auto sounding = [](const AudioVoice& voice, bool pausedByListener) {
        VoiceState state = voice.state();
        return state == VoiceState::Playing || (pausedByListener && state == VoiceState::Paused);
    };
    if (sounding(m_Voice, m_PausedByListener)) return true;
    for (const OneShot& shot : m_OneShots)
        if (sounding(*shot.voice, shot.pausedByListener)) return true;
    return false;
}

float AudioSource::time() const { return m_Voice.time(); }
void AudioSource::SetTime(float seconds) { m_Voice.SetTime(seconds); }

void AudioSource::UpdateVoice(AudioVoice& voice, float volumeScale, const ListenerPose& listener) {
    SpatialMix mix = MixSpatial(transform().position(), listener.position, listener.rotation, spatialBlend, rolloffMode,
                                minDistance, maxDistance);
    MixerSettings group = outputAudioMixerGroup ? outputAudioMixerGroup->effective() : MixerSettings{};
    // Volume 0.5, scale 0.5, group 0.8, roll-off 0.5 and listener 1 give 0.1. The scale is not
    // clamped, so it can lift the gain above 1. Mute zeroes the gain but leaves the voice running.
    float gain = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * volumeScale * group.volume * mix.gain * listener.volume;
    voice.SetGain(gain);
    voice.SetLowPass(group.lowPass);
    voice.SetPitch(pitch);
    voice.SetDirection(mix.direction);
}

void AudioSource::UpdateVoices(const ListenerPose& listener, bool listenerPaused) {
    bool pauseHere = listenerPaused && !ignoreListenerPause;
    auto follow = [&](AudioVoice& voice, bool& pausedByListener) {
        // Only a playing voice is marked; one already held by Pause() stays unmarked and is not
        // resumed below. Setting ignoreListenerPause during a pause resumes marked voices on the
        // next update.
        if (pauseHere && voice.state() == VoiceState::Playing) {
            voice.Pause();
            pausedByListener = true;
        } else if (!pauseHere && pausedByListener) {
            pausedByListener = false;
            voice.Resume();
        }
    };
    follow(m_Voice, m_PausedByListener);
    m_Voice.SetLooping(loop);
    UpdateVoice(m_Voice, 1.0f, listener);
    std::erase_if(m_OneShots, [](const OneShot& shot) {
        return !shot.pausedByListener && shot.voice->state() == VoiceState::Stopped;
    });
    for (OneShot& shot : m_OneShots) {
        follow(*shot.voice, shot.pausedByListener);
        UpdateVoice(*shot.voice, shot.volumeScale, listener);
    }
}

}  // namespace engine

TARROW_REFLECT(engine::AudioSource, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(clip);
    TARROW_FIELD(outputAudioMixerGroup);
    TARROW_FIELD(volume);
    TARROW_FIELD(pitch);
    TARROW_FIELD(loop);
    TARROW_FIELD(mute);
    TARROW_FIELD(playOnAwake);
    TARROW_FIELD(ignoreListenerPause);
    TARROW_FIELD(spatialBlend);
    TARROW_FIELD(rolloffMode);
    TARROW_FIELD(minDistance);
    TARROW_FIELD(maxDistance);
    c.op("Play", &engine::AudioSource::Play);
    // An operation called by name carries at most one argument, so the name is bound to the form
    // that plays at scale 1.
    c.op("PlayOneShot", &engine::AudioSource::PlayOneShotClip);
    c.op("Stop", &engine::AudioSource::Stop);
    c.op("Pause", &engine::AudioSource::Pause);
    c.op("UnPause", &engine::AudioSource::UnPause);
});
