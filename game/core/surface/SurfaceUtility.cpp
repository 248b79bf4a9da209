#include "game/core/surface/SurfaceUtility.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/World.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/core/surface/TriangleSubmeshTable.h"

namespace Tarrow::Core::Surface {

namespace {

using SubmeshTableMemo = SurfaceUtility::SubmeshTableMemo;

// A world's tables by mesh instance id, kept with the world (its meshes are its assets), each as it was last
// made; and the one answered last, for the callers that keep no memo of their own.
struct SubmeshTableCache {
    std::unordered_map<int, SubmeshTableMemo> m_Tables;
    SubmeshTableMemo m_Last;
};

const TriangleSubmeshTable& TableFor(engine::Mesh& mesh, engine::Services& world, SubmeshTableMemo& memo) {
    // Hits come in runs on the same mesh: the memo answers them without a look-up.
    if (memo.m_Table && memo.m_Mesh.get() == &mesh && memo.m_Version == mesh.version()) return *memo.m_Table;
    auto& tables = world.State<SubmeshTableCache>().m_Tables;
    auto found = tables.find(mesh.GetInstanceID());
    if (found == tables.end()) {
        // A new mesh: first let go of the tables of meshes that are gone.
        std::erase_if(tables, [](const auto& item) { return !item.second.m_Mesh; });
        found = tables.emplace(mesh.GetInstanceID(), SubmeshTableMemo{}).first;
    }
    SubmeshTableMemo& entry = found->second;
    if (!entry.m_Table || entry.m_Mesh.get() != &mesh || entry.m_Version != mesh.version()) {
        std::vector<std::vector<int>> submeshes(mesh.subMeshCount());
        for (int s = 0; s < mesh.subMeshCount(); ++s) submeshes[s] = mesh.GetTriangles(s);
        // A new table, not one changed in place: a memo may still hold the old one.
        entry.m_Table = std::make_shared<const TriangleSubmeshTable>(mesh.triangles(), submeshes);
        entry.m_Mesh = &mesh;
        entry.m_Version = mesh.version();
    }
    memo = entry;
    return *memo.m_Table;
}

// Alphamap cell coordinate, truncated toward zero like the map lookup expects; never undefined.
int Cell(float offset, float extent, int resolution) {
    // Offset 25 on an extent of 100 with 512 cells gives 128. A zero extent gives infinity or NaN,
    // which becomes cell 0. The clamp keeps the value within int range, since converting a larger
    // double is undefined.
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
    engine::Services& world = object.world().services();
    return GetMaterialIndex(triangleIndex, GetSharedMesh(object), world, world.State<SubmeshTableCache>().m_Last);
}

int SurfaceUtility::GetMaterialIndex(int triangleIndex, engine::Mesh* mesh) {
    engine::Services& world = engine::World::Current().services();
    return GetMaterialIndex(triangleIndex, mesh, world, world.State<SubmeshTableCache>().m_Last);
}

int SurfaceUtility::LookUpMaterialIndex(int triangleIndex, engine::Mesh* mesh, engine::Services& world,
                                        SubmeshTableMemo& memo) {
    if (triangleIndex == -1 || !mesh || !mesh->isReadable) return 0;
    const TriangleSubmeshTable& table = TableFor(*mesh, world, memo);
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
    // Starting at 0 with a strict comparison means {0.2, 0.5, 0.5} gives 1, and an empty mix gives
    // 0.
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
