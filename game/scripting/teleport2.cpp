/*
 * Each call reads its assigned references and acts at once, keeping no state of its own between
 * calls. Event lists reach the calls by the names registered at the end, so those strings must
 * stay in step with the scenes that use them.
 */
#include "game/scripting/teleport2.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

// `telep1To` is the object that moves and `teleObj1` the place it goes to; the other pairs follow
// the same order.
void teleport2::telep() {
    SceneScriptSupport::MoveTo(telep1To, teleObj1, *this, "telep1To", "teleObj1");
    SceneScriptSupport::MoveTo(telep2To, teleObj2, *this, "telep2To", "teleObj2");
    SceneScriptSupport::MoveTo(telep3To, teleObj3, *this, "telep3To", "teleObj3");
    SceneScriptSupport::MoveTo(ammoUi, teleAmmoUi, *this, "ammoUi", "teleAmmoUi");
}

void teleport2::telepCroud() {
    SceneScriptSupport::MoveTo(telepCroudTo, teleObjCroud, *this, "telepCroudTo", "teleObjCroud");
    SceneScriptSupport::MoveTo(telepCroudTo2, teleObjCroud2, *this, "telepCroudTo2", "teleObjCroud2");
}

// The spawner is held as a plain Behaviour, so its number is reached by its registered name;
// renaming "timeSpawn" in a spawner means changing this string too.
void teleport2::changeSpawnTime() {
    if (SceneScriptSupport::Assigned(spawna, *this, "spawna", "no spawn time changes"))
        SceneScriptSupport::SetFloatField(*spawna, "timeSpawn", spawnTime, *this);
}

// turnOf() is the call and `turnOff` the object it hides.
void teleport2::turnOf() { SceneScriptSupport::SetShown(turnOff, false, *this, "turnOff"); }
void teleport2::spawnOff() { SceneScriptSupport::SetShown(turnOffSpawn, false, *this, "turnOffSpawn"); }
// Shows a different field from the one spawnOff() hides, so it undoes that call only if both
// fields hold the same object.
void teleport2::spawnOn() { SceneScriptSupport::SetShown(turnOnSpawn, true, *this, "turnOnSpawn"); }

TARROW_REFLECT(teleport2, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(telep1To);
    TARROW_FIELD(telep2To);
    TARROW_FIELD(telep3To);
    TARROW_FIELD(teleObj1);
    TARROW_FIELD(teleObj2);
    TARROW_FIELD(teleObj3);
    TARROW_FIELD(ammoUi);
    TARROW_FIELD(teleAmmoUi);
    TARROW_FIELD(telepCroudTo);
    TARROW_FIELD(telepCroudTo2);
    TARROW_FIELD(teleObjCroud);
    TARROW_FIELD(teleObjCroud2);
    TARROW_FIELD(spawna);
    TARROW_FIELD(spawnTime);
    TARROW_FIELD(turnOff);
    TARROW_FIELD(turnOffSpawn);
    TARROW_FIELD(turnOnSpawn);
    c.op("telep", &teleport2::telep);
    c.op("telepCroud", &teleport2::telepCroud);
    c.op("changeSpawnTime", &teleport2::changeSpawnTime);
    c.op("turnOf", &teleport2::turnOf);
    c.op("spawnOff", &teleport2::spawnOff);
    c.op("spawnOn", &teleport2::spawnOn);
});
