// A general explosive prop: after its delay (or on every collision, if so set) it places its explosion effect
// through the simple pool. The effect's own blast does the damage; the radius, force, damage, cover and volume
// fields here are kept for content but have no effect.
#pragma once

#include "engine/core/Core.h"

namespace Tarrow::Core::Items {

class Explosive : public engine::Behaviour {
public:
    float m_ExplosionRadius = 15;
    float m_ExplosionForce = 35;
    bool m_IgnoreCover = false;
    float m_Damage = 120;
    bool m_ExplodeWhenCollide = false;
    float m_TimeToExplode = 3;
    engine::Ref<engine::GameObject> m_ExplosionParticle;  // required
    float m_ExplosionVolume = 0.5f;

    void Start() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    // Places the effect at the explosive (unturned) and destroys the explosive.
    void Explosion();
};

}  // namespace Tarrow::Core::Items
