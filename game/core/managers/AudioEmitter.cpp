/*
 * Creates an audio source on its own object and plays clips through it at a volume scaled by
 * category. Play and ForcePlay both pass Playable first and then Start, which sets clip and volume
 * before playing. The scaling is worked out at each start from the manager's current volumes. The
 * source may vanish with its object while the emitter lives on, so the public methods that use it
 * check it first.
 */
#include "game/core/managers/AudioEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/core/managers/AudioManager.h"

namespace Tarrow::Core::Managers {

AudioEmitter::AudioEmitter(engine::Transform* parent, const std::string& name, AudioCategory category, float minDistance,
                           float maxDistance, float spatialBlend)
    : m_Category(category), m_Name(name) {
    engine::GameObject* object = engine::World::Current().CreateGameObject(name);
    if (parent) object->transform().SetParent(parent, false);
    object->transform().SetLocalPosition(engine::Vector3::zero());
    object->transform().SetLocalRotation(engine::Quaternion::identity());
    auto* source = object->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->rolloffMode = engine::AudioRolloffMode::Linear;
    source->minDistance = minDistance;
    source->maxDistance = maxDistance;
    source->spatialBlend = spatialBlend;
    // Without a manager the source keeps its default output. Voice shares the effects group here
    // but still has its own volume in GetVolume.
    if (AudioManager* manager = AudioManager::Instance())
        source->outputAudioMixerGroup = category == AudioCategory::Music ? manager->MusicMixer() : manager->SFxMixer();
    m_Source = source;
}

bool AudioEmitter::IsPlaying() const { return m_Source && m_Source->isPlaying(); }

bool AudioEmitter::Playable(engine::AudioClip* clip) const {
    if (!clip) {
        engine::Log::Error("AudioManager: AudioClip '' was not found.");
        return false;
    }
    if (!m_Source) {
        // The emitter's object went away with its owner; nothing left to play through.
        engine::Log::Warning("AudioManager: AudioSource '{}' no longer exists.", m_Name);
        return false;
    }
    return true;
}

// Needs a clip and a live source; it checks neither, so call it only after Playable has returned
// true.
void AudioEmitter::Start(engine::AudioClip* clip, float volume) {
    m_Source->clip = clip;
    m_Source->volume = GetVolume(volume);
    m_Source->Play();
}

void AudioEmitter::Play(engine::AudioClip* clip, float volume) {
    if (!Playable(clip)) return;
    // The same clip goes on at the volume it started with, and the new volume is ignored; a
    // different clip replaces the one playing.
    if (m_Source->isPlaying() && m_Source->clip.get() == clip) return;
    Start(clip, volume);
}

void AudioEmitter::ForcePlay(engine::AudioClip* clip, float volume) {
    if (!Playable(clip)) return;
    Start(clip, volume);
}

void AudioEmitter::Stop() {
    if (m_Source) m_Source->Stop();
}

float AudioEmitter::CalculateVolumeByPercent(float startValue, float value, float maxVolume) {
    // 1 - value / startValue; a zero start (no range) counts as fully spent rather than dividing by zero.
    float fraction = startValue != 0.0f ? 1.0f - value / startValue : 0.0f;
    // With a start of 100 and a limit of 0.5, a value of 80 gives 0.2, 25 gives 0.75 cut to 0.5,
    // and 120 gives a negative fraction raised to 0. A negative limit counts as 0, since
    // std::clamp needs its bounds in order.
    float v = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, std::max(0.0f, maxVolume)) : 0.0f;
    if (!m_Source) return 0.0f;
    m_Source->volume = GetVolume(v);
    return m_Source->volume;
}

float AudioEmitter::GetVolume(float volume) const {
    AudioManager* manager = AudioManager::Instance();
    // Without a manager the sound is silent, not played at full volume. With one, 0.3 at a
    // category volume of 0.5 gives 0.15.
    if (!manager) return 0.0f;
    switch (m_Category) {
        case AudioCategory::SFx: return volume * manager->SFxVolume();
        case AudioCategory::Voice: return volume * manager->VoiceVolume();
        case AudioCategory::Music: return volume * manager->MusicVolume();
    }
    return 0.0f;
}

}  // namespace Tarrow::Core::Managers
