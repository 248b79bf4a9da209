/*
 * The base class's Update reaches this override only while its button is held, so a press of W at
 * other times goes unseen there.
 */
#include "game/scripting/rotateToface2.h"

#include "engine/core/Reflection.h"

void rotateToface2::lookat() {
    if (engine::Input::GetKeyDown(engine::KeyCode::W)) stop = false;
    else if (stop) return;
    StartCoroutine(StopAfterTurnSeconds());
    TurnTowardTarget();
}

engine::Routine rotateToface2::StopAfterTurnSeconds() {
    co_await engine::WaitForSeconds(k_TurnSeconds);
    stop = true;
}

TARROW_REFLECT(rotateToface2, rotateToface, [](auto&) {});
