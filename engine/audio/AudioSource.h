// A sound emitter on a scene object: plays its clip (or overlapping one-shots) into a mixer group, flat or
// positioned relative to the listener with distance roll-off.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSpatial.h"
#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"

namespace engine {

class AudioSystem;

struct ListenerPose {
    Vector3 position;
    Quaternion rotation;
    float volume = 1;
};

class AudioSource : public Behaviour {
public:
    Ref<AudioClip> clip;
    Ref<AudioMixerGroup> outputAudioMixerGroup;  // none: straight to the output
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;           // plays whenever the source becomes active and enabled
    bool ignoreListenerPause = false;  // keeps playing while the listener is paused (menus)
    float spatialBlend = 0;            // 0 flat, 1 fully positional
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    float minDistance = 1;
    float maxDistance = 500;

    AudioSource();
    ~AudioSource() override;

    void Play();  // the clip from its start; a playing clip restarts
    // Plays `oneShotClip` over whatever is playing, with this source's settings times `volumeScale`.
    void PlayOneShot(AudioClip* oneShotClip, float volumeScale = 1.0f);
    void PlayOneShotClip(AudioClip* oneShotClip) { PlayOneShot(oneShotClip, 1.0f); }
    void Stop();     // the clip and every one-shot
    void Pause();    // the clip; UnPause goes on from there
    void UnPause();
    // The clip or a one-shot is sounding (a listener pause does not count as stopping).
    bool isPlaying() const;
    float time() const;  // seconds into the clip
    void SetTime(float seconds);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The audio subsystem's frame update: gains, directions, listener pause; forgets finished one-shots.
    void UpdateVoices(const ListenerPose& listener, bool listenerPaused);

private:
    struct OneShot {
        std::unique_ptr<AudioVoice> voice;
        float volumeScale = 1;
        bool pausedByListener = false;
    };
    void UpdateVoice(AudioVoice& voice, float volumeScale, const ListenerPose& listener);
    ListenerPose CurrentListener() const;
    bool ListenerPaused() const;
    void Register();
    void Unregister();

    AudioVoice m_Voice;
    Ref<AudioClip> m_VoiceClip;
    bool m_PausedByListener = false;
    std::vector<OneShot> m_OneShots;
    AudioSystem* m_System = nullptr;  // the subsystem of the world this source is registered with
};

}  // namespace engine

TARROW_ENUM(engine::AudioRolloffMode, {{"Logarithmic", engine::AudioRolloffMode::Logarithmic},
                                       {"Linear", engine::AudioRolloffMode::Linear}});
