// What a material sounds and looks like when walked on or shot: step, jump, landing and sliding sounds,
// bullet-mark materials and sizes, impact effects and sounds. A named asset shared by many objects
// (assets/data/surfaces/*.json, loaded with Assets::Load<SurfaceType>).
#pragma once

#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/render/Material.h"

namespace Tarrow::Core::Surface {

class SurfaceType : public engine::Object {
public:
    std::vector<engine::Ref<engine::AudioClip>> m_FootstepsSounds;
    std::vector<engine::Ref<engine::AudioClip>> m_SprintingFootstepsSounds;
    std::vector<engine::Ref<engine::AudioClip>> m_JumpSounds;
    std::vector<engine::Ref<engine::AudioClip>> m_LandingSounds;
    std::vector<engine::Ref<engine::AudioClip>> m_SlidingSounds;
    engine::Vector2 m_DecalSize{0.75f, 1.5f};  // (min, max)
    std::vector<engine::Ref<engine::Material>> m_BulletImpactMaterial;
    std::vector<engine::Ref<engine::GameObject>> m_BulletImpactParticle;
    std::vector<engine::Ref<engine::AudioClip>> m_BulletImpactSound;
    float m_BulletImpactVolume = 0.25f;

    float BulletImpactVolume() const { return m_BulletImpactVolume; }

    // Each choice never repeats the previous one of its list (the chosen item moves to the front).
    engine::AudioClip* GetRandomWalkingFootsteps();
    engine::AudioClip* GetRandomSprintingFootsteps();
    engine::AudioClip* GetRandomJumpSound();
    engine::AudioClip* GetRandomLandingSound();
    engine::AudioClip* GetRandomSlidingSound();
    engine::AudioClip* GetRandomImpactSound();
    engine::Material* GetRandomDecalMaterial();
    engine::GameObject* GetRandomImpactParticle();
    // Uniform between the two sizes, both included.
    float GetRandomDecalSize() const;

};

// Non-repeating random choice: none for an empty list, item 0 for one item, otherwise an index from [1, n)
// whose item is swapped to the front, so the next call cannot pick it.
template <class T>
T* ChooseWithoutRepeat(std::vector<engine::Ref<T>>& list) {
    if (list.empty()) return nullptr;
    if (list.size() == 1) return list[0].get();
    int i = engine::Random::Range(1, static_cast<int>(list.size()));
    std::swap(list[0], list[i]);
    return list[0].get();
}

}  // namespace Tarrow::Core::Surface
