/*
 * Start launches one coroutine that waits and then flips the list through SceneScriptSupport;
 * nothing repeats it, so the flip happens a single time.
 */
#include "game/scripting/DisEnabComp_loop.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

void DisEnabComp_loop::Start() { StartCoroutine(FlipAfterLifeTime()); }

engine::Routine DisEnabComp_loop::FlipAfterLifeTime() {
    co_await engine::WaitForSeconds(lifeTime);
    SceneScriptSupport::FlipEnabled(componentsToDisable, *this, "componentsToDisable");
}

TARROW_REFLECT(DisEnabComp_loop, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(lifeTime);
    TARROW_FIELD(componentsToDisable);
});
