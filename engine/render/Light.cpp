/*
 * Adds an enabled light to its world's RenderScene, takes it out when disabled, and registers its
 * fields for reflection.
 */
#include "engine/render/Light.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/render/RenderScene.h"

namespace engine {

void Light::OnEnable() { gameObject().world().GetSubsystem<RenderScene>().Add(*this); }
void Light::OnDisable() {
    // The scene is looked up as one that may be missing; then there is nothing to remove.
    if (auto* scene = gameObject().world().FindSubsystem<RenderScene>()) scene->Remove(*this);
}

}  // namespace engine

TARROW_REFLECT(engine::Light, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(type);
    TARROW_FIELD(color);
    TARROW_FIELD(intensity);
    TARROW_FIELD(range);
    TARROW_FIELD(spotAngle);
    TARROW_FIELD(cullingMask);
    TARROW_FIELD(shadows);
    TARROW_FIELD(shadowStrength);
});
