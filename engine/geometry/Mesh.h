// Mesh data: vertex channels and per-submesh triangle lists, the shape that colliders, decals and
// (later) renderers read. Data only; nothing here draws.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector.h"

namespace engine {

// Up to four bones move a vertex; weights sum to 1 (unused slots have weight 0).
struct BoneWeight {
    int boneIndex[4] = {0, 0, 0, 0};
    float weight[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// An engine asset (it has an instance id); name it through Object::name.
class Mesh : public Object {
public:
    // Per-vertex channels; every non-empty channel has one entry per vertex.
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector4> tangents;  // w is the bitangent sign
    std::vector<Vector2> uv;
    std::vector<Vector2> uv2;
    std::vector<Color> colors;
    // Skinning: per-vertex bone influences (indices into a SkinnedMeshRenderer's bones), and per bone the
    // inverse of its bind pose: the matrix from the mesh's space to the bone's space at rest.
    std::vector<BoneWeight> boneWeights;
    std::vector<Matrix4x4> bindposes;
    // A mesh whose data was dropped after upload; readers that need the data must check it.
    bool isReadable = true;

    Mesh() = default;
    explicit Mesh(std::string meshName) { name = std::move(meshName); }

    // Every submesh's triangles, in submesh order (three indices per triangle).
    const std::vector<int>& triangles() const { return m_Triangles; }
    // Replaces all index data with one submesh.
    void SetTriangles(std::vector<int> triangles);
    // Replaces one submesh's triangles; the submesh count grows to include it.
    void SetTriangles(std::vector<int> triangles, int submesh);
    // Empty for a submesh that does not exist.
    std::vector<int> GetTriangles(int submesh) const;
    int subMeshCount() const { return static_cast<int>(m_SubMeshes.size()); }
    void SetSubMeshCount(int count);
    // Submesh holding the triangle with this index into triangles() / 3, or -1.
    int SubMeshOfTriangle(int triangleIndex) const;
    const Bounds& bounds() const { return m_Bounds; }

    void RecalculateBounds();
    // Smooth normals: each vertex gets the area-weighted sum of its triangles' face normals.
    void RecalculateNormals();
    // Tangents along the uv u direction; needs normals and uv.
    void RecalculateTangents();
    void Clear();
    // Bumped whenever vertices or triangles are replaced through the methods above; colliders
    // built from this mesh compare it to know when to rebuild.
    unsigned version() const { return m_Version; }
    void MarkModified() { ++m_Version; }

private:
    void RebuildTriangleList();

    std::vector<std::vector<int>> m_SubMeshes;
    std::vector<int> m_Triangles;
    Bounds m_Bounds;
    unsigned m_Version = 0;
};

}  // namespace engine
