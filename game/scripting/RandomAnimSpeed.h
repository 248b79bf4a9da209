// Before its first frame, sets the playback speed of the animator `myan` to a random value between `minSpeed`
// and `MaxSpeed`, so that copies of a prop do not move in step.
#pragma once

#include "engine/anim/Anim.h"
#include "engine/core/Core.h"

class RandomAnimSpeed : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> myan;
    float minSpeed = 0.1f;
    float MaxSpeed = 1.0f;

    void Start() override;
};
