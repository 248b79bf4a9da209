// One mesh to merge: which submesh of it, and the matrix that carries it into the common space.
#pragma once

#include <memory>

#include "engine/geometry/Mesh.h"
#include "engine/math/Matrix4x4.h"

struct MeshInstance {
    std::shared_ptr<engine::Mesh> mesh;
    int subMeshIndex = 0;
    engine::Matrix4x4 transform;
};
