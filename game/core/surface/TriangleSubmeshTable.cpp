/*
 * Turns per-triangle submesh lookup into one pass with a hash map. The constructor maps each
 * ordered index triple to a submesh number, then walks the full triangle list and stores one
 * number per triangle in m_Submesh. Scan reaches the same answer by searching the lists directly,
 * so a change to the matching rule in one must be made in the other.
 */
#include "game/core/surface/TriangleSubmeshTable.h"

#include <cstdint>
#include <unordered_map>

namespace Tarrow::Core::Surface {

namespace {
struct Triple {
    int m_A, m_B, m_C;
    bool operator==(const Triple&) const = default;
};
// Mixes the indices in order, so a rotated triple generally hashes differently, in keeping with
// operator==. The final shift folds high bits into the low ones.
struct TripleHash {
    std::size_t operator()(const Triple& t) const {
        std::uint64_t h = static_cast<std::uint32_t>(t.m_A);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(t.m_B);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(t.m_C);
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};
}  // namespace

TriangleSubmeshTable::TriangleSubmeshTable(const std::vector<int>& triangles,
                                           const std::vector<std::vector<int>>& submeshes) {
    // First submesh (in order) holding each ordered triple; later holders never win.
    std::unordered_map<Triple, int, TripleHash> first;
    std::size_t total = 0;
    for (const auto& list : submeshes) total += list.size() / 3;
    first.reserve(total);
    for (std::size_t s = 0; s < submeshes.size(); ++s) {
        const auto& list = submeshes[s];
        // k + 2 stops before an incomplete triple: of seven indices, the last is ignored.
        // try_emplace leaves an existing key alone, which keeps the earliest submesh.
        for (std::size_t k = 0; k + 2 < list.size(); k += 3) first.try_emplace({list[k], list[k + 1], list[k + 2]}, static_cast<int>(s));
    }
    m_Submesh.resize(triangles.size() / 3, 0);
    for (std::size_t t = 0; t < m_Submesh.size(); ++t) {
        auto found = first.find({triangles[3 * t], triangles[3 * t + 1], triangles[3 * t + 2]});
        if (found != first.end()) m_Submesh[t] = found->second;
    }
}

int TriangleSubmeshTable::Scan(const std::vector<int>& triangles, const std::vector<std::vector<int>>& submeshes,
                               int triangleIndex) {
    // The negative test must precede the cast, which would turn -1 into a huge index.
    if (triangleIndex < 0 || static_cast<std::size_t>(triangleIndex) >= triangles.size() / 3) return 0;
    int a = triangles[3 * triangleIndex], b = triangles[3 * triangleIndex + 1], c = triangles[3 * triangleIndex + 2];
    for (std::size_t s = 0; s < submeshes.size(); ++s) {
        const auto& list = submeshes[s];
        for (std::size_t k = 0; k + 2 < list.size(); k += 3)
            if (list[k] == a && list[k + 1] == b && list[k + 2] == c) return static_cast<int>(s);
    }
    return 0;
}

}  // namespace Tarrow::Core::Surface
