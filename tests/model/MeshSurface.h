// A mesh's triangles as the organic modelling tools' surface, so that tests can ask them about it (open edges).
#pragma once

#include <cstdint>

#include "engine/geometry/Mesh.h"
#include "modelgen/TriangleMesh.h"

namespace model_test {

inline modelgen::TriangleMesh SurfaceOf(const engine::Mesh& mesh) {
    modelgen::TriangleMesh surface;
    surface.positions = mesh.vertices;
    for (int index : mesh.triangles()) surface.indices.push_back(static_cast<std::uint32_t>(index));
    return surface;
}

}  // namespace model_test
