/*
 * Slows the game while Space is held and restores the time scale and physics step from Start on
 * release. A start asked for during a pause is remembered and applied by the first Update after
 * it.
 */
#include "game/effects/SlowMotion.h"

#include "engine/core/Reflection.h"
#include "engine/input/Input.h"

namespace {
bool Paused() { return engine::Time::timeScale() == 0.0f; }
}  // namespace

void SlowMotion::Start() {
    startTimescale = engine::Time::timeScale();
    startFixedDeltaTime = engine::Time::fixedDeltaTime();
}

void SlowMotion::Update() {
    // Runs before the key checks, so a release in the same frame still ends the slow motion.
    ApplyWaitingStart();
    if (Pressed()) StartSlowMotion();
    if (Released()) StopSlowMotion();
}

bool SlowMotion::Pressed() const { return engine::Input::GetKeyDown(engine::KeyCode::Space); }
bool SlowMotion::Released() const { return engine::Input::GetKeyUp(engine::KeyCode::Space); }

void SlowMotion::ApplyWaitingStart() {
    if (m_StartWaiting && !Paused()) {
        m_StartWaiting = false;
        StartSlowMotion();
    }
}

void SlowMotion::StartSlowMotion() {
    if (Paused()) {
        m_StartWaiting = true;
        return;
    }
    engine::Time::SetTimeScale(slowMotionTimescale);
    // Scaling from the starting step keeps physics steps per real second constant and repeated
    // starts from compounding: 0.02 at scale 0.5 gives 0.01 each time.
    engine::Time::SetFixedDeltaTime(startFixedDeltaTime * slowMotionTimescale);
}

void SlowMotion::StopSlowMotion() {
    // Drops a start still waiting, so it cannot take effect after the stop.
    m_StartWaiting = false;
    engine::Time::SetFixedDeltaTime(startFixedDeltaTime);
    // The pause menu's resume writes the time scale back.
    if (!Paused()) engine::Time::SetTimeScale(startTimescale);
}

TARROW_REFLECT(SlowMotion, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(slowMotionTimescale);
    c.op("StartSlowMotion", &SlowMotion::StartSlowMotion);
    c.op("StopSlowMotion", &SlowMotion::StopSlowMotion);
});
