// The built-in shapes as meshes with normals, uvs and tangents: unit cube, 10×10 plane facing up,
// unit quad facing -z, sphere of radius 0.5, capsule and cylinder of height 2 and radius 0.5 (y axis).
#pragma once

#include <memory>

#include "engine/geometry/Mesh.h"

namespace engine {

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

// Replaces the mesh's data with the primitive's; the name becomes the primitive's name.
void FillPrimitiveMesh(Mesh& mesh, PrimitiveType type);
std::unique_ptr<Mesh> CreatePrimitiveMesh(PrimitiveType type);

}  // namespace engine
