// A renderer whose mesh is bent by a skeleton: the mesh and the bone transforms that move its vertices.
// Skinning runs on the GPU: vertex = sum of weight × bone.localToWorld × bindpose[bone] × rest position.
#pragma once

#include <vector>

#include "engine/anim/BakedAnimation.h"
#include "engine/core/Transform.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

// Its bones and its mesh's bind poses are what a BakedAnimation bakes.
class SkinnedMeshRenderer : public Renderer, public SkinnedBones {
public:
    Ref<Mesh> sharedMesh;
    std::vector<Ref<Transform>> bones;
    Ref<Transform> rootBone;

    SkinnedMeshRenderer() { m_Kind = Kind::SkinnedMesh; }

    const std::vector<Ref<Transform>>& skinBones() const override { return bones; }
    const std::vector<Matrix4x4>& skinBindposes() const override;
};

}  // namespace engine
