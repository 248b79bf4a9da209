/*
 * Joins several placed meshes into one in two passes. The first counts vertices, sums bounds
 * volumes and fetches each instance's triangle list; the second writes the transformed vertex
 * channels, packs the second texture channel and appends the lists with shifted indices. Both
 * passes skip null meshes in the same way, which keeps the fetched lists matched to their
 * instances. The source meshes are only read, and the result is a newly allocated mesh.
 */
#include "game/core/decal/MeshCombineUtility.h"

#include "game/core/decal/DecalMath.h"

using engine::Matrix4x4;
using engine::Mesh;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

namespace {

// Uses the mesh's own bounds, before the instance matrix, so scaling an instance does not change
// its share of the second channel.
float Volume(const Mesh& mesh) {
    const Vector3 size = mesh.bounds().size();
    return size.x * size.y * size.z;
}

}  // namespace

std::shared_ptr<Mesh> MeshCombineUtility::Combine(const std::vector<MeshInstance>& combines, bool generateStrips) {
    std::size_t vertexCount = 0;
    std::size_t instanceCount = 0;
    bool anyColors = false;
    float totalVolume = 0.0f;
    std::vector<std::vector<int>> lists;
    lists.reserve(combines.size());
    for (const MeshInstance& instance : combines) {
        if (!instance.mesh) continue;
        vertexCount += instance.mesh->vertices.size();
        ++instanceCount;
        anyColors = anyColors || !instance.mesh->colors.empty();
        totalVolume += Volume(*instance.mesh);
        lists.push_back(instance.mesh->GetTriangles(instance.subMeshIndex));
        // An empty list has no front() to join to, so one such list turns joining off for the
        // whole call. This must be settled before the second pass starts.
        if (lists.back().empty()) generateStrips = false;
    }

    auto combined = std::make_shared<Mesh>("Combined Mesh");
    combined->vertices.reserve(vertexCount);
    combined->normals.reserve(vertexCount);
    combined->tangents.reserve(vertexCount);
    combined->uv.reserve(vertexCount);
    combined->uv2.reserve(vertexCount);
    // Colours only when some instance has them: an all-zero colour channel would blacken whatever reads it.
    if (anyColors) combined->colors.reserve(vertexCount);

    std::vector<int> indices;
    float shareBefore = 0.0f;
    std::size_t listIndex = 0;
    int vertexOffset = 0;
    for (const MeshInstance& instance : combines) {
        if (!instance.mesh) continue;
        const Mesh& mesh = *instance.mesh;
        const Matrix4x4& matrix = instance.transform;
        // The inverse transpose keeps normals perpendicular to their surface under uneven scale:
        // with scale (2, 1, 1) a normal along (1, 1, 0) turns toward (0.5, 1, 0) and is then
        // brought back to unit length.
        const Matrix4x4 normalMatrix = matrix.inverse().transpose();
        const std::size_t count = mesh.vertices.size();
        // Channels shorter than the vertex list are padded, so the output arrays stay parallel to
        // the positions.
        for (std::size_t v = 0; v < count; ++v) {
            combined->vertices.push_back(matrix.MultiplyPoint3x4(mesh.vertices[v]));
            combined->normals.push_back(v < mesh.normals.size() ? decal_math::Unit(normalMatrix.MultiplyVector(mesh.normals[v]))
                                                                : Vector3{});
            if (v < mesh.tangents.size()) {
                const Vector4& t = mesh.tangents[v];
                combined->tangents.push_back(
                    Vector4(decal_math::Unit(normalMatrix.MultiplyVector(Vector3{t.x, t.y, t.z})), t.w));
            } else {
                combined->tangents.push_back({});
            }
            combined->uv.push_back(v < mesh.uv.size() ? mesh.uv[v] : Vector2{});
            if (anyColors) combined->colors.push_back(v < mesh.colors.size() ? mesh.colors[v] : engine::Color{0, 0, 0, 0});
        }
        // Each instance's share of the second channel follows its bounds volume; flat instances (volume 0
        // everywhere) share it equally.
        const float share = totalVolume > 0.0f ? Volume(mesh) / totalVolume : 1.0f / static_cast<float>(instanceCount);
        const std::vector<Vector2>& source = mesh.uv2.empty() ? mesh.uv : mesh.uv2;
        for (std::size_t v = 0; v < count; ++v) {
            const Vector2 uv = v < source.size() ? source[v] : Vector2{};
            // With volumes 6 and 2 the shares are 0.75 and 0.25, so the second instance's (0.5, 1)
            // lands at (0.875, 0.25).
            combined->uv2.push_back({uv.x * share + shareBefore, uv.y * share});
        }
        shareBefore += share;

        const std::vector<int>& list = lists[listIndex++];
        // Each later list has to start at an even position: after 3 indices the join adds 3, after
        // 4 it adds 2, and both put the next list at 6.
        if (generateStrips && !indices.empty()) {
            // Degenerate joins between strips; one more when the running length is odd keeps the winding.
            const bool odd = indices.size() % 2 == 1;
            indices.push_back(indices.back());
            indices.push_back(list.front() + vertexOffset);
            if (odd) indices.push_back(list.front() + vertexOffset);
        }
        for (int index : list) indices.push_back(index + vertexOffset);
        vertexOffset += static_cast<int>(count);
    }
    if (!generateStrips || indices.size() % 3 == 0) combined->SetTriangles(std::move(indices));
    combined->RecalculateBounds();
    return combined;
}
