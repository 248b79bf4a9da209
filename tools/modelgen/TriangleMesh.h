// A plain indexed triangle mesh as the organic tools pass it along (positions and triangles only), and the
// checks that a meshed solid is closed: every edge shared by two triangles that run it in opposite directions.
#pragma once

#include <cstdint>
#include <vector>

#include "Sdf.h"

namespace modelgen {

struct TriangleMesh {
    std::vector<engine::Vector3> positions;
    std::vector<std::uint32_t> indices;  // three per triangle, clockwise seen from outside (our left-handed frame)

    std::size_t triangleCount() const { return indices.size() / 3; }
};

// Edges not shared by exactly two triangles running them in opposite directions: 0 for a closed, consistently
// wound surface. Vertices at the same place count as one (`weldDistance`), so split seams do not count.
std::size_t OpenEdges(const TriangleMesh& mesh, float weldDistance = 0);
// The volume a closed mesh encloses (positive when wound outward).
double EnclosedVolume(const TriangleMesh& mesh);
sdf::Box BoundsOf(const TriangleMesh& mesh);
// Triangles of (about) zero area.
std::size_t DegenerateTriangles(const TriangleMesh& mesh, float minimumArea);

}  // namespace modelgen
