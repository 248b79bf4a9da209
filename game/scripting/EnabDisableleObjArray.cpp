/*
 * Shows or hides one shared list of objects, both operations handing it to
 * SceneScriptSupport::SetShown with opposite flags.
 */
#include "game/scripting/EnabDisableleObjArray.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

void EnabDisableleObjArray::objectsToEnable() {
    SceneScriptSupport::SetShown(enableOrDisable, true, *this, "enableOrDisable");
}

// Works on the same list as objectsToEnable, so each call undoes the other for the entries that
// are set.
void EnabDisableleObjArray::objectsToDisable() {
    SceneScriptSupport::SetShown(enableOrDisable, false, *this, "enableOrDisable");
}

TARROW_REFLECT(EnabDisableleObjArray, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(enableOrDisable);
    c.op("objectsToEnable", &EnabDisableleObjArray::objectsToEnable);
    c.op("objectsToDisable", &EnabDisableleObjArray::objectsToDisable);
});
