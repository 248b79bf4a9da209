/*
 * Sorts a mesh's triangles into a tree of axis-aligned boxes and finds those near a given box. The
 * constructor computes bounds and a centre for each triangle, then Build reorders m_Order so that
 * each leaf owns one contiguous run of it. Query walks down from node 0 comparing boxes only, so
 * it yields candidates, not exact intersections. Of keeps one tree per mesh in the world's state;
 * the reference it returns lasts only until that tree is rebuilt or dropped by a later call.
 */
#include "game/core/decal/MeshTriangleTree.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "engine/core/Core.h"
#include "engine/core/World.h"

using engine::Vector3;

namespace {

// Ranges up to this size are not split further: 4 triangles stay one leaf, 5 become leaves of 2
// and 3.
constexpr int kLeafSize = 4;

// The tree is null only between the entry's creation by the map lookup and the first build; the
// Ref tells whether the mesh still exists.
struct CachedTree {
    engine::Ref<engine::Mesh> mesh;
    std::unique_ptr<MeshTriangleTree> tree;
};

// The current world's trees, by mesh instance id; ids never repeat, so a destroyed mesh's entry is only
// dropped, never confused. Kept with the world (its meshes are its assets), gone with it.
struct TriangleTreeCache {
    std::unordered_map<int, CachedTree> trees;
};

// The comparisons are inclusive, so boxes that merely touch overlap and a flat triangle, whose box
// has no thickness, can still be found.
bool Overlaps(const Vector3& lowerA, const Vector3& upperA, const Vector3& lowerB, const Vector3& upperB) {
    return lowerA.x <= upperB.x && upperA.x >= lowerB.x && lowerA.y <= upperB.y && upperA.y >= lowerB.y &&
           lowerA.z <= upperB.z && upperA.z >= lowerB.z;
}

}  // namespace

// Indices left over after the last full triple are ignored: 7 indices give 2 triangles.
MeshTriangleTree::MeshTriangleTree(const engine::Mesh& mesh) : m_Version(mesh.version()) {
    const std::vector<int>& triangles = mesh.triangles();
    const std::vector<Vector3>& vertices = mesh.vertices;
    const int count = static_cast<int>(triangles.size() / 3);
    m_TriangleLower.resize(static_cast<std::size_t>(count));
    m_TriangleUpper.resize(static_cast<std::size_t>(count));
    std::vector<Vector3> centres(static_cast<std::size_t>(count));
    m_Order.resize(static_cast<std::size_t>(count));
    for (int t = 0; t < count; ++t) {
        Vector3 lower{0, 0, 0}, upper{0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const int index = triangles[static_cast<std::size_t>(3 * t + k)];
            // An index outside the vertex list is read as the origin, which keeps the triangle
            // numbering in step with the index list.
            const Vector3 p = index >= 0 && static_cast<std::size_t>(index) < vertices.size()
                                  ? vertices[static_cast<std::size_t>(index)]
                                  : Vector3{};
            // The first corner seeds the box; starting from the zero vectors would stretch each
            // box to the origin.
            lower = k == 0 ? p : Vector3::Min(lower, p);
            upper = k == 0 ? p : Vector3::Max(upper, p);
        }
        m_TriangleLower[static_cast<std::size_t>(t)] = lower;
        m_TriangleUpper[static_cast<std::size_t>(t)] = upper;
        centres[static_cast<std::size_t>(t)] = (lower + upper) * 0.5f;
        m_Order[static_cast<std::size_t>(t)] = t;
    }
    // A starting estimate, not a limit: 10 triangles reserve 6 nodes, but splitting into 5 and 5,
    // then 2 and 3 twice, makes 7.
    m_Nodes.reserve(static_cast<std::size_t>(2 * (count / kLeafSize + 1)));
    if (count > 0) Build(0, count, centres, 0);
}

