// A renderer for crowds: draws a skinned mesh in the pose of a BakedMeshAnimator (on its object, else the nearest
// above it) without a skeleton. The GPU reads the pose from the baked animation's bone matrices at the copy's clip
// time, so copies sharing mesh and material draw in one instanced call however each is animated, and each is
// culled by the bounds its clip sweeps. Without a mesh of its own it draws the whole model the animation was baked
// from: every skinned piece of it on the same skin merged into one mesh, a submesh per material.
#pragma once

#include "engine/anim/BakedMeshAnimator.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

class BakedMeshRenderer : public Renderer {
public:
    // A skinned mesh whose bone indices count the baked animation's bones; none: the baked model's pieces merged.
    Ref<Mesh> sharedMesh;

    BakedMeshRenderer() { m_Kind = Kind::BakedMesh; }

    // The animator whose pose it draws, or null (the mesh then draws in its bind pose, with a warning).
    BakedMeshAnimator* animator() const;
    // What the copy stands in: the animator's object, whose transform the baked matrices are relative to (this
    // object's without an animator).
    const Transform& animatedRoot() const;
    // What it draws: `sharedMesh`, else the baked model's merged pieces (made once per world and model; the
    // renderer then takes the pieces' materials when it has none of its own). Null when there is neither.
    Mesh* mesh();

private:
    mutable Ref<BakedMeshAnimator> m_Animator;  // found on first use
    mutable bool m_Searched = false;
    Ref<Mesh> m_ModelMesh;  // the merged pieces, once found
    bool m_WarnedNoMesh = false;
};

}  // namespace engine
