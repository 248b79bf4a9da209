/*
 * Answers height queries in world space by converting the point to the terrain's normalised
 * coordinates and leaving the interpolation to TerrainData.
 */
#include "engine/geometry/Terrain.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace engine {

Vector3 Terrain::GetPosition() const { return transform().position(); }

float Terrain::SampleHeight(Vector3 worldPosition) const {
    const TerrainData* data = terrainData.get();
    if (!data) return 0.0f;
    Vector3 local = worldPosition - GetPosition();
    Vector3 size = data->size();
    // Only the position offset counts, not rotation or scale: 250 units along a width of 1000
    // gives u = 0.25.
    return data->GetInterpolatedHeight(local.x / size.x, local.z / size.z);
}

Terrain* Terrain::activeTerrain() {
    World* world = World::CurrentOrNull();
    return world ? world->FindObjectOfType<Terrain>() : nullptr;
}

}  // namespace engine

TARROW_REFLECT(engine::Terrain, engine::Behaviour, [](auto& c) { TARROW_FIELD(terrainData); });
