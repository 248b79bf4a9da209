// Shows (objectsToEnable) or hides (objectsToDisable) every object of its list at once.
#pragma once

#include <vector>

#include "engine/core/Core.h"

class EnabDisableleObjArray : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> enableOrDisable;

    void objectsToEnable();
    void objectsToDisable();
};
