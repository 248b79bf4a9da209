/*
 * Stores terrain heights as fractions of the height range and texture weights as one map per
 * layer. Setters check their input first; on bad input they log an error and leave the state as it
 * was. Changes to size or heights bump the version, while weight changes do not. Weight maps are
 * allocated on first write, and reads supply the defaults until then.
 */
#include "engine/geometry/TerrainData.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

// Relies on m_Resolution being declared before m_Heights, so that its default of 33 is set when
// the 1089 samples are allocated.
TerrainData::TerrainData() : m_Heights(static_cast<size_t>(m_Resolution * m_Resolution), 0.0f) {}

void TerrainData::SetSize(Vector3 size) {
    // Written as a negated test so that NaN, which fails every comparison, is refused too. A
    // height range of 0 is allowed.
    if (!(size.x > 0 && size.z > 0 && size.y >= 0)) {
        Log::Error("TerrainData '{}': size ({}, {}, {}) is not positive; kept the old size", name, size.x,
                      size.y, size.z);
        return;
    }
    m_Size = size;
    ++m_Version;
}

void TerrainData::SetHeightmapResolution(int resolution) {
    if (resolution < 2) {
        Log::Error("TerrainData '{}': heightmap resolution {} is below 2; kept {}", name, resolution,
                      m_Resolution);
        return;
    }
    m_Resolution = resolution;
    m_Heights.assign(static_cast<size_t>(resolution * resolution), 0.0f);
    ++m_Version;
}

float TerrainData::GetHeight(int x, int z) const {
    x = std::clamp(x, 0, m_Resolution - 1);
    z = std::clamp(z, 0, m_Resolution - 1);
    return m_Heights[static_cast<size_t>(z * m_Resolution + x)];
}

bool TerrainData::SetHeights(const std::vector<float>& heights) {
    if (heights.size() != m_Heights.size()) {
        Log::Error("TerrainData '{}': {} heights given for a {}x{} grid; heights unchanged", name,
                      heights.size(), m_Resolution, m_Resolution);
        return false;
    }
    m_Heights = heights;
    // std::clamp would let NaN through, so non-finite samples are caught first; infinity therefore
    // becomes 0, not 1.
    for (float& h : m_Heights) h = std::isfinite(h) ? std::clamp(h, 0.0f, 1.0f) : 0.0f;
    ++m_Version;
    return true;
}

// Blends the four samples around the point, first along x, then along z. With 33 samples, u =
// 0.2578125 gives fx = 8.25: a quarter of the way from sample 8 to 9. Coordinates outside 0 to 1
// read the nearest edge.
float TerrainData::GetInterpolatedHeight(float u, float v) const {
    float fx = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(m_Resolution - 1);
    float fz = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(m_Resolution - 1);
    int x0 = static_cast<int>(fx), z0 = static_cast<int>(fz);
    float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
    float h00 = GetHeight(x0, z0), h10 = GetHeight(x0 + 1, z0);
    // At u or v = 1 the index x0 + 1 or z0 + 1 lies one past the grid; GetHeight clamps it back to
    // the last sample.
    float h01 = GetHeight(x0, z0 + 1), h11 = GetHeight(x0 + 1, z0 + 1);
    float h = (h00 * (1 - tx) + h10 * tx) * (1 - tz) + (h01 * (1 - tx) + h11 * tx) * tz;
    return h * m_Size.y;
}

// Creates the layer's map on demand. Lower layers passed over by the resize stay empty and still
// read as defaults. The reference holds only until a later call grows the list.
std::vector<float>& TerrainData::LayerMap(size_t layer) {
    const size_t cells = static_cast<size_t>(m_AlphaWidth * m_AlphaHeight);
    if (m_Alphamaps.size() <= layer) m_Alphamaps.resize(layer + 1);
    auto& map = m_Alphamaps[layer];
    if (map.size() != cells) map.assign(cells, layer == 0 ? 1.0f : 0.0f);
    return map;
}

void TerrainData::SetAlphamapResolution(int width, int height) {
    if (width < 1 || height < 1) {
        Log::Error("TerrainData '{}': alphamap size {}x{} is empty; kept {}x{}", name, width, height,
                      m_AlphaWidth, m_AlphaHeight);
        return;
    }
    m_AlphaWidth = width;
    m_AlphaHeight = height;
    // Dropping the maps is enough to reset the weights, since GetAlphamapWeights treats a missing
    // map as the default.
    m_Alphamaps.clear();
}

std::vector<float> TerrainData::GetAlphamapWeights(int x, int z) const {
    std::vector<float> weights(terrainLayers.size(), 0.0f);
    x = std::clamp(x, 0, m_AlphaWidth - 1);
    z = std::clamp(z, 0, m_AlphaHeight - 1);
    const size_t cell = static_cast<size_t>(z * m_AlphaWidth + x);
    for (size_t layer = 0; layer < weights.size(); ++layer) {
        if (layer < m_Alphamaps.size() && m_Alphamaps[layer].size() > cell)
            weights[layer] = m_Alphamaps[layer][cell];
        else
            weights[layer] = layer == 0 ? 1.0f : 0.0f;  // a map never written: all on the first layer
    }
    return weights;
}

bool TerrainData::SetAlphamapWeight(int x, int z, int layer, float weight) {
    // Unlike the read, which clamps, a write outside the map is refused so that it cannot alter an
    // edge cell.
    if (x < 0 || z < 0 || x >= m_AlphaWidth || z >= m_AlphaHeight || layer < 0 || layer >= alphamapLayers()) {
        Log::Error("TerrainData '{}': alphamap cell ({}, {}) layer {} is outside the {}x{} map of {} layers",
                      name, x, z, layer, m_AlphaWidth, m_AlphaHeight, alphamapLayers());
        return false;
    }
    // Stores the weight as given and leaves the other layers at this cell alone; balancing them is
    // up to the caller.
    LayerMap(static_cast<size_t>(layer))[static_cast<size_t>(z * m_AlphaWidth + x)] = weight;
    return true;
}

}  // namespace engine
