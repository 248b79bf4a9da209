#include "game/core/surface/SurfaceUtility.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/geometry/MeshFilter.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/core/surface/TriangleSubmeshTable.h"

namespace Tarrow::Core::Surface {

namespace {

struct CachedTable {
    engine::Ref<engine::Mesh> m_Mesh;  // empties when the mesh goes, so a stale entry is never used
    unsigned m_Version = 0;
    TriangleSubmeshTable m_Table;
};

const TriangleSubmeshTable& TableFor(engine::Mesh& mesh) {
    static std::unordered_map<int, CachedTable> tables;
    // Hits come in runs on the same mesh: remember the last entry (map nodes do not move).
    static CachedTable* last = nullptr;
    if (last && last->m_Mesh.get() == &mesh && last->m_Version == mesh.version()) return last->m_Table;
    auto found = tables.find(mesh.GetInstanceID());
    if (found == tables.end()) {
        // A new mesh: first let go of the tables of meshes that are gone.
        std::erase_if(tables, [](const auto& item) { return !item.second.m_Mesh; });
        found = tables.emplace(mesh.GetInstanceID(), CachedTable{}).first;
    }
    CachedTable& entry = found->second;
    last = &entry;
    if (entry.m_Mesh.get() != &mesh || entry.m_Version != mesh.version()) {
        std::vector<std::vector<int>> submeshes(mesh.subMeshCount());
        for (int s = 0; s < mesh.subMeshCount(); ++s) submeshes[s] = mesh.GetTriangles(s);
        entry.m_Table = TriangleSubmeshTable(mesh.triangles(), submeshes);
        entry.m_Mesh = &mesh;
        entry.m_Version = mesh.version();
    }
    return entry.m_Table;
}

// Alphamap cell coordinate, truncated toward zero like the map lookup expects; never undefined.
int Cell(float offset, float extent, int resolution) {
    double v = static_cast<double>(offset) / extent * resolution;
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

}  // namespace

engine::Mesh* SurfaceUtility::GetSharedMesh(const engine::GameObject& object) {
    if (auto* filter = object.GetComponent<engine::MeshFilter>()) return filter->sharedMesh.get();
    if (auto* skinned = object.GetComponent<engine::SkinnedMeshRenderer>()) return skinned->sharedMesh.get();
    return nullptr;
}

int SurfaceUtility::GetMaterialIndex(int triangleIndex, const engine::GameObject& object) {
    if (triangleIndex == -1) return 0;
    return GetMaterialIndex(triangleIndex, GetSharedMesh(object));
}

int SurfaceUtility::GetMaterialIndex(int triangleIndex, engine::Mesh* mesh) {
    if (triangleIndex == -1 || !mesh || !mesh->isReadable) return 0;
    const TriangleSubmeshTable& table = TableFor(*mesh);
    if (triangleIndex < 0 || triangleIndex >= table.triangleCount()) {
        engine::Log::Warning("SurfaceUtility: triangle {} is not in mesh '{}' ({} triangles); using material 0.",
                             triangleIndex, mesh->name, table.triangleCount());
        return 0;
    }
    return table.SubmeshOf(triangleIndex);
}

std::vector<float> SurfaceUtility::GetTextureMix(engine::Vector3 worldPos, engine::Vector3 terrainPos,
                                                 const engine::TerrainData& terrainData) {
    engine::Vector3 size = terrainData.size();
    int x = Cell(worldPos.x - terrainPos.x, size.x, terrainData.alphamapWidth());
    int z = Cell(worldPos.z - terrainPos.z, size.z, terrainData.alphamapHeight());
    return terrainData.GetAlphamapWeights(x, z);  // cells off the map read the nearest edge
}

int SurfaceUtility::GetMainTexture(engine::Vector3 worldPos, engine::Vector3 terrainPos,
                                   const engine::TerrainData& terrainData) {
    std::vector<float> mix = GetTextureMix(worldPos, terrainPos, terrainData);
    float maxMix = 0;
    int maxIndex = 0;
    for (std::size_t n = 0; n < mix.size(); ++n) {
        if (mix[n] > maxMix) {
            maxIndex = static_cast<int>(n);
            maxMix = mix[n];
        }
    }
    return maxIndex;
}

}  // namespace Tarrow::Core::Surface
