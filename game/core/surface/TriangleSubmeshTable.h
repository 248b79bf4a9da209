// The submesh of every triangle of a mesh, worked out once: for each triangle of the full index list, the
// first submesh holding a triangle with the same three indices in the same order, else 0. That is exactly
// what scanning the submeshes per hit answers, at the cost of one array read.
#pragma once

#include <vector>

namespace Tarrow::Core::Surface {

class TriangleSubmeshTable {
public:
    TriangleSubmeshTable() = default;
    TriangleSubmeshTable(const std::vector<int>& triangles, const std::vector<std::vector<int>>& submeshes);

    int triangleCount() const { return static_cast<int>(m_Submesh.size()); }
    // Submesh of triangle `triangleIndex`; 0 outside the table.
    int SubmeshOf(int triangleIndex) const {
        if (triangleIndex < 0 || triangleIndex >= triangleCount()) return 0;
        return m_Submesh[static_cast<std::size_t>(triangleIndex)];
    }

    // The per-hit scan the table stands for (kept for tests and as the definition).
    static int Scan(const std::vector<int>& triangles, const std::vector<std::vector<int>>& submeshes, int triangleIndex);

private:
    std::vector<int> m_Submesh;
};

}  // namespace Tarrow::Core::Surface
