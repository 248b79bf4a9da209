// A wavy sheet of quads for the decal and bullet tests and benchmarks: `columns` x `rows` quads (two triangles
// each) in the xy plane, facing +z, with smooth normals, tangents and uv over the whole sheet.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "engine/geometry/Mesh.h"

namespace testing_support {

inline std::shared_ptr<engine::Mesh> WavySheet(int columns, int rows, float width) {
    auto mesh = std::make_shared<engine::Mesh>("Wavy sheet");
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x) {
            const float u = width * (static_cast<float>(x) / columns - 0.5f);
            const float v = width * (static_cast<float>(y) / rows - 0.5f);
            mesh->vertices.push_back({u, v, 0.05f * std::sin(3.0f * u) * std::cos(2.0f * v)});
            mesh->uv.push_back({static_cast<float>(x) / columns, static_cast<float>(y) / rows});
        }
    std::vector<int> indices;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const int a = y * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
            indices.insert(indices.end(), {a, b, c, b, d, c});
        }
    mesh->SetTriangles(std::move(indices));
    mesh->RecalculateNormals();
    mesh->RecalculateTangents();
    mesh->RecalculateBounds();
    return mesh;
}

// The wall the mark and shot benchmarks hit: 100 x 100 quads (20,000 triangles), kBenchWallSize wide.
constexpr float kBenchWallSize = 10.0f;
inline std::shared_ptr<engine::Mesh> BenchWall() { return WavySheet(100, 100, kBenchWallSize); }

}  // namespace testing_support
