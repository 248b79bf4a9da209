// Finding the material under a hit: the submesh that holds a struck triangle, or the dominant terrain layer
// at a point.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/Services.h"
#include "engine/geometry/Mesh.h"
#include "engine/geometry/TerrainData.h"
#include "game/core/surface/TriangleSubmeshTable.h"

namespace Tarrow::Core::Surface {

class SurfaceUtility {
public:
    // The table a caller was given last, kept by one that asks about the same mesh hit after hit (a surface
    // identifier): the next answer for that mesh version reads it without looking the world's tables up.
    struct SubmeshTableMemo {
        engine::Ref<engine::Mesh> m_Mesh;  // empties when the mesh goes, so a stale memo is never used
        unsigned m_Version = 0;
        std::shared_ptr<const TriangleSubmeshTable> m_Table;
    };

    // The submesh (material index) of triangle `triangleIndex` of the object's shared mesh: the first submesh
    // holding a triangle with the same three indices in the same order; 0 for -1, for no or an unreadable
    // mesh, and when no submesh holds it. Answered from a table made once per mesh version and kept by the
    // object's world.
    static int GetMaterialIndex(int triangleIndex, const engine::GameObject& object);
    // The same for a mesh already found (null: 0), with the table kept by the current world; or by `world`,
    // remembered in the caller's `memo`.
    static int GetMaterialIndex(int triangleIndex, engine::Mesh* mesh);
    static int GetMaterialIndex(int triangleIndex, engine::Mesh* mesh, engine::Services& world,
                                SubmeshTableMemo& memo) {
        // The memo's answer, inline: a gun's bullets ask this for every hit.
        if (memo.m_Table && mesh && memo.m_Mesh.get() == mesh && memo.m_Version == mesh->version() &&
            mesh->isReadable && triangleIndex >= 0 && triangleIndex < memo.m_Table->triangleCount())
            return memo.m_Table->SubmeshOf(triangleIndex);
        return LookUpMaterialIndex(triangleIndex, mesh, world, memo);
    }
    // The mesh of the object's mesh filter, else of its skinned mesh renderer, else null.
    static engine::Mesh* GetSharedMesh(const engine::GameObject& object);
    // The weight of every layer at the alphamap cell under `worldPos`.
    static std::vector<float> GetTextureMix(engine::Vector3 worldPos, engine::Vector3 terrainPos,
                                            const engine::TerrainData& terrainData);
    // The layer with the largest weight there; ties keep the lower index, all zero gives 0.
    static int GetMainTexture(engine::Vector3 worldPos, engine::Vector3 terrainPos, const engine::TerrainData& terrainData);

private:
    static int LookUpMaterialIndex(int triangleIndex, engine::Mesh* mesh, engine::Services& world,
                                   SubmeshTableMemo& memo);
};

}  // namespace Tarrow::Core::Surface
