// Switches its own object off and on by itself, first after 20 s and then every `mayine` s of game time, with a
// wind animation: on being enabled it plays a random clip of `windAnim` on `animator`, on being disabled one of
// `windAnimOff`.
#pragma once

#include <vector>

#include "engine/anim/Anim.h"
#include "engine/core/Core.h"

class disableenableself : public engine::Behaviour {
public:
    static constexpr float k_FirstSwitch = 20.0f;
    float mayine = 10.0f;
    engine::Ref<engine::Animator> animator;
    std::vector<engine::Ref<engine::AnimationClip>> windAnim;
    std::vector<engine::Ref<engine::AnimationClip>> windAnimOff;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void reEnableSelf();
};
