// Shared by the decal tests and benchmark-like checks: meshes to project onto and a mark object to project with.
#pragma once

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/geometry/MeshFilter.h"
#include "support/WavySheet.h"

namespace decaltest {

// A mesh of separate triangles, each with its own normal and a tangent along its first edge.
inline std::shared_ptr<engine::Mesh> TriangleSoup(const std::string& name, const std::vector<engine::Vector3>& corners) {
    auto mesh = std::make_shared<engine::Mesh>(name);
    mesh->vertices = corners;
    std::vector<int> indices(corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) indices[i] = static_cast<int>(i);
    for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
        const engine::Vector3 normal =
            engine::Vector3::Cross(corners[i + 1] - corners[i], corners[i + 2] - corners[i]).normalized();
        const engine::Vector3 edge = (corners[i + 1] - corners[i]).normalized();
        for (int k = 0; k < 3; ++k) {
            mesh->normals.push_back(normal);
            mesh->tangents.push_back({edge.x, edge.y, edge.z, 1.0f});
        }
    }
    mesh->SetTriangles(std::move(indices));
    mesh->RecalculateBounds();
    return mesh;
}

// `count` random triangles of up to `size` across inside the cube of half-side `extent`, facing anywhere.
inline std::shared_ptr<engine::Mesh> RandomSoup(unsigned seed, int count, float extent, float size) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> place(-extent, extent), offset(-size, size);
    std::vector<engine::Vector3> corners;
    corners.reserve(static_cast<std::size_t>(count) * 3);
    for (int t = 0; t < count; ++t) {
        const engine::Vector3 centre{place(random), place(random), place(random)};
        for (int k = 0; k < 3; ++k) corners.push_back(centre + engine::Vector3{offset(random), offset(random), offset(random)});
    }
    return TriangleSoup("Random soup", corners);
}

using testing_support::WavySheet;

inline bool SameBits(const void* a, const void* b, std::size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

template <class T>
bool SameArray(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || SameBits(a.data(), b.data(), a.size() * sizeof(T)));
}

}  // namespace decaltest
