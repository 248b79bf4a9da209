// Private to engine/render: mesh renderers by place, so that culling costs what is near the view rather than
// the size of the world. A loose grid: each renderer sits in the cell of its bounds' centre, and each cell keeps
// a box holding its renderers' bounds; a camera tests the cells and only the renderers of cells it may see.
// Renderers are placed again when their transform moves (told through TransformWatch) and when a visit finds
// their mesh changed; a few are checked each frame for a mesh changed while out of view.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/math/Bounds.h"

namespace engine {

class Mesh;
class MeshRenderer;
class Transform;
class TransformWatchList;

class Matrix4x4;

// The world box around a local box carried by a matrix.
Bounds WorldBounds(const Matrix4x4& matrix, const Bounds& local);

class RendererGrid {
public:
    static constexpr float kCellSize = 16.0f;
    // Renderers checked each frame for a mesh changed while their cell is out of view.
    static constexpr std::size_t kChecksPerFrame = 64;

    explicit RendererGrid(TransformWatchList& moves) : m_Moves(moves) {}
    ~RendererGrid();
    RendererGrid(const RendererGrid&) = delete;
    RendererGrid& operator=(const RendererGrid&) = delete;

    void Add(MeshRenderer& renderer);
    void Remove(MeshRenderer& renderer);

    // Places again what moved, and the next few renderers in turn; call once before the frame's visits.
    void Refresh();
    // What a view makes of a cell's box.
    enum class Seen { Outside, Partly, Inside };
    // Calls visit(renderer, seen) for every renderer in a cell whose box `classify(box)` does not find Outside
    // (`seen` says how it found it: every renderer of a cell seen Inside is inside too), and for every renderer
    // without a mesh yet (so not placed: Partly).
    template <class Classify, class Visitor>
    void Visit(Classify&& classify, Visitor&& visit) {
        for (std::size_t c = 0; c < m_Cells.size(); ++c) {
            Cell& cell = m_Cells[c];
            if (cell.members.empty()) continue;
            const Seen seen = classify(cell.box);
            if (seen == Seen::Outside) continue;
            for (std::size_t i = 0; i < cell.members.size(); ++i) visit(*m_Entries[cell.members[i]].renderer, seen);
        }
        for (std::size_t i = 0; i < m_Unplaced.size(); ++i) visit(*m_Entries[m_Unplaced[i]].renderer, Seen::Partly);
    }
    // A visit found the renderer drawing this mesh: it is placed again if the mesh is another, or changed (true:
    // its cell's box did not know its bounds).
    bool Confirm(MeshRenderer& renderer, const Mesh* mesh);

    std::size_t cellCount() const { return m_Cells.size(); }
    std::size_t size() const { return m_Entries.size(); }

private:
    struct Entry {
        MeshRenderer* renderer = nullptr;
        const Mesh* mesh = nullptr;
        unsigned meshVersion = 0;
        Bounds bounds;
        int cell = -1;  // -1: not placed (no mesh)
        std::uint32_t slot = 0;  // in the cell's members, or in m_Unplaced
    };
    struct Cell {
        Bounds box;
        std::vector<std::uint32_t> members;
    };

    void Place(std::uint32_t index);
    void Unplace(std::uint32_t index);
    int CellAt(const Vector3& point);

    TransformWatchList& m_Moves;
    std::vector<Entry> m_Entries;
    std::vector<Cell> m_Cells;
    std::unordered_map<std::uint64_t, int> m_CellOf;
    std::vector<std::uint32_t> m_Unplaced;
    std::size_t m_NextCheck = 0;
};

}  // namespace engine
