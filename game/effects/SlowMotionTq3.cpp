/*
 * Both the release and the timer that a press starts end in the StopSlowMotion override, so the
 * sound stops on either path.
 */
#include "game/effects/SlowMotionTq3.h"

#include "engine/core/Reflection.h"

void SlowMotionTq3::Update() {
    ApplyWaitingStart();
    if (Pressed()) {
        attackAudio();
        StartSlowMotion();
        StartCoroutine(StopAfterSlowSeconds());
    }
    if (Released()) StopSlowMotion();
}

engine::Routine SlowMotionTq3::StopAfterSlowSeconds() {
    co_await engine::WaitForSeconds(k_SlowSeconds);
    StopSlowMotion();
}

void SlowMotionTq3::StopSlowMotion() {
    SlowMotion::StopSlowMotion();
    if (sloAud) sloAud->Stop();
}

TARROW_REFLECT(SlowMotionTq3, SlowMotionTq2, [](auto&) {});
