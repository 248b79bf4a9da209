// Organic modelling: a distance-field shape made into a finished mesh for the writer — meshed, decimated to a
// triangle budget, with smoothed normals, uv by projection, vertex colours and skin weights from its bones.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "ModelWriter.h"
#include "Sdf.h"
#include "TriangleMesh.h"

namespace modelgen {

// A bone as skinning sees it: the segment from its joint to its child's, with the flesh's rough radius there
// (distances count from the flesh, so a thick torso does not lose its sides to a thin arm beside it).
struct BoneSegment {
    int joint = 0;  // index into ModelSpec::bones
    Vector3 head, tail;
    float radius = 0;
};

using ColorFunction = std::function<std::array<float, 4>(Vector3 position, Vector3 normal)>;

struct OrganicOptions {
    float cellSize = 0.012f;  // the grid the field is sampled on: the finest detail it keeps
    std::size_t triangleBudget = 2000;
    int material = 0;
    // uv: around the axis through the centre (u once round, v along the axis, uvScale per metre).
    Vector3 uvCenter;
    Vector3 uvAxis{0, 1, 0};
    float uvScale = 1;
    ColorFunction color;  // empty: no vertex colours
    std::vector<BoneSegment> bones;  // empty: not skinned
    float blend = 0.05f;  // how far past the nearest bone others still pull, in metres
};

struct OrganicMesh {
    MeshData mesh;         // what the writer takes (uv seams split)
    TriangleMesh surface;  // the decimated surface before the seams were split: closed for a closed shape
};

OrganicMesh MakeOrganic(const sdf::Shape& shape, const OrganicOptions& options);

struct VertexWeights {
    std::array<std::uint8_t, 4> joints{};
    std::array<float, 4> weights{};  // at most four, largest first, summing to 1
};
// The nearest bone pulls fully; others within `blend` of it pull less the farther they are, smoothly.
VertexWeights WeighVertex(Vector3 position, const std::vector<BoneSegment>& bones, float blend);

}  // namespace modelgen
