// Merges mesh instances into one mesh in a common space: positions, normals and tangents carried by each
// instance's matrix, indices offset, the second texture channel packed side by side along u.
#pragma once

#include <memory>
#include <vector>

#include "game/core/decal/MeshInstance.h"

class MeshCombineUtility {
public:
    // A new mesh named "Combined Mesh". With `generateStrips` the index lists are joined as strips would be
    // (the result has triangles only when the joined list is a multiple of three); otherwise concatenated.
    static std::shared_ptr<engine::Mesh> Combine(const std::vector<MeshInstance>& combines, bool generateStrips);
};
