/*
 * Start launches a coroutine that waits, flips the list and then invokes the event, a single time
 * for each Start.
 */
#include "game/scripting/DisableEnableComponents_ByTime.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

void DisableEnableComponents_ByTime::Start() { StartCoroutine(FlipAfterLifeTime()); }

engine::Routine DisableEnableComponents_ByTime::FlipAfterLifeTime() {
    co_await engine::WaitForSeconds(lifeTime);
    SceneScriptSupport::FlipEnabled(componentsToDisable, *this, "componentsToDisable");
    // Comes after the flip, so listeners find the components already switched. Gaps in the list do
    // not hold the event back.
    myEvent.Invoke();
}

TARROW_REFLECT(DisableEnableComponents_ByTime, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(lifeTime);
    TARROW_FIELD(componentsToDisable);
    TARROW_FIELD(myEvent);
});
