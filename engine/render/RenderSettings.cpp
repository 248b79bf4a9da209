/*
 * Enters a settings component into its world's render scene while it is enabled and finds the one
 * in force, the first in the scene's list; the field list at the end gives its members to
 * reflection.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/render/RenderScene.h"

namespace engine {

// Returns null when there is no current world, no render scene or no enabled settings.
RenderSettings* RenderSettings::Current() {
    World* world = World::CurrentOrNull();
    if (!world) return nullptr;
    auto* scene = world->FindSubsystem<RenderScene>();
    return scene ? scene->settings() : nullptr;
}

void RenderSettings::OnEnable() { gameObject().world().GetSubsystem<RenderScene>().Add(*this); }
void RenderSettings::OnDisable() {
    // Looks the scene up without insisting on it, so disabling does nothing when the world has
    // none.
    if (auto* scene = gameObject().world().FindSubsystem<RenderScene>()) scene->Remove(*this);
}

}  // namespace engine

TARROW_REFLECT(engine::RenderSettings, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(fog);
    TARROW_FIELD(fogMode);
    TARROW_FIELD(fogColor);
    TARROW_FIELD(fogDensity);
    TARROW_FIELD(fogStartDistance);
    TARROW_FIELD(fogEndDistance);
    TARROW_FIELD(ambientLight);
    TARROW_FIELD(ambientIntensity);
    TARROW_FIELD(skyTopColor);
    TARROW_FIELD(skyHorizonColor);
    TARROW_FIELD(skyBottomColor);
});
