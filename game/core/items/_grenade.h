// The blast of a placed explosion effect: each time the effect is placed (enabled), it waits its delay, deals
// the shared blast around itself, and once the effect's particles and sound are over deactivates, ready to be
// placed again by the simple pool.
#pragma once

#include "engine/core/Core.h"

namespace Tarrow::Core::Items {

class _grenade : public engine::Behaviour {
public:
    float m_ExplosionRadius = 15;
    float m_ExplosionForce = 35;
    float m_Damage = 120;  // at the centre
    float m_TimeToExplode = 3;  // seconds after the effect is placed

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Explosion();

    bool Exploded() const { return m_Exploded; }

private:
    bool m_Exploded = false;
};

}  // namespace Tarrow::Core::Items
