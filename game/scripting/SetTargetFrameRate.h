// Holds the game at `target` frames a second: vertical sync off and the target set when created, and set again
// in any frame in which something else changed it.
#pragma once

#include "engine/core/Core.h"

class SetTargetFrameRate : public engine::Behaviour {
public:
    int target = 30;

    void Awake() override;
    void Update() override;
};
