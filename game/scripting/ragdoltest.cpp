/*
 * One setter drives all the bodies: Start holds them, and Die releases them before stopping the
 * animator, so that it no longer poses the falling limbs.
 */
#include "game/scripting/ragdoltest.h"

#include "engine/anim/Anim.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Physics.h"

void ragdoltest::Start() { SetKinematic(true); }

void ragdoltest::SetKinematic(bool newValue) {
    for (engine::Rigidbody* body : GetComponentsInChildren<engine::Rigidbody>(true)) body->isKinematic = newValue;
}

void ragdoltest::Die() {
    SetKinematic(false);
    // An animator is optional; without one the bodies are still released.
    if (auto* animator = GetComponent<engine::Animator>()) animator->SetEnabled(false);
}

TARROW_REFLECT(ragdoltest, engine::Behaviour, [](auto& c) {
    c.op("SetKinematic", &ragdoltest::SetKinematic);
    c.op("Die", &ragdoltest::Die);
});
