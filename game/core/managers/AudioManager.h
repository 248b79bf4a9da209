// The scene's sound hub: named emitters shared by the player's components, a pool of at most 32 generic
// sources for positional one-shots, and the effects, voice and music volumes that scale everything.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "game/core/Singleton.h"
#include "game/core/managers/AudioCategory.h"
#include "game/core/managers/AudioEmitter.h"

namespace Tarrow::Core::Managers {

class AudioManager : public Singleton<AudioManager> {
public:
    static constexpr int k_MaxInstancedSources = 32;

    float m_SfxVolume = 1;
    float m_VoiceVolume = 1;
    float m_MusicVolume = 1;
    engine::Ref<engine::AudioMixerGroup> m_SfxMixer;
    engine::Ref<engine::AudioMixerGroup> m_MusicMixer;

    std::map<std::string, std::unique_ptr<AudioEmitter>> m_Sources;
    std::vector<engine::Ref<engine::AudioSource>> m_InstancedSources;
    int m_LastPlayedIndex = 0;

    float SFxVolume() const { return m_SfxVolume; }
    void SetSFxVolume(float value);
    float VoiceVolume() const { return m_VoiceVolume; }
    void SetVoiceVolume(float value);
    float MusicVolume() const { return m_MusicVolume; }
    void SetMusicVolume(float value);
    engine::AudioMixerGroup* SFxMixer() const { return m_SfxMixer.get(); }
    engine::AudioMixerGroup* MusicMixer() const { return m_MusicMixer.get(); }

    // The emitter registered as `sourceName`; the first registrant's parent, category and distances decide it.
    AudioEmitter* RegisterSource(const std::string& sourceName, engine::Transform* parent, AudioCategory category,
                                 float minDistance, float maxDistance, float spatialBlend);
    bool ContainsSource(const std::string& sourceName) const;
    AudioEmitter* GetSource(const std::string& sourceName) const;  // null, quietly, when missing

    void Play(const std::string& sourceName, engine::AudioClip* clip, float volume);
    void ForcePlay(const std::string& sourceName, engine::AudioClip* clip, float volume);
    float CalculateVolumeByPercent(const std::string& sourceName, float startValue, float value, float maxVolume);
    void Stop(const std::string& sourceName);

    // A free pool source, a new one while the pool has room, or else the next busy one in turn, stopped.
    engine::AudioSource* GetAvailableSource();
    // A positional one-shot at the effects volume through the pool; nothing without a clip.
    void PlayClipAtPoint(engine::AudioClip* clip, engine::Vector3 position, float minDistance, float maxDistance,
                         float volume, float spatialBlend);

    void Awake() override;

private:
    AudioEmitter* Named(const std::string& sourceName) const;  // logs the error when missing
};

}  // namespace Tarrow::Core::Managers
