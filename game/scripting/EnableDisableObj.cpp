/*
 * Switches a single object on or off on request, with both operations sharing the reference
 * turnOn, so disab hides what enab showed.
 */
#include "game/scripting/EnableDisableObj.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

void EnableDisableObj::enab() { SceneScriptSupport::SetShown(turnOn, true, *this, "turnOn"); }
void EnableDisableObj::disab() { SceneScriptSupport::SetShown(turnOn, false, *this, "turnOn"); }

TARROW_REFLECT(EnableDisableObj, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(turnOn);
    c.op("enab", &EnableDisableObj::enab);
    c.op("disab", &EnableDisableObj::disab);
});
