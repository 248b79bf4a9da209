/*
 * Plays sound in two ways: through emitters looked up by name in m_Sources, and through a shared
 * pool of generic sources for clips at a world position. An emitter is registered first and then
 * played or stopped by its name; a name that was never registered is logged and the call does
 * nothing more. Positional clips borrow a pool source, which is configured anew for each clip. The
 * three volumes are held between 0 and 1 on waking and in the setters.
 */
#include "game/core/managers/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace Tarrow::Core::Managers {

namespace {
// NaN has to be caught before std::clamp, which would return it unchanged. Infinities give 0 too,
// while 1.7 gives 1 and -0.2 gives 0.
float Clamp01(float value) { return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f; }

// Vectors read as "(x.xx, y.yy, z.zz)" in object names.
std::string VectorText(engine::Vector3 v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return text;
}
}  // namespace

void AudioManager::Awake() {
    Singleton<AudioManager>::Awake();
    // Volumes come from files too; hold them to the same range as the setters.
    m_SfxVolume = Clamp01(m_SfxVolume);
    m_VoiceVolume = Clamp01(m_VoiceVolume);
    m_MusicVolume = Clamp01(m_MusicVolume);
}

void AudioManager::SetSFxVolume(float value) { m_SfxVolume = Clamp01(value); }
void AudioManager::SetVoiceVolume(float value) { m_VoiceVolume = Clamp01(value); }
void AudioManager::SetMusicVolume(float value) { m_MusicVolume = Clamp01(value); }

AudioEmitter* AudioManager::RegisterSource(const std::string& sourceName, engine::Transform* parent,
                                           AudioCategory category, float minDistance, float maxDistance,
                                           float spatialBlend) {
    // operator[] adds an empty slot for an unknown name, so one test covers both a new name and a
    // dead emitter. The map owns the emitter: the raw pointer returned is good until the name is
    // registered again after its source has died.
    auto& slot = m_Sources[sourceName];
    // An emitter whose object was destroyed (its owner gone) is made again for the next registrant, rather
    // than handing out a source that no longer exists.
    if (!slot || !slot->m_Source)
        slot = std::make_unique<AudioEmitter>(parent, sourceName, category, minDistance, maxDistance, spatialBlend);
    return slot.get();
}

// Also true for a name whose source has since been destroyed, because entries stay in the map
// until they are replaced.
bool AudioManager::ContainsSource(const std::string& sourceName) const { return m_Sources.count(sourceName) > 0; }

AudioEmitter* AudioManager::GetSource(const std::string& sourceName) const {
    auto found = m_Sources.find(sourceName);
    return found == m_Sources.end() ? nullptr : found->second.get();
}

AudioEmitter* AudioManager::Named(const std::string& sourceName) const {
    AudioEmitter* emitter = GetSource(sourceName);
    if (!emitter) engine::Log::Error("AudioManager: AudioSource '" + sourceName + "' was not found.");
    return emitter;
}

void AudioManager::Play(const std::string& sourceName, engine::AudioClip* clip, float volume) {
    if (AudioEmitter* emitter = Named(sourceName)) emitter->Play(clip, volume);
}

void AudioManager::ForcePlay(const std::string& sourceName, engine::AudioClip* clip, float volume) {
    if (AudioEmitter* emitter = Named(sourceName)) emitter->ForcePlay(clip, volume);
}

float AudioManager::CalculateVolumeByPercent(const std::string& sourceName, float startValue, float value,
                                             float maxVolume) {
    AudioEmitter* emitter = Named(sourceName);
    return emitter ? emitter->CalculateVolumeByPercent(startValue, value, maxVolume) : 0.0f;
}

void AudioManager::Stop(const std::string& sourceName) {
    if (AudioEmitter* emitter = Named(sourceName)) emitter->Stop();
}

// A source counts as free when it is not playing, so one handed out but not yet started can be
// handed out again. Start it before asking for another.
engine::AudioSource* AudioManager::GetAvailableSource() {
    // Pool objects die with the scene; forget any that already went.
    std::erase_if(m_InstancedSources, [](const engine::Ref<engine::AudioSource>& source) { return !source; });
    for (const auto& source : m_InstancedSources)
        if (!source->isPlaying()) return source.get();
    if (static_cast<int>(m_InstancedSources.size()) < k_MaxInstancedSources) {
        engine::GameObject* object = engine::World::Current().CreateGameObject("Generic Source");
        auto* source = object->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        m_InstancedSources.emplace_back(source);
        return source;
    }
    // Reached only with the pool full, so the divisor is never zero. The index counts takeovers:
    // the first takes source 0, the next source 1, and after 31 it wraps to 0, which spreads the
    // interruptions.
    engine::AudioSource* source = m_InstancedSources[m_LastPlayedIndex % m_InstancedSources.size()].get();
    ++m_LastPlayedIndex;
    source->Stop();
    return source;
}

void AudioManager::PlayClipAtPoint(engine::AudioClip* clip, engine::Vector3 position, float minDistance,
                                   float maxDistance, float volume, float spatialBlend) {
    // Leaves before a pool source is taken, so a missing clip cannot cut off a sound that is
    // playing.
    if (!clip) return;
    engine::AudioSource* source = GetAvailableSource();
    source->gameObject().name = "Generic Source [Position " + VectorText(position) + "]";
    source->transform().SetPosition(position);
    source->playOnAwake = false;
    source->clip = clip;
    // Fixed when the clip starts: an effects volume of 0.5 and a volume of 0.8 give 0.4, and a
    // later SetSFxVolume does not reach this clip.
    source->volume = m_SfxVolume * volume;
    source->rolloffMode = engine::AudioRolloffMode::Linear;
    source->minDistance = minDistance;
    source->maxDistance = maxDistance;
    source->spatialBlend = spatialBlend;
    source->outputAudioMixerGroup = m_SfxMixer;
    source->Play();
}

}  // namespace Tarrow::Core::Managers

TARROW_REFLECT(Tarrow::Core::Managers::AudioManager, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_SfxVolume);
    TARROW_FIELD(m_VoiceVolume);
    TARROW_FIELD(m_MusicVolume);
    TARROW_FIELD(m_SfxMixer);
    TARROW_FIELD(m_MusicMixer);
});
