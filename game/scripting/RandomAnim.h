// Each time it is enabled, plays one clip of `anim` on the animator `myan`, chosen at random: props and pooled
// copies that do not all move in step.
#pragma once

#include <vector>

#include "engine/anim/Anim.h"
#include "engine/core/Core.h"

class RandomAnim : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> myan;
    std::vector<engine::Ref<engine::AnimationClip>> anim;

    void OnEnable() override;
};
