/*
 * Looks up the bind poses of a skinned renderer's mesh and registers its fields for reflection.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/Reflection.h"

namespace engine {

const std::vector<Matrix4x4>& SkinnedMeshRenderer::skinBindposes() const {
    // Static, so the reference returned without a mesh stays valid.
    static const std::vector<Matrix4x4> kNone;
    const Mesh* mesh = sharedMesh.get();
    return mesh ? mesh->bindposes : kNone;
}

}  // namespace engine

TARROW_REFLECT(engine::SkinnedMeshRenderer, engine::Renderer, [](auto& c) {
    TARROW_FIELD(sharedMesh);
    TARROW_FIELD(bones);
    TARROW_FIELD(rootBone);
});
