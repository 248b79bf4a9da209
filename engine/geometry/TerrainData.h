// Terrain data: a height field over a rectangle, one weight map per texture layer, and grass wind.
// Data only; the Terrain component places it in the world and TerrainCollider collides with it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace engine {

struct TerrainLayer {
    std::string name;
    std::string diffuseTexture;  // texture asset name
    Vector2 tileSize{15, 15};
};

// An engine asset; name it through Object::name.
class TerrainData : public Object {
public:
    // Grass wind.
    float wavingGrassStrength = 0.5f;
    float wavingGrassSpeed = 0.5f;
    float wavingGrassAmount = 0.5f;
    std::vector<TerrainLayer> terrainLayers;

    TerrainData();

    // Width (x), height range (y) and length (z) in world units; the terrain's origin is its min corner.
    Vector3 size() const { return m_Size; }
    void SetSize(Vector3 size);

    // Samples per side of the square height grid (at least 2).
    int heightmapResolution() const { return m_Resolution; }
    // Resizes the grid; every height becomes 0.
    void SetHeightmapResolution(int resolution);
    // Normalised height [0, 1] of sample (x, z), x along width, z along length; clamped to the grid.
    float GetHeight(int x, int z) const;
    // Row-major samples (z rows of x), normalised; false (and nothing changes) when the count is wrong.
    bool SetHeights(const std::vector<float>& heights);
    const std::vector<float>& heights() const { return m_Heights; }
    // World height above the terrain origin at normalised coordinates (u along x, v along z), bilinear.
    float GetInterpolatedHeight(float u, float v) const;

    int alphamapWidth() const { return m_AlphaWidth; }
    int alphamapHeight() const { return m_AlphaHeight; }
    int alphamapLayers() const { return static_cast<int>(terrainLayers.size()); }
    // Resizes every weight map; layer 0 gets weight 1 everywhere, the others 0.
    void SetAlphamapResolution(int width, int height);
    // Weights of every layer at alphamap cell (x, z) (clamped to the map), one per layer.
    std::vector<float> GetAlphamapWeights(int x, int z) const;
    // False when the cell or the layer is outside the map.
    bool SetAlphamapWeight(int x, int z, int layer, float weight);

    // Bumped when heights or size change; a collider compares it to know when to rebuild.
    unsigned version() const { return m_Version; }

private:
    std::vector<float>& LayerMap(size_t layer);

    Vector3 m_Size{1000, 600, 1000};
    int m_Resolution = 33;
    std::vector<float> m_Heights;
    int m_AlphaWidth = 16, m_AlphaHeight = 16;
    std::vector<std::vector<float>> m_Alphamaps;  // one map per layer, row-major (z rows of x)
    unsigned m_Version = 0;
};

}  // namespace engine
