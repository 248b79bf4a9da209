// One limb of a ragdoll: EnableRagdoll() lets its physics body fall and collide, DisableRagdoll() holds it
// kinematic and out of every contact.
#pragma once

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"

class bodyKinima : public engine::Behaviour {
public:
    engine::Ref<engine::Rigidbody> rb;  // its own body, found before the first frame

    void Start() override;
    void EnableRagdoll();
    void DisableRagdoll();
};
