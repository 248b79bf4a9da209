// A ragdoll held still until it dies: every physics body below it is kinematic from its first frame; Die() lets
// them fall and stops its own animator.
#pragma once

#include "engine/core/Core.h"

class ragdoltest : public engine::Behaviour {
public:
    void Start() override;
    void SetKinematic(bool newValue);
    void Die();
};
