/*
 * Picks one list entry at random in Start and shows it; the others are not hidden here.
 */
#include "game/scripting/EnabRandomObjArray.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

void EnabRandomObjArray::Start() {
    if (obj.empty()) return;
    // The upper bound is left out of the draw: 3 entries give index 0, 1 or 2.
    const auto& chosen = obj[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(obj.size())))];
    SceneScriptSupport::SetShown(chosen, true, *this, "obj");
}

TARROW_REFLECT(EnabRandomObjArray, engine::Behaviour, [](auto& c) { TARROW_FIELD(obj); });
