/*
 * The player's entry sets off three moves and then one hiding; nothing marks the volume as used,
 * so a later entry does it all again.
 */
#include "game/scripting/teleport.h"

#include "engine/core/Reflection.h"
#include "game/core/SceneNames.h"
#include "game/scripting/SceneScriptSupport.h"

void teleport::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag(Tarrow::Core::Tags::k_Player)) return;
    // The first argument is what moves and the second is the place, though the field names suggest
    // the reverse.
    SceneScriptSupport::MoveTo(telep1To, teleObj1, *this, "telep1To", "teleObj1");
    SceneScriptSupport::MoveTo(telep2To, teleObj2, *this, "telep2To", "teleObj2");
    SceneScriptSupport::MoveTo(telep3To, teleObj3, *this, "telep3To", "teleObj3");
    SceneScriptSupport::SetShown(turnOff, false, *this, "turnOff");
}

TARROW_REFLECT(teleport, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(teleObj1);
    TARROW_FIELD(teleObj2);
    TARROW_FIELD(teleObj3);
    TARROW_FIELD(telep1To);
    TARROW_FIELD(telep2To);
    TARROW_FIELD(telep3To);
    TARROW_FIELD(turnOff);
});
