/*
 * Update polls the key that Awake declared and calls the virtual lookat(), which a subclass can
 * override to decide when the shared turn runs.
 */
#include "game/scripting/rotateToface.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

void rotateToface::Awake() {
    // The on-screen control reports itself under this name; declared here, the name is known before it exists.
    m_Button = engine::DeclareKeyName(k_Button);
}

void rotateToface::Update() {
    if (engine::Input::GetKey(m_Button)) lookat();
}

void rotateToface::lookat() { TurnTowardTarget(); }

void rotateToface::TurnTowardTarget() {
    if (!SceneScriptSupport::Assigned(target, *this, "target", "it turns toward nothing")) return;
    const engine::Vector3 toTarget = target->position() - transform().position();
    // Within 0.00001 units of the target there is no usable direction, and normalizing would
    // divide by almost nothing.
    direction = toTarget.magnitude() > 1e-5f ? toTarget.normalized() : engine::Vector3::zero();
    rotGoal = engine::Quaternion::LookRotation(direction);
    // The share is per call, not per second: at 0.01 a 90° gap closes by 0.9°, then by 0.891°.
    transform().SetRotation(engine::Quaternion::Slerp(transform().rotation(), rotGoal, turnSpeed));
}

TARROW_REFLECT(rotateToface, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(target);
    TARROW_FIELD(turnSpeed);
    c.op("lookat", &rotateToface::lookat);
});
