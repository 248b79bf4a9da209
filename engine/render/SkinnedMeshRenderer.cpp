#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/Reflection.h"

TARROW_REFLECT(engine::SkinnedMeshRenderer, engine::Renderer, [](auto& c) {
    c.field("sharedMesh", &engine::SkinnedMeshRenderer::sharedMesh);
    c.field("bones", &engine::SkinnedMeshRenderer::bones);
    c.field("rootBone", &engine::SkinnedMeshRenderer::rootBone);
});
