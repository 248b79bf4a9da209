// Disable() ends a fight: hides the spawner `spawn` and every living enemy (the active objects tagged "ai"),
// keeping the enemies it hid in `sceneObjectArray`.
#pragma once

#include <vector>

#include "engine/core/Core.h"

class disanleTag : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> spawn;
    std::vector<engine::Ref<engine::GameObject>> sceneObjectArray;

    void Disable();
};
