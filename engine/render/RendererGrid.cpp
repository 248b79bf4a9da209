/*
 * Sorts mesh renderers into cubic cells by the centre of their world bounds, each cell with a box
 * around its members. Between calls an entry sits in exactly one list, a cell's members or the
 * unplaced one, and its slot is its position there. The renderer's grid index and its watch's id
 * repeat the entry's number, so all of them must change together. Adding only queues a renderer;
 * refreshing then places the ones whose transforms were noted and checks a few more for changed
 * meshes.
 */
#include "engine/render/internal/RendererGrid.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

// Takes absolute matrix values because each local axis widens the world box whichever way it
// points; signed terms could cancel. Turned 90 degrees about z, extents (1, 2, 3) become (2, 1,
// 3).
Bounds WorldBounds(const Matrix4x4& m, const Bounds& local) {
    Bounds world;
    world.center = m.MultiplyPoint3x4(local.center);
    const Vector3 e = local.extents;
    world.extents = {std::fabs(m(0, 0)) * e.x + std::fabs(m(0, 1)) * e.y + std::fabs(m(0, 2)) * e.z,
                     std::fabs(m(1, 0)) * e.x + std::fabs(m(1, 1)) * e.y + std::fabs(m(1, 2)) * e.z,
                     std::fabs(m(2, 0)) * e.x + std::fabs(m(2, 1)) * e.y + std::fabs(m(2, 2)) * e.z};
    return world;
}

RendererGrid::~RendererGrid() {
    // Renderers still listed outlive their scene (a world torn down subsystems first): their notes let go.
    for (Entry& entry : m_Entries) {
        m_Moves.Unwatch(entry.renderer->m_MoveWatch);
        // -1 means listed nowhere, so another grid's Add will accept the renderer.
        entry.renderer->m_GridIndex = -1;
    }
}

void RendererGrid::Add(MeshRenderer& renderer) {
    if (renderer.m_GridIndex >= 0) return;
    const auto index = static_cast<std::uint32_t>(m_Entries.size());
    renderer.m_GridIndex = static_cast<int>(index);
    Entry entry;
    entry.renderer = &renderer;
    m_Entries.push_back(entry);
    m_Entries.back().slot = static_cast<std::uint32_t>(m_Unplaced.size());
    m_Unplaced.push_back(index);
    // Watching queues the note at once: the next refresh places the renderer.
    m_Moves.Watch(renderer.m_MoveWatch, renderer.transform(), index);
}

void RendererGrid::Remove(MeshRenderer& renderer) {
    const int at = renderer.m_GridIndex;
    // Comparing the stored pointer rejects a renderer whose index belongs to a different grid.
    if (at < 0 || at >= static_cast<int>(m_Entries.size()) || m_Entries[static_cast<std::size_t>(at)].renderer != &renderer)
        return;
    const auto index = static_cast<std::uint32_t>(at);
    // Must come before the last entry is copied down: if both share a list, this changes the last
    // entry's slot.
    Unplace(index);
    m_Moves.Unwatch(renderer.m_MoveWatch);
    renderer.m_GridIndex = -1;
    const auto last = static_cast<std::uint32_t>(m_Entries.size() - 1);
    if (index != last) {
        // The last entry takes the gap: its cell (or the unplaced list) and its note learn its new number.
        Entry& moved = m_Entries[last];
        if (moved.cell >= 0) m_Cells[static_cast<std::size_t>(moved.cell)].members[moved.slot] = index;
        else m_Unplaced[moved.slot] = index;
        moved.renderer->m_GridIndex = static_cast<int>(index);
        moved.renderer->m_MoveWatch.id = index;
        m_Entries[index] = moved;
    }
    m_Entries.pop_back();
    if (m_NextCheck >= m_Entries.size()) m_NextCheck = 0;
}