// Handles the run of m_Order from `first` and returns its node's index. The run must not be empty,
// because its first entry seeds the bounds. A node is appended before its children, so the root is
// node 0 and a right child's index is above 0.
int MeshTriangleTree::Build(int first, int count, const std::vector<Vector3>& centres, int depth) {
    // Kept as an index because the recursive calls append to m_Nodes, and a reallocation would
    // leave a reference to the node dangling.
    const int index = static_cast<int>(m_Nodes.size());
    m_Nodes.push_back({});
    Vector3 lower = m_TriangleLower[static_cast<std::size_t>(m_Order[static_cast<std::size_t>(first)])];
    Vector3 upper = m_TriangleUpper[static_cast<std::size_t>(m_Order[static_cast<std::size_t>(first)])];
    Vector3 centreLower = centres[static_cast<std::size_t>(m_Order[static_cast<std::size_t>(first)])];
    Vector3 centreUpper = centreLower;
    for (int i = first; i < first + count; ++i) {
        const auto t = static_cast<std::size_t>(m_Order[static_cast<std::size_t>(i)]);
        lower = Vector3::Min(lower, m_TriangleLower[t]);
        upper = Vector3::Max(upper, m_TriangleUpper[t]);
        centreLower = Vector3::Min(centreLower, centres[t]);
        centreUpper = Vector3::Max(centreUpper, centres[t]);
    }
    m_Nodes[static_cast<std::size_t>(index)].lower = lower;
    m_Nodes[static_cast<std::size_t>(index)].upper = upper;
    const Vector3 spread = centreUpper - centreLower;
    // Deep enough for any mesh that fits in memory; a stack of identical centres stops splitting too.
    if (count <= kLeafSize || depth >= 48 || (spread.x <= 0 && spread.y <= 0 && spread.z <= 0)) {
        m_Nodes[static_cast<std::size_t>(index)].first = first;
        m_Nodes[static_cast<std::size_t>(index)].count = count;
        return index;
    }
    // Split at the median along the widest spread of centres.
    const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : (spread.y >= spread.z ? 1 : 2);
    // Halving by count rather than by position leaves neither side empty, even when many centres
    // share a coordinate: 9 triangles go 4 left, 5 right.
    const int half = count / 2;
    auto begin = m_Order.begin() + first;
    std::nth_element(begin, begin + half, begin + count, [&](int a, int b) {
        return centres[static_cast<std::size_t>(a)][axis] < centres[static_cast<std::size_t>(b)][axis];
    });
    const int leftIndex = Build(first, half, centres, depth + 1);
    const int rightIndex = Build(first + half, count - half, centres, depth + 1);
    m_Nodes[static_cast<std::size_t>(index)].first = leftIndex;
    // The sign marks the node as inner. It works because a right child's index is at least 2, so
    // the stored count is below zero and cannot pass for a leaf's.
    m_Nodes[static_cast<std::size_t>(index)].count = -rightIndex;
    return index;
}

void MeshTriangleTree::Query(const Vector3& lower, const Vector3& upper, std::vector<int>& found) const {
    found.clear();
    if (m_Nodes.empty()) return;
    // Each inner node takes one entry off and puts two on, a net gain of one per level. With
    // splitting stopped at depth 48, at most 49 entries are waiting at once; raising that depth
    // limit means checking this size too.
    int stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = m_Nodes[static_cast<std::size_t>(stack[--top])];
        if (!Overlaps(node.lower, node.upper, lower, upper)) continue;
        if (node.count > 0) {
            for (int i = node.first; i < node.first + node.count; ++i) {
                const int t = m_Order[static_cast<std::size_t>(i)];
                if (Overlaps(m_TriangleLower[static_cast<std::size_t>(t)], m_TriangleUpper[static_cast<std::size_t>(t)],
                             lower, upper))
                    found.push_back(t);
            }
        } else {
            stack[top++] = -node.count;
            stack[top++] = node.first;
        }
    }
    // Leaves hold triangles in split order, so the hits must be sorted to come out in the mesh's
    // own order.
    std::sort(found.begin(), found.end());
}

const MeshTriangleTree& MeshTriangleTree::Of(const engine::Mesh& mesh) {
    return Of(mesh, engine::World::Current().services());
}

const MeshTriangleTree& MeshTriangleTree::Of(const engine::Mesh& mesh, engine::Services& world) {
    auto& cache = world.State<TriangleTreeCache>().trees;
    CachedTree& entry = cache[mesh.GetInstanceID()];
    // A tree is reused only if it was built from this very object at its present version.
    if (!entry.tree || entry.tree->builtVersion() != mesh.version() || entry.mesh.get() != &mesh) {
        // Only a mesh new to the cache triggers the sweep; a rebuild skips it. The entry just
        // inserted has no tree yet, and the sweep's test for one keeps it from being erased.
        if (!entry.tree) {
            // Drops the trees of meshes that are gone before adding a new one.
            for (auto it = cache.begin(); it != cache.end();)
                it = it->second.tree && !it->second.mesh ? cache.erase(it) : std::next(it);
        }
        CachedTree& fresh = cache[mesh.GetInstanceID()];
        // The Ref needs a non-const pointer; the mesh is not modified here.
        fresh.mesh = const_cast<engine::Mesh*>(&mesh);
        fresh.tree = std::make_unique<MeshTriangleTree>(mesh);
        return *fresh.tree;
    }
    return *entry.tree;
}
