/*
 * Keeps one index list per submesh and derives the flat triangle list, bounds, normals and
 * tangents from them and the vertex arrays. Every change to the submesh lists ends in
 * RebuildTriangleList, which also refreshes the bounds and marks the mesh modified. Changing
 * vertices alone triggers nothing, so set them before the triangles or call RecalculateBounds
 * afterwards. Tangents are built from normals, so those must be up to date first.
 */
#include "engine/geometry/Mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
Vector3 UnitOrZero(Vector3 v) {
    float length = v.magnitude();
    // Dividing by a length near zero would give huge or invalid numbers.
    return length > 1e-5f ? v / length : Vector3::zero();
}
Vector3 MinOf(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vector3 MaxOf(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
}  // namespace

void Mesh::SetTriangles(std::vector<int> triangles) {
    m_SubMeshes.assign(1, std::move(triangles));
    RebuildTriangleList();
}

void Mesh::SetTriangles(std::vector<int> triangles, int submesh) {
    if (submesh < 0) return;
    // Growing leaves empty submeshes in between: setting index 3 on a mesh with one submesh makes
    // 1 and 2 empty.
    if (submesh >= subMeshCount()) m_SubMeshes.resize(static_cast<size_t>(submesh) + 1);
    m_SubMeshes[static_cast<size_t>(submesh)] = std::move(triangles);
    RebuildTriangleList();
}

std::vector<int> Mesh::GetTriangles(int submesh) const {
    if (submesh < 0 || submesh >= subMeshCount()) return {};
    return m_SubMeshes[static_cast<size_t>(submesh)];
}

void Mesh::SetSubMeshCount(int count) {
    // Shrinking drops the last submeshes with their triangles; a negative count acts as 0.
    m_SubMeshes.resize(static_cast<size_t>(std::max(count, 0)));
    RebuildTriangleList();
}

// With submeshes of 6 and 3 indices, triangle 1 starts at index 3, below 6, so it is in 0;
// triangle 2 starts at 6, below 9, so in 1; triangle 3 gives -1.
int Mesh::SubMeshOfTriangle(int triangleIndex) const {
    if (triangleIndex < 0) return -1;
    size_t first = static_cast<size_t>(triangleIndex) * 3;
    size_t start = 0;
    for (size_t i = 0; i < m_SubMeshes.size(); ++i) {
        start += m_SubMeshes[i].size();
        if (first < start) return static_cast<int>(i);
    }
    return -1;
}

void Mesh::RebuildTriangleList() {
    m_Triangles.clear();
    for (const auto& sub : m_SubMeshes) m_Triangles.insert(m_Triangles.end(), sub.begin(), sub.end());
    RecalculateBounds();
    MarkModified();
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        m_Bounds = Bounds();
        return;
    }
    // Starting from a real vertex keeps the origin out of the box.
    Vector3 lo = vertices.front(), hi = vertices.front();
    for (const Vector3& v : vertices) {
        lo = MinOf(lo, v);
        hi = MaxOf(hi, v);
    }
    m_Bounds.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3::zero());
    const size_t count = vertices.size();
    for (size_t i = 0; i + 2 < m_Triangles.size(); i += 3) {
        size_t a = static_cast<size_t>(m_Triangles[i]), b = static_cast<size_t>(m_Triangles[i + 1]),
               c = static_cast<size_t>(m_Triangles[i + 2]);
        // A negative index became a huge size_t, so this test catches it too.
        if (a >= count || b >= count || c >= count) continue;
        // Unnormalised cross product: larger triangles weigh more.
        Vector3 face = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (Vector3& n : normals) n = UnitOrZero(n);
}

void Mesh::RecalculateTangents() {
    const size_t count = vertices.size();
    if (normals.size() != count || uv.size() != count) return;
    std::vector<Vector3> tan(count), bitan(count);
    for (size_t i = 0; i + 2 < m_Triangles.size(); i += 3) {
        size_t a = static_cast<size_t>(m_Triangles[i]), b = static_cast<size_t>(m_Triangles[i + 1]),
               c = static_cast<size_t>(m_Triangles[i + 2]);
        if (a >= count || b >= count || c >= count) continue;
        Vector3 e1 = vertices[b] - vertices[a], e2 = vertices[c] - vertices[a];
        Vector2 d1 = uv[b] - uv[a], d2 = uv[c] - uv[a];
        float det = d1.x * d2.y - d2.x * d1.y;
        // Triangles with almost no uv area give no direction, and 1 / det would explode.
        if (std::fabs(det) < 1e-12f) continue;
        float r = 1.0f / det;
        Vector3 t = (e1 * d2.y - e2 * d1.y) * r;
        Vector3 s = (e2 * d1.x - e1 * d2.x) * r;
        for (size_t v : {a, b, c}) {
            tan[v] += t;
            bitan[v] += s;
        }
    }
    tangents.assign(count, Vector4());
    for (size_t v = 0; v < count; ++v) {
        Vector3 n = normals[v];
        // Gram-Schmidt against the normal; any perpendicular axis when uv gave nothing.
        Vector3 t = UnitOrZero(tan[v] - n * Vector3::Dot(n, tan[v]));
        if (t == Vector3::zero()) {
            // An axis nearly parallel to the normal would give a cross product near zero.
            Vector3 axis = std::fabs(n.x) < 0.9f ? Vector3::right() : Vector3::up();
            t = UnitOrZero(Vector3::Cross(axis, n));
        }
        // Mirrored uv gives -1; without uv directions the dot product is 0 and w is 1.
        float w = Vector3::Dot(Vector3::Cross(n, t), bitan[v]) < 0.0f ? -1.0f : 1.0f;
        tangents[v] = Vector4(t, w);
    }
}

void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    tangents.clear();
    uv.clear();
    uv2.clear();
    colors.clear();
    boneWeights.clear();
    bindposes.clear();
    m_SubMeshes.clear();
    // Comes last, so the bounds are reset from the emptied vertices.
    RebuildTriangleList();
}

}  // namespace engine
