/*
 * Keeps three buttons mutually exclusive: the public picks pass their number to Pick, which sets
 * the state of all three buttons on each call.
 */
#include "game/scripting/DisableButtons_.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

void DisableButtons_::pick1() { Pick(1); }
void DisableButtons_::pick2() { Pick(2); }
void DisableButtons_::pick3() { Pick(3); }

// Pick(2) makes button 2 unusable and buttons 1 and 3 usable, whatever was chosen before, so no
// earlier choice has to be remembered.
void DisableButtons_::Pick(int chosen) {
    SetInteractable(pick1_, "pick1_", chosen != 1);
    SetInteractable(pick2_, "pick2_", chosen != 2);
    SetInteractable(pick3_, "pick3_", chosen != 3);
}

void DisableButtons_::SetInteractable(const engine::Ref<engine::Button>& button, const char* field, bool interactable) {
    // A missing button is skipped on its own; the other two still change.
    if (SceneScriptSupport::Assigned(button, *this, field, "that button is left as it is"))
        button->interactable = interactable;
}

TARROW_REFLECT(DisableButtons_, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(pick1_);
    TARROW_FIELD(pick2_);
    TARROW_FIELD(pick3_);
    c.op("pick1", &DisableButtons_::pick1);
    c.op("pick2", &DisableButtons_::pick2);
    c.op("pick3", &DisableButtons_::pick3);
});
