// A mesh asset file that names one of the built-in shapes, so scenes can give a MeshFilter a cube or a sphere:
// {"type": "PrimitiveMesh", "fields": {"shape": "Cube"}}. The shape is built when the file has been read.
#pragma once

#include "engine/core/EnumNames.h"
#include "engine/geometry/Mesh.h"
#include "engine/geometry/PrimitiveMeshes.h"

namespace engine {

class PrimitiveMesh : public Mesh {
public:
    PrimitiveType shape = PrimitiveType::Cube;
};

}  // namespace engine

TARROW_ENUM(engine::PrimitiveType, {{"Sphere", engine::PrimitiveType::Sphere},
                                    {"Capsule", engine::PrimitiveType::Capsule},
                                    {"Cylinder", engine::PrimitiveType::Cylinder},
                                    {"Cube", engine::PrimitiveType::Cube},
                                    {"Plane", engine::PrimitiveType::Plane},
                                    {"Quad", engine::PrimitiveType::Quad}});
