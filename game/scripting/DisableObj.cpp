/*
 * Offers four independent operations to the scene, each acting on its own reference through
 * SceneScriptSupport, so one that was left out is warned about and does not affect the others.
 */
#include "game/scripting/DisableObj.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

void DisableObj::disab() { SceneScriptSupport::SetShown(turnOff, false, *this, "turnOff"); }
void DisableObj::enabObj() { SceneScriptSupport::SetShown(turnOn, true, *this, "turnOn"); }

// Assigned has to come first because the reference is used right after it. Only the component is
// switched here; its object is not shown by this call.
void DisableObj::enabComp() {
    if (SceneScriptSupport::Assigned(turnOnComponent, *this, "turnOnComponent", "enabComp() enables nothing"))
        turnOnComponent->SetEnabled(true);
}

void DisableObj::disibComp() {
    if (SceneScriptSupport::Assigned(turnOffComponent, *this, "turnOffComponent", "disibComp() enables nothing"))
        turnOffComponent->SetEnabled(true);
}

TARROW_REFLECT(DisableObj, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(turnOff);
    TARROW_FIELD(turnOn);
    TARROW_FIELD(turnOnComponent);
    TARROW_FIELD(turnOffComponent);
    c.op("disab", &DisableObj::disab);
    c.op("enabObj", &DisableObj::enabObj);
    c.op("enabComp", &DisableObj::enabComp);
    c.op("disibComp", &DisableObj::disibComp);
});
