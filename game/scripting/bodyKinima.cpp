/*
 * Switches one physics body between falling and held, through a reference that Start looks up once
 * and both calls check first.
 */
#include "game/scripting/bodyKinima.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

void bodyKinima::Start() { rb = GetComponent<engine::Rigidbody>(); }

void bodyKinima::EnableRagdoll() {
    if (!SceneScriptSupport::Assigned(rb, *this, "rb", "there is no body to let fall")) return;
    // The two flags go together: a body let fall without collisions would drop through the floor.
    rb->isKinematic = false;
    rb->detectCollisions = true;
}

void bodyKinima::DisableRagdoll() {
    if (!SceneScriptSupport::Assigned(rb, *this, "rb", "there is no body to hold")) return;
    rb->isKinematic = true;
    rb->detectCollisions = false;
}

TARROW_REFLECT(bodyKinima, engine::Behaviour, [](auto& c) {
    c.op("EnableRagdoll", &bodyKinima::EnableRagdoll);
    c.op("DisableRagdoll", &bodyKinima::DisableRagdoll);
});
