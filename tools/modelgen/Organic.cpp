/*
 * Turns a distance field into a mesh ready for the writer, and works out skin weights for single
 * points. The field is polygonized and decimated, and that result is kept whole in the returned
 * surface. The mesh starts as a copy of it, then gains extra vertices where the texture wraps
 * round. Colours and weights come last, computed from the final vertex list, so every per-vertex
 * array that is filled has the same length. Normals are computed by one helper for both the dense
 * and the decimated mesh.
 */
#include "Organic.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Decimate.h"
#include "Polygonize.h"

namespace modelgen {

namespace {

constexpr float kPi = 3.14159265358979f;

float DistanceToSegment(Vector3 p, Vector3 a, Vector3 b) {
    const Vector3 ab = b - a;
    const float length2 = Vector3::Dot(ab, ab);
    // A segment of almost no length counts as the point a, which avoids dividing by zero; clamping
    // t makes points beyond an end measure to that end.
    const float t = length2 > 1e-12f ? std::clamp(Vector3::Dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
    return (p - (a + ab * t)).magnitude();
}

// Normals: the field's gradient where it is clear, else the faces' (area-weighted) average.
std::vector<Vector3> Normals(const sdf::Shape& shape, const TriangleMesh& mesh, float step) {
    std::vector<Vector3> faces(mesh.positions.size());
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        // Left unnormalized: the cross product's length is twice the triangle's area, so large
        // faces weigh more in the sums.
        const Vector3 n = Vector3::Cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
        faces[a] += n;
        faces[b] += n;
        faces[c] += n;
    }
    std::vector<Vector3> normals(mesh.positions.size());
    for (std::size_t v = 0; v < normals.size(); ++v) {
        const float length = faces[v].magnitude();
        // A vertex with no face area around it has no direction to average, so it takes straight
        // up.
        const Vector3 average = length > 1e-20f ? faces[v] / length : Vector3(0, 1, 0);
        // With a gradient of unit length, the 0.5 below keeps it only within 60 degrees of the
        // faces' average.
        const Vector3 gradient = sdf::Normal(shape, mesh.positions[v], step);
        // Where pieces meet at a crease the gradient flips between them; the faces know which side they face.
        normals[v] = Vector3::Dot(gradient, average) > 0.5f ? gradient : average;
    }
    return normals;
}

}  // namespace

// Weights depend on how much farther each bone is than the nearest, not on absolute distance.
// Without bones, the full weight goes to joint 0.
VertexWeights WeighVertex(Vector3 position, const std::vector<BoneSegment>& bones, float blend) {
    VertexWeights result;
    if (bones.empty()) {
        result.weights[0] = 1;
        return result;
    }
    std::vector<std::pair<float, int>> reach;  // (distance from the flesh, bone)
    reach.reserve(bones.size());
    for (std::size_t b = 0; b < bones.size(); ++b)
        reach.emplace_back(DistanceToSegment(position, bones[b].head, bones[b].tail) - bones[b].radius, static_cast<int>(b));
    float nearest = 1e30f;
    for (const auto& [distance, bone] : reach) nearest = std::min(nearest, distance);
    std::vector<std::pair<float, int>> pulls;  // (weight, bone)
    for (const auto& [distance, bone] : reach) {
        // With blend 0.05 and distances 0.01 and 0.035, s is 1 and 0.5, the smoothed pulls are 1
        // and 0.5, and the final weights 0.667 and 0.333.
        const float s = blend > 0 ? std::clamp(1.0f - (distance - nearest) / blend, 0.0f, 1.0f) : (distance == nearest ? 1.0f : 0.0f);
        const float w = s * s * (3 - 2 * s);
        if (w > 0) pulls.emplace_back(w, bone);
    }
    // Equal pulls are ordered by bone index, so the result does not depend on how the sort treats
    // ties.
    std::sort(pulls.begin(), pulls.end(), [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
    if (pulls.size() > 4) pulls.resize(4);
    // Summed after the cut to four, so that the kept weights add up to 1. The nearest bone pulls
    // with 1, so the sum is not zero.
    float sum = 0;
    for (const auto& pull : pulls) sum += pull.first;
    for (std::size_t i = 0; i < pulls.size(); ++i) {
        // The pull holds a position in the bones list; the vertex needs that bone's joint, which
        // must fit in 8 bits.
        result.joints[i] = static_cast<std::uint8_t>(bones[static_cast<std::size_t>(pulls[i].second)].joint);
        result.weights[i] = pulls[i].first / sum;
    }
    return result;
}

OrganicMesh MakeOrganic(const sdf::Shape& shape, const OrganicOptions& options) {
    OrganicMesh result;
    const TriangleMesh dense = Polygonize(shape, options.cellSize);
    // Painted meshes keep their colours' edges through decimation: the colours of the dense mesh guide it.
    std::vector<Vector3> denseColors;
    if (options.color && dense.triangleCount() > options.triangleBudget) {
        const std::vector<Vector3> denseNormals = Normals(shape, dense, options.cellSize * 0.5f);
        denseColors.reserve(dense.positions.size());
        for (std::size_t v = 0; v < dense.positions.size(); ++v) {
            const auto c = options.color(dense.positions[v], denseNormals[v]);
            denseColors.emplace_back(c[0], c[1], c[2]);
        }
    }
    result.surface = Decimate(dense, options.triangleBudget, denseColors.empty() ? nullptr : &denseColors);
    const TriangleMesh& surface = result.surface;
    const std::vector<Vector3> normals = Normals(shape, surface, options.cellSize * 0.5f);

    // The projection's frame: the axis, and two directions across it.
    const Vector3 axis = options.uvAxis.normalized();
    // The helper must not be parallel to the axis, or the cross product would vanish; for a nearly
    // vertical axis z replaces y.
    const Vector3 helper = std::fabs(axis.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(0, 0, 1);
    const Vector3 across = Vector3::Cross(helper, axis).normalized();
    const Vector3 other = Vector3::Cross(axis, across);
    std::vector<std::array<float, 2>> uvs(surface.positions.size());
    for (std::size_t v = 0; v < uvs.size(); ++v) {
        const Vector3 d = surface.positions[v] - options.uvCenter;
        const float angle = std::atan2(Vector3::Dot(d, other), Vector3::Dot(d, across));
        // The angle runs from -pi to pi, so u runs from 0 to 1, with 0.5 in the direction of
        // across.
        uvs[v] = {angle / (2 * kPi) + 0.5f, Vector3::Dot(d, axis) * options.uvScale};
    }

    MeshData& mesh = result.mesh;
    mesh.material = options.material;
    mesh.positions = surface.positions;
    mesh.normals = normals;
    mesh.uvs = uvs;
    mesh.indices = surface.indices;
    // Triangles across the seam where u wraps from 1 to 0 take copies of their low corners with u + 1.
    std::map<std::uint32_t, std::uint32_t> wrapped;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        float low = 2, high = -1;
        for (std::size_t c = 0; c < 3; ++c) {
            low = std::min(low, uvs[mesh.indices[t + c]][0]);
            high = std::max(high, uvs[mesh.indices[t + c]][0]);
        }
        // Corners at u 0.95, 0.98 and 0.03 spread over 0.95, so the triangle crosses the seam and
        // its 0.03 corner becomes 1.03. Unsplit, it would squeeze nearly the whole texture in
        // backwards.
        if (high - low <= 0.5f) continue;
        for (std::size_t c = 0; c < 3; ++c) {
            const std::uint32_t v = mesh.indices[t + c];
            if (uvs[v][0] >= 0.5f) continue;
            // Seam triangles that share a corner share its one copy. Each index is read before it
            // is replaced, so v still refers to an original vertex and is valid in uvs.
            auto [it, added] = wrapped.emplace(v, static_cast<std::uint32_t>(mesh.positions.size()));
            if (added) {
                mesh.positions.push_back(surface.positions[v]);
                mesh.normals.push_back(normals[v]);
                mesh.uvs.push_back({uvs[v][0] + 1.0f, uvs[v][1]});
            }
            mesh.indices[t + c] = it->second;
        }
    }
    if (options.color)
        for (std::size_t v = 0; v < mesh.positions.size(); ++v) mesh.colors.push_back(options.color(mesh.positions[v], mesh.normals[v]));
    if (!options.bones.empty())
        for (const Vector3& p : mesh.positions) {
            const VertexWeights w = WeighVertex(p, options.bones, options.blend);
            mesh.joints.push_back(w.joints);
            mesh.weights.push_back(w.weights);
        }
    return result;
}

}  // namespace modelgen
