// Sets the game's target frame rate to `target` frames a second when created and again before its first
// frame (after a level's data has set `target`); vertical sync stays as it is.
#pragma once

#include "engine/core/Core.h"

class SetTargetFrameRate2 : public engine::Behaviour {
public:
    int target = 30;

    void Awake() override;
    void Start() override;
};
