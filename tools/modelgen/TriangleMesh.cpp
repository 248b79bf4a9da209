/*
 * Checks and measures a finished triangle mesh. Each function walks the index list in threes,
 * ignoring an incomplete last group, and reads positions through it without range checks, so
 * indices must be valid. Only the open-edge count merges vertices by place; the others use them as
 * stored.
 */
#include "TriangleMesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace modelgen {

using engine::Vector3;

namespace {

// One id per distinct place: vertices within `weld` of each other (on a grid of that size) share one.
std::vector<std::uint32_t> PlaceIds(const TriangleMesh& mesh, float weld) {
    std::vector<std::uint32_t> ids(mesh.positions.size());
    if (weld <= 0) {
        for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<std::uint32_t>(i);
        return ids;
    }
    std::map<std::tuple<long long, long long, long long>, std::uint32_t> places;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const Vector3& p = mesh.positions[i];
        auto key = std::make_tuple(std::llround(p.x / weld), std::llround(p.y / weld), std::llround(p.z / weld));
        // The map's size is read before the insertion, so new places get 0, 1, 2 and so on, and a
        // repeated place keeps its first id.
        auto [it, added] = places.emplace(key, static_cast<std::uint32_t>(places.size()));
        ids[i] = it->second;
    }
    return ids;
}

}  // namespace

std::size_t OpenEdges(const TriangleMesh& mesh, float weldDistance) {
    const std::vector<std::uint32_t> id = PlaceIds(mesh, weldDistance);
    // Each directed edge once; a closed surface has every edge once in each direction.
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            const std::uint32_t a = id[mesh.indices[t + static_cast<std::size_t>(e)]];
            const std::uint32_t b = id[mesh.indices[t + static_cast<std::size_t>((e + 1) % 3)]];
            // An edge whose ends weld to one place has no direction and is left out.
            if (a != b) ++directed[{a, b}];
        }
    std::size_t open = 0;
    for (const auto& [edge, count] : directed) {
        auto reverse = directed.find({edge.second, edge.first});
        const int back = reverse == directed.end() ? 0 : reverse->second;
        // Directed entries are counted: a border edge adds 1, while an edge run twice one way and
        // once the other adds 2.
        if (count != 1 || back != 1) ++open;
    }
    return open;
}

double EnclosedVolume(const TriangleMesh& mesh) {
    double volume = 0;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vector3& a = mesh.positions[mesh.indices[t]];
        const Vector3& b = mesh.positions[mesh.indices[t + 1]];
        const Vector3& c = mesh.positions[mesh.indices[t + 2]];
        // This is six times the signed volume of the tetrahedron from the origin to the triangle.
        // On a closed mesh the parts outside the solid cancel, so the origin may lie anywhere.
        volume += Vector3::Dot(a, Vector3::Cross(b, c));
    }
    return volume / 6.0;
}

sdf::Box BoundsOf(const TriangleMesh& mesh) {
    sdf::Box box;
    for (const Vector3& p : mesh.positions) box.Add(p);
    return box;
}

std::size_t DegenerateTriangles(const TriangleMesh& mesh, float minimumArea) {
    std::size_t count = 0;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vector3& a = mesh.positions[mesh.indices[t]];
        const Vector3& b = mesh.positions[mesh.indices[t + 1]];
        const Vector3& c = mesh.positions[mesh.indices[t + 2]];
        count += Vector3::Cross(b - a, c - a).magnitude() * 0.5f < minimumArea;
    }
    return count;
}

}  // namespace modelgen
