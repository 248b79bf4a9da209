// A bounding-volume tree over a mesh's triangles, so a mark looks only at the triangles near its box instead of
// every triangle of the mesh. Built once per mesh version and kept until the mesh changes or goes.
#pragma once

#include <vector>

#include "engine/core/Services.h"
#include "engine/geometry/Mesh.h"
#include "engine/math/Vector.h"

class MeshTriangleTree {
public:
    explicit MeshTriangleTree(const engine::Mesh& mesh);

    // The tree of the mesh as it is now: built on first use and again after the mesh's version changes, and
    // kept by the current world, or by `world`. Main thread only.
    static const MeshTriangleTree& Of(const engine::Mesh& mesh);
    static const MeshTriangleTree& Of(const engine::Mesh& mesh, engine::Services& world);

    // Appends, in ascending order, every triangle (index into triangles() / 3) whose bounds touch the box
    // from `lower` to `upper`; `found` is cleared first.
    void Query(const engine::Vector3& lower, const engine::Vector3& upper, std::vector<int>& found) const;

    unsigned builtVersion() const { return m_Version; }
    std::size_t nodeCount() const { return m_Nodes.size(); }

private:
    struct Node {
        engine::Vector3 lower, upper;
        int first = 0;  // leaf: first entry in m_Order; inner: index of the left child
        int count = 0;  // leaf: number of triangles (> 0); inner: minus the index of the right child
    };
    int Build(int first, int count, const std::vector<engine::Vector3>& centres, int depth);

    std::vector<Node> m_Nodes;
    std::vector<int> m_Order;  // triangle indices, grouped by leaf
    std::vector<engine::Vector3> m_TriangleLower, m_TriangleUpper;
    unsigned m_Version = 0;
};
