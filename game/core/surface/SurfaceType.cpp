#include "game/core/surface/SurfaceType.h"

#include "engine/core/Reflection.h"

namespace Tarrow::Core::Surface {

engine::AudioClip* SurfaceType::GetRandomWalkingFootsteps() { return ChooseWithoutRepeat(m_FootstepsSounds); }
engine::AudioClip* SurfaceType::GetRandomSprintingFootsteps() { return ChooseWithoutRepeat(m_SprintingFootstepsSounds); }
engine::AudioClip* SurfaceType::GetRandomJumpSound() { return ChooseWithoutRepeat(m_JumpSounds); }
engine::AudioClip* SurfaceType::GetRandomLandingSound() { return ChooseWithoutRepeat(m_LandingSounds); }
engine::AudioClip* SurfaceType::GetRandomSlidingSound() { return ChooseWithoutRepeat(m_SlidingSounds); }
engine::AudioClip* SurfaceType::GetRandomImpactSound() { return ChooseWithoutRepeat(m_BulletImpactSound); }
engine::Material* SurfaceType::GetRandomDecalMaterial() { return ChooseWithoutRepeat(m_BulletImpactMaterial); }
engine::GameObject* SurfaceType::GetRandomImpactParticle() { return ChooseWithoutRepeat(m_BulletImpactParticle); }

float SurfaceType::GetRandomDecalSize() const { return engine::Random::Range(m_DecalSize.x, m_DecalSize.y); }

}  // namespace Tarrow::Core::Surface

TARROW_REFLECT(Tarrow::Core::Surface::SurfaceType, engine::Object, [](auto& c) {
    using Tarrow::Core::Surface::SurfaceType;
    c.field("m_FootstepsSounds", &SurfaceType::m_FootstepsSounds);
    c.field("m_SprintingFootstepsSounds", &SurfaceType::m_SprintingFootstepsSounds);
    c.field("m_JumpSounds", &SurfaceType::m_JumpSounds);
    c.field("m_LandingSounds", &SurfaceType::m_LandingSounds);
    c.field("m_SlidingSounds", &SurfaceType::m_SlidingSounds);
    c.field("m_DecalSize", &SurfaceType::m_DecalSize);
    c.field("m_BulletImpactMaterial", &SurfaceType::m_BulletImpactMaterial);
    c.field("m_BulletImpactParticle", &SurfaceType::m_BulletImpactParticle);
    c.field("m_BulletImpactSound", &SurfaceType::m_BulletImpactSound);
    c.field("m_BulletImpactVolume", &SurfaceType::m_BulletImpactVolume);
});
