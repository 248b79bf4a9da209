/*
 * Reads mouse button 1 in place of the base class's input and plays the sound if one is set; the
 * slowing itself is inherited.
 */
#include "game/effects/SlowMotionTq2.h"

#include "engine/core/Reflection.h"
#include "engine/input/Input.h"

bool SlowMotionTq2::Pressed() const { return engine::Input::GetMouseButtonDown(1); }
bool SlowMotionTq2::Released() const { return engine::Input::GetMouseButtonUp(1); }

void SlowMotionTq2::attackAudio() {
    if (sloAud) sloAud->Play();
}

TARROW_REFLECT(SlowMotionTq2, SlowMotion, [](auto& c) {
    TARROW_FIELD(sloAud);
    c.op("attackAudio", &SlowMotionTq2::attackAudio);
});
