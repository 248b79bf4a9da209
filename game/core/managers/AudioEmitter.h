// A named sound outlet: one audio source on its own small object, shared by everyone who asks the audio
// manager for the same name, playing at its category's volume.
#pragma once

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "game/core/managers/AudioCategory.h"

namespace Tarrow::Core::Managers {

class AudioEmitter {
public:
    // Makes the object `name` under `parent` (at its origin, unrotated) with a linear roll-off source routed to
    // the music group for music, the effects group otherwise.
    AudioEmitter(engine::Transform* parent, const std::string& name, AudioCategory category, float minDistance,
                 float maxDistance, float spatialBlend);

    AudioCategory m_Category = AudioCategory::SFx;
    engine::Ref<engine::AudioSource> m_Source;

    bool IsPlaying() const;
    // Plays `clip` at GetVolume(volume) unless this very clip is already playing (then it goes on).
    void Play(engine::AudioClip* clip, float volume);
    // As Play, but restarts even the clip that is playing.
    void ForcePlay(engine::AudioClip* clip, float volume);
    void Stop();
    // Volume falling as `value` nears `startValue` (health lost, say): clamp(1 - value / startValue, 0, maxVolume)
    // at the category volume; returns the source's new volume.
    float CalculateVolumeByPercent(float startValue, float value, float maxVolume);
    // `volume` times the manager's volume for this emitter's category.
    float GetVolume(float volume) const;

private:
    bool Playable(engine::AudioClip* clip) const;
    void Start(engine::AudioClip* clip, float volume);
    std::string m_Name;
};

}  // namespace Tarrow::Core::Managers
