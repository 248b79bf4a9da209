// Finding the material under a hit: the submesh that holds a struck triangle, or the dominant terrain layer
// at a point.
#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/geometry/Mesh.h"
#include "engine/geometry/TerrainData.h"

namespace Tarrow::Core::Surface {

class SurfaceUtility {
public:
    // The submesh (material index) of triangle `triangleIndex` of the object's shared mesh: the first submesh
    // holding a triangle with the same three indices in the same order; 0 for -1, for no or an unreadable
    // mesh, and when no submesh holds it. Answered from a table made once per mesh version.
    static int GetMaterialIndex(int triangleIndex, const engine::GameObject& object);
    // The same for a mesh already found (null: 0).
    static int GetMaterialIndex(int triangleIndex, engine::Mesh* mesh);
    // The mesh of the object's mesh filter, else of its skinned mesh renderer, else null.
    static engine::Mesh* GetSharedMesh(const engine::GameObject& object);
    // The weight of every layer at the alphamap cell under `worldPos`.
    static std::vector<float> GetTextureMix(engine::Vector3 worldPos, engine::Vector3 terrainPos,
                                            const engine::TerrainData& terrainData);
    // The layer with the largest weight there; ties keep the lower index, all zero gives 0.
    static int GetMainTexture(engine::Vector3 worldPos, engine::Vector3 terrainPos, const engine::TerrainData& terrainData);
};

}  // namespace Tarrow::Core::Surface
