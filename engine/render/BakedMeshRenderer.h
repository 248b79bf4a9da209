// A renderer for crowds: draws a skinned mesh in the pose of a BakedMeshAnimator (on its object, else the nearest
// above it) without a skeleton. The GPU reads the pose from the baked animation's bone matrices at the copy's clip
// time, so copies sharing mesh and material draw in one instanced call however each is animated, and each is
// culled by the bounds its clip sweeps.
#pragma once

#include "engine/anim/BakedMeshAnimator.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

class BakedMeshRenderer : public Renderer {
public:
    Ref<Mesh> sharedMesh;  // a skinned mesh, its bone indices counting the baked animation's bones

    BakedMeshRenderer() { m_Kind = Kind::BakedMesh; }

    // The animator whose pose it draws, or null (the mesh then draws in its bind pose, with a warning).
    BakedMeshAnimator* animator() const;
    // What the copy stands in: the animator's object, whose transform the baked matrices are relative to (this
    // object's without an animator).
    const Transform& animatedRoot() const;

private:
    mutable Ref<BakedMeshAnimator> m_Animator;  // found on first use
    mutable bool m_Searched = false;
};

}  // namespace engine
