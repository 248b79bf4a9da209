/*
 * Picks the sounds, marks and effects of a surface at random. Each list getter passes its own list
 * to ChooseWithoutRepeat, which reorders it in place, so these getters cannot be const. Objects
 * sharing one asset also share that order, and a pick for one affects the next pick for another.
 */
#include "game/core/surface/SurfaceType.h"

#include "engine/core/Reflection.h"

namespace Tarrow::Core::Surface {

// With [A, B, C] the index is 1 or 2; drawing 2 leaves [C, B, A] and returns C, so the next call
// gives B or A.
engine::AudioClip* SurfaceType::GetRandomWalkingFootsteps() { return ChooseWithoutRepeat(m_FootstepsSounds); }
engine::AudioClip* SurfaceType::GetRandomSprintingFootsteps() { return ChooseWithoutRepeat(m_SprintingFootstepsSounds); }
engine::AudioClip* SurfaceType::GetRandomJumpSound() { return ChooseWithoutRepeat(m_JumpSounds); }
engine::AudioClip* SurfaceType::GetRandomLandingSound() { return ChooseWithoutRepeat(m_LandingSounds); }
engine::AudioClip* SurfaceType::GetRandomSlidingSound() { return ChooseWithoutRepeat(m_SlidingSounds); }
engine::AudioClip* SurfaceType::GetRandomImpactSound() { return ChooseWithoutRepeat(m_BulletImpactSound); }
engine::Material* SurfaceType::GetRandomDecalMaterial() { return ChooseWithoutRepeat(m_BulletImpactMaterial); }
engine::GameObject* SurfaceType::GetRandomImpactParticle() { return ChooseWithoutRepeat(m_BulletImpactParticle); }

// Keeps no memory of the last size, unlike the list picks.
float SurfaceType::GetRandomDecalSize() const { return engine::Random::Range(m_DecalSize.x, m_DecalSize.y); }

}  // namespace Tarrow::Core::Surface

TARROW_REFLECT(Tarrow::Core::Surface::SurfaceType, engine::Object, [](auto& c) {
    TARROW_FIELD(m_FootstepsSounds);
    TARROW_FIELD(m_SprintingFootstepsSounds);
    TARROW_FIELD(m_JumpSounds);
    TARROW_FIELD(m_LandingSounds);
    TARROW_FIELD(m_SlidingSounds);
    TARROW_FIELD(m_DecalSize);
    TARROW_FIELD(m_BulletImpactMaterial);
    TARROW_FIELD(m_BulletImpactParticle);
    TARROW_FIELD(m_BulletImpactSound);
    TARROW_FIELD(m_BulletImpactVolume);
});