void RendererGrid::Refresh() {
    m_Moves.Take([&](TransformWatch& watch) {
        if (watch.transform && watch.id < m_Entries.size()) Place(watch.id);
    });
    // The cap stops one call from checking an entry twice; m_NextCheck carries on from there in
    // the next call.
    const std::size_t checks = std::min(kChecksPerFrame, m_Entries.size());
    for (std::size_t i = 0; i < checks; ++i) {
        if (m_NextCheck >= m_Entries.size()) m_NextCheck = 0;
        const auto index = static_cast<std::uint32_t>(m_NextCheck++);
        const Entry& entry = m_Entries[index];
        const Mesh* mesh = entry.renderer->mesh();
        if (mesh != entry.mesh || (mesh && mesh->version() != entry.meshVersion)) Place(index);
    }
}

// Returns true when the renderer is unlisted or its entry was out of date and has just been placed
// again, false when the stored mesh and version still match. Placing edits member lists and can
// add a cell, so a caller walking them must allow for that.
bool RendererGrid::Confirm(MeshRenderer& renderer, const Mesh* mesh) {
    const int at = renderer.m_GridIndex;
    if (at < 0) return true;
    const Entry& entry = m_Entries[static_cast<std::size_t>(at)];
    if (mesh == entry.mesh && (!mesh || mesh->version() == entry.meshVersion)) return false;
    Place(static_cast<std::uint32_t>(at));
    return true;
}

int RendererGrid::CellAt(const Vector3& point) {
    auto coordinate = [](float value) {
        const float cell = std::floor(value / kCellSize);
        // Far-away or broken positions share the outermost cells rather than overflow.
        return static_cast<std::int64_t>(std::fmax(-1048575.0f, std::fmin(1048575.0f, std::isfinite(cell) ? cell : 0.0f)));
    };
    // Each coordinate is shifted to 1..2097151, which fits 21 bits, so three pack into one key
    // without overlapping: cell -1 is stored as 1048575.
    const std::uint64_t key = (static_cast<std::uint64_t>(coordinate(point.x) + 1048576) << 42) |
                              (static_cast<std::uint64_t>(coordinate(point.y) + 1048576) << 21) |
                              static_cast<std::uint64_t>(coordinate(point.z) + 1048576);
    auto [found, added] = m_CellOf.try_emplace(key, static_cast<int>(m_Cells.size()));
    if (added) m_Cells.emplace_back();
    return found->second;
}

// Fills the gap with the list's last member: {4, 7, 9} without slot 0 becomes {9, 7}, and entry 9
// takes slot 0. The caller must then list the entry again or drop it.
void RendererGrid::Unplace(std::uint32_t index) {
    Entry& entry = m_Entries[index];
    std::vector<std::uint32_t>& list = entry.cell >= 0 ? m_Cells[static_cast<std::size_t>(entry.cell)].members : m_Unplaced;
    const std::uint32_t last = list.back();
    list[entry.slot] = last;
    m_Entries[last].slot = entry.slot;
    list.pop_back();
    entry.cell = -1;
}

void RendererGrid::Place(std::uint32_t index) {
    Entry& entry = m_Entries[index];
    const Mesh* mesh = entry.renderer->mesh();
    entry.mesh = mesh;
    entry.meshVersion = mesh ? mesh->version() : 0;
    // Leaving the old cell first lets a lone renderer that stays in its cell restart the box
    // instead of stretching it.
    Unplace(index);
    if (!mesh) {
        entry.slot = static_cast<std::uint32_t>(m_Unplaced.size());
        m_Unplaced.push_back(index);
        return;
    }
    entry.bounds = WorldBounds(entry.renderer->transform().localToWorldMatrix(), mesh->bounds());
    const int cellIndex = CellAt(entry.bounds.center);
    // Taken after CellAt, which may have appended to m_Cells.
    Cell& cell = m_Cells[static_cast<std::size_t>(cellIndex)];
    // An emptied cell's box starts again; otherwise it only grows, so it always holds its renderers.
    if (cell.members.empty()) cell.box = entry.bounds;
    else cell.box.Encapsulate(entry.bounds);
    entry.cell = cellIndex;
    entry.slot = static_cast<std::uint32_t>(cell.members.size());
    cell.members.push_back(index);
}

}  // namespace engine
