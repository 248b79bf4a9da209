// Marks a collider's object with what it is made of: one surface entry per material of its renderer, or per
// layer of its terrain, and answers which entry lies under a hit.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/geometry/Terrain.h"
#include "game/core/surface/SurfaceData.h"
#include "game/core/surface/SurfaceUtility.h"

namespace Tarrow::Core::Surface {

class SurfaceIdentifier : public engine::Behaviour {
public:
    std::vector<SurfaceData> m_SurfaceList{SurfaceData{}};

    engine::Terrain* ActiveTerrain() const;
    bool IsTerrain() const { return ActiveTerrain() != nullptr; }
    // The renderer's shared materials; none without a renderer.
    const std::vector<engine::Ref<engine::Material>>* Materials() const;
    // The diffuse texture of every terrain layer; none when not a terrain.
    std::optional<std::vector<std::string>> Textures() const;
    int SurfacesCount() const { return static_cast<int>(m_SurfaceList.size()); }

    SurfaceType* GetSurfaceType(engine::Vector3 position, int triangleIndex) const;
    bool AllowDecals(int triangleIndex) const;
    bool CanPenetrate(int triangleIndex) const;
    float Density(int triangleIndex) const;

    // Fresh entries: one per terrain layer, else one per shared material, else one.
    std::vector<SurfaceData> GetSurfaceList() const;
    void Reset();

private:
    // The entry for the triangle's material, or null (with one warning per identifier) beyond the list.
    const SurfaceData* EntryFor(int triangleIndex) const;
    // The object's terrain and mesh holders, looked up again only when its components change: a component
    // search per hit would cost more than the rest of the lookup.
    void Resolve() const;
    engine::Mesh* SharedMesh() const;

    mutable bool m_WarnedShortList = false;
    mutable std::size_t m_ResolvedCount = static_cast<std::size_t>(-1);
    mutable bool m_HadTerrain = false, m_HadFilter = false, m_HadSkinned = false;
    mutable engine::Ref<engine::Terrain> m_Terrain;
    mutable engine::Ref<engine::MeshFilter> m_Filter;
    mutable engine::Ref<engine::SkinnedMeshRenderer> m_Skinned;
    // The submesh table of the mesh last hit, so the next hit on it needs no look-up.
    mutable SurfaceUtility::SubmeshTableMemo m_SubmeshTable;
};

}  // namespace Tarrow::Core::Surface
