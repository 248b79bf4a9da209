// Shows (enab) or hides (disab) one object when something in the scene calls it.
#pragma once

#include "engine/core/Core.h"

class EnableDisableObj : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> turnOn;

    void enab();
    void disab();
};
