// A training target that reacts to every kind of damage: a bullet, a strike, a blast or a burning area plays
// the state "TargetHit" of its animator (on its object or the model below it). It never counts as alive, so
// burning areas let go of it, and nothing ever breaks it.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Core.h"
#include "game/interfaces/Interfaces.h"

namespace Tarrow::WeaponsKit {

class DummyTarget : public engine::Behaviour,
                    public Interfaces::IDamageable,
                    public Interfaces::IProjectileDamageable,
                    public Interfaces::IExplosionDamageable,
                    public Interfaces::IKillable {
public:
    static constexpr const char* k_HitState = "TargetHit";

    // ---- Run-time -------------------------------------------------------------------------------------------
    engine::Ref<engine::Animator> m_Animator;  // found when the target awakes; none plays nothing

    void Awake() override;

    // ---- Combat contracts -----------------------------------------------------------------------------------
    bool IsAlive() const override { return false; }
    void Damage(float damage) override;
    void Damage(float damage, engine::Vector3 targetPosition, engine::Vector3 hitPosition) override;
    void ProjectileDamage(float damage, engine::Vector3 targetPosition, engine::Vector3 hitPosition,
                          float penetrationPower) override;
    void ExplosionDamage(float damage, engine::Vector3 targetPosition, engine::Vector3 hitPosition) override;
    // A gun's shot reports the first object it strikes through this contract only: without it a target shot
    // head-on would not react.
    void Kill(float damage, engine::Vector3 targetPosition, engine::Vector3 hitPosition,
              float penetrationPower) override;

    // Plays the hit state; every kind of damage ends here.
    void TargetHit();
};

}  // namespace Tarrow::WeaponsKit
