/*
 * Hides the spawner, then collects the enemies and hides them in a second pass, so the search is
 * finished before the first one is switched off.
 */
#include "game/scripting/disanleTag.h"

#include "engine/core/Reflection.h"
#include "game/core/SceneNames.h"
#include "game/scripting/SceneScriptSupport.h"

void disanleTag::Disable() {
    SceneScriptSupport::SetShown(spawn, false, *this, "spawn");
    // A repeated call keeps just the enemies it finds itself, not those from the call before.
    sceneObjectArray.clear();
    for (engine::GameObject* enemy : engine::GameObject::FindGameObjectsWithTag(Tarrow::Core::Tags::k_Enemy))
        sceneObjectArray.emplace_back(enemy);
    for (const auto& enemy : sceneObjectArray) enemy->SetActive(false);
}

TARROW_REFLECT(disanleTag, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(spawn);
    TARROW_FIELD(sceneObjectArray);
    c.op("Disable", &disanleTag::Disable);
});
