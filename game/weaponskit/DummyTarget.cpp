#include "game/weaponskit/DummyTarget.h"

#include "engine/core/Reflection.h"

namespace Tarrow::WeaponsKit {

void DummyTarget::Awake() {
    // A target made from a model carries the model's animator on the model, below its own object.
    m_Animator = GetComponentInChildren<engine::Animator>(true);
}

void DummyTarget::Damage(float) { TargetHit(); }
void DummyTarget::Damage(float, engine::Vector3, engine::Vector3) { TargetHit(); }
void DummyTarget::ProjectileDamage(float, engine::Vector3, engine::Vector3, float) { TargetHit(); }
void DummyTarget::ExplosionDamage(float, engine::Vector3, engine::Vector3) { TargetHit(); }
void DummyTarget::Kill(float, engine::Vector3, engine::Vector3, float) { TargetHit(); }

void DummyTarget::TargetHit() {
    // An animator without a controller has no states to play: the target just takes the hit.
    if (m_Animator && m_Animator->runtimeAnimatorController) m_Animator->Play(k_HitState);
}

}  // namespace Tarrow::WeaponsKit

TARROW_REFLECT(Tarrow::WeaponsKit::DummyTarget, engine::Behaviour,
               [](auto& c) { c.op("TargetHit", &Tarrow::WeaponsKit::DummyTarget::TargetHit); });
