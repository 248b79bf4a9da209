/*
 * Shows a single object on request through SceneScriptSupport; calling it again asks for the same
 * state.
 */
#include "game/scripting/EnableObj.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

void EnableObj::enab() { SceneScriptSupport::SetShown(turnOn, true, *this, "turnOn"); }

TARROW_REFLECT(EnableObj, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(turnOn);
    c.op("enab", &EnableObj::enab);
});
