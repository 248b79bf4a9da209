// Leaves what a bullet does to a surface: a projected mark, an impact effect from the simple pool and an impact
// sound, chosen from the struck material's surface type. Keeps at most m_MaxDecals marks, removing the oldest,
// replaces a mark fired almost exactly onto an older one, and lifts overlapping marks one above another.
#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "game/core/Singleton.h"
#include "game/core/surface/SurfaceIdentifier.h"

namespace Tarrow::Core::Managers {

class BulletDecalsManager : public Singleton<BulletDecalsManager> {
public:
    int m_MaxDecals = 250;  // 0 or less: no marks
    float m_DecalSeparator = 0.166f;
    std::vector<engine::Ref<engine::GameObject>> m_DecalList;  // oldest first
    std::vector<float> m_PushDistances;                        // parallel to m_DecalList

    // Copies of an impact effect made when the first impact of a surface needs it and the simple pool has none.
    static constexpr int k_ImpactPoolSize = 10;
    static constexpr float k_MaxAngle = 60.0f;
    // Added to every mark's stacking lift, so even the lowest mark stands clear of its surface.
    static constexpr float k_BaseLift = 0.009f;

    virtual void CreateBulletDecal(Surface::SurfaceIdentifier* surface, const engine::RaycastHit& hitInfo);
    // Makes room for the mark and returns its lift: 0.001 above the highest mark within twice its reach.
    virtual float RegisterDecal(engine::GameObject* decal, float scale);
    virtual void RemoveDecals();
};

}  // namespace Tarrow::Core::Managers
