/*
 * Registers the skinned renderer with reflection as a Renderer, exposing its fields.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/Reflection.h"

TARROW_REFLECT(engine::SkinnedMeshRenderer, engine::Renderer, [](auto& c) {
    TARROW_FIELD(sharedMesh);
    TARROW_FIELD(bones);
    TARROW_FIELD(rootBone);
});
