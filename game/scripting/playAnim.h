// Four calls that play the animation states "ae1" … "ae4" of `anim`, for buttons and triggers.
#pragma once

#include "engine/anim/Anim.h"
#include "engine/core/Core.h"

class playAnim : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> anim;

    void ani1();
    void ani2();
    void ani3();
    void ani4();

private:
    void PlayState(const char* state);
};
