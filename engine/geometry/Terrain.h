// The terrain component: places a TerrainData in the world, its min corner at the object's position.
// A TerrainCollider on the same object makes it solid.
#pragma once

#include "engine/core/Component.h"
#include "engine/geometry/TerrainData.h"

namespace engine {

class Terrain : public Behaviour {
public:
    Ref<TerrainData> terrainData;

    Vector3 GetPosition() const;
    // Height of the surface under `worldPosition`, relative to the terrain's own height (0 off the data).
    float SampleHeight(Vector3 worldPosition) const;
    // The first active terrain of the current world, or null.
    static Terrain* activeTerrain();
};

}  // namespace engine
