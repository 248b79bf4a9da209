// The thrown grenade: its fuse is lit by its first impact; after the delay it places its explosion effect
// through the simple pool and is gone. Later impacts do not light it again.
#pragma once

#include "engine/core/Core.h"

class _grenadeMottle : public engine::Behaviour {
public:
    float m_TimeToExplode = 3;  // seconds after the first impact
    engine::Ref<engine::GameObject> m_ExplosionParticle;  // the explosion effect's template

    void OnCollisionEnter(const engine::Collision& collision) override;
    void Explosion();

    bool Exploded() const { return m_Exploded; }

private:
    bool m_Exploded = false;
};
