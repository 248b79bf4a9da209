/*
 * Turns a hit into a surface entry by one of two routes. On a terrain the hit position picks the
 * dominant layer; otherwise the triangle index picks a submesh, whose number indexes
 * m_SurfaceList. The list must therefore keep the order of the layers or materials. Both routes go
 * through Resolve, which caches the component look-ups in mutable members so that the const
 * queries can refresh them.
 */
#include "game/core/surface/SurfaceIdentifier.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "game/core/surface/SurfaceUtility.h"

namespace Tarrow::Core::Surface {

void SurfaceIdentifier::Resolve() const {
    std::size_t count = gameObject().components().size();
    // An empty reference whose flag is set means the component has gone. The count alone would
    // miss a mesh filter replaced by another between two calls, since 4 components stay 4.
    bool lost = (m_HadTerrain && !m_Terrain) || (m_HadFilter && !m_Filter) || (m_HadSkinned && !m_Skinned);
    if (count == m_ResolvedCount && !lost) return;
    m_ResolvedCount = count;
    m_Terrain = GetComponent<engine::Terrain>();
    m_Filter = GetComponent<engine::MeshFilter>();
    m_Skinned = GetComponent<engine::SkinnedMeshRenderer>();
    m_HadTerrain = static_cast<bool>(m_Terrain);
    m_HadFilter = static_cast<bool>(m_Filter);
    m_HadSkinned = static_cast<bool>(m_Skinned);
}

engine::Terrain* SurfaceIdentifier::ActiveTerrain() const {
    Resolve();
    return m_Terrain.get();
}

engine::Mesh* SurfaceIdentifier::SharedMesh() const {
    Resolve();
    // A mesh filter wins even when its mesh is null; the skinned renderer is not tried then.
    if (m_Filter) return m_Filter->sharedMesh.get();
    return m_Skinned ? m_Skinned->sharedMesh.get() : nullptr;
}

const std::vector<engine::Ref<engine::Material>>* SurfaceIdentifier::Materials() const {
    auto* renderer = GetComponent<engine::Renderer>();
    return renderer ? &renderer->sharedMaterials : nullptr;
}

std::optional<std::vector<std::string>> SurfaceIdentifier::Textures() const {
    engine::Terrain* terrain = ActiveTerrain();
    if (!terrain) return std::nullopt;
    std::vector<std::string> textures;
    if (terrain->terrainData)
        for (const auto& layer : terrain->terrainData->terrainLayers) textures.push_back(layer.diffuseTexture);
    return textures;
}

const SurfaceData* SurfaceIdentifier::EntryFor(int triangleIndex) const {
    int index =
        SurfaceUtility::GetMaterialIndex(triangleIndex, SharedMesh(), gameObject().world().services(), m_SubmeshTable);
    // With 2 entries, material 1 is answered but material 2 gives null, and only the first such
    // miss is logged until Reset.
    if (index < SurfacesCount()) return &m_SurfaceList[index];
    // The list should hold one entry per material; a shorter one is treated as "nothing known here".
    if (!m_WarnedShortList) {
        m_WarnedShortList = true;
        engine::Log::Warning("SurfaceIdentifier on '{}': material {} has no surface entry (the list holds {}).",
                             gameObject().name, index, SurfacesCount());
    }
    return nullptr;
}

SurfaceType* SurfaceIdentifier::GetSurfaceType(engine::Vector3 position, int triangleIndex) const {
    // Leaving here on an empty list also keeps EntryFor from warning about it.
    if (m_SurfaceList.empty()) return nullptr;
    if (engine::Terrain* terrain = ActiveTerrain()) {
        if (!terrain->terrainData) return nullptr;
        int i = SurfaceUtility::GetMainTexture(position, terrain->GetPosition(), *terrain->terrainData);
        // A layer beyond the list gives null without a warning, unlike a material.
        return i < SurfacesCount() ? m_SurfaceList[i].m_SurfaceType.get() : nullptr;
    }
    const SurfaceData* entry = EntryFor(triangleIndex);
    return entry ? entry->m_SurfaceType.get() : nullptr;
}

bool SurfaceIdentifier::AllowDecals(int triangleIndex) const {
    if (m_SurfaceList.empty() || IsTerrain()) return false;
    const SurfaceData* entry = EntryFor(triangleIndex);
    return entry && entry->m_AllowDecals;
}

bool SurfaceIdentifier::CanPenetrate(int triangleIndex) const {
    if (m_SurfaceList.empty() || IsTerrain()) return false;
    const SurfaceData* entry = EntryFor(triangleIndex);
    return entry && entry->m_Penetration;
}

float SurfaceIdentifier::Density(int triangleIndex) const {
    // Terrain and empty lists get the same 1.0 that a new SurfaceData starts with.
    if (m_SurfaceList.empty() || IsTerrain()) return 1.0f;
    const SurfaceData* entry = EntryFor(triangleIndex);
    return entry ? entry->m_Density : 1.0f;
}

std::vector<SurfaceData> SurfaceIdentifier::GetSurfaceList() const {
    // Terrain is asked first, so its layers decide the size even if the object also has a
    // renderer. Without terrain data the list is empty.
    if (engine::Terrain* terrain = ActiveTerrain())
        return std::vector<SurfaceData>(terrain->terrainData ? terrain->terrainData->terrainLayers.size() : 0);
    if (const auto* materials = Materials(); materials && !materials->empty())
        return std::vector<SurfaceData>(materials->size());
    return std::vector<SurfaceData>(1);
}

void SurfaceIdentifier::Reset() {
    // Replaces every entry with defaults, so assigned surface types are lost.
    m_SurfaceList = GetSurfaceList();
    m_WarnedShortList = false;
}

}  // namespace Tarrow::Core::Surface

TARROW_REFLECT(Tarrow::Core::Surface::SurfaceIdentifier, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_SurfaceList);
    c.op("Reset", &Tarrow::Core::Surface::SurfaceIdentifier::Reset);
});
