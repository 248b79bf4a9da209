// Three buttons of which one is chosen at a time: pick1() makes button 1 unusable and buttons 2 and 3 usable
// again, pick2() and pick3() the same for their own button (a weapon choice, where the chosen one is greyed).
#pragma once

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

class DisableButtons_ : public engine::Behaviour {
public:
    engine::Ref<engine::Button> pick1_;
    engine::Ref<engine::Button> pick2_;
    engine::Ref<engine::Button> pick3_;

    void pick1();
    void pick2();
    void pick3();

private:
    // Makes the button of `field` usable or not, warning once when the level left it out.
    void SetInteractable(const engine::Ref<engine::Button>& button, const char* field, bool interactable);
    void Pick(int chosen);
};
