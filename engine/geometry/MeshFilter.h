// Hands a mesh to the renderer on the same object (and to whoever reads the object's shape).
#pragma once

#include "engine/core/Component.h"
#include "engine/geometry/Mesh.h"

namespace engine {

class MeshFilter : public Component {
public:
    Ref<Mesh> sharedMesh;
};

}  // namespace engine
