/*
 * Each enabling starts a routine that waits and then deactivates the object; the next enabling
 * starts a fresh one.
 */
#include "game/scripting/disableTime.h"

#include "engine/core/Reflection.h"

void disableTime::OnEnable() { StartCoroutine(HideAfterLifeTime()); }

engine::Routine disableTime::HideAfterLifeTime() {
    co_await engine::WaitForSeconds(lifeTime);
    gameObject().SetActive(false);
}

TARROW_REFLECT(disableTime, engine::Behaviour, [](auto& c) { TARROW_FIELD(lifeTime); });
