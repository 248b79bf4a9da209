// Which surface identifier sits on a collider, found once per collider and remembered by the collider's world
// for as long as it lives, so a hit costs no component search.
#pragma once

#include <unordered_map>

#include "engine/physics/Physics.h"
#include "game/core/surface/SurfaceIdentifier.h"

namespace Tarrow::Core::Surface {

class ColliderExtension {
public:
    // Collider instance id → the identifier found on its object (or none); filled on first request, never
    // emptied. One per world (in its registry), so no world reads another's colliders.
    struct SurfaceIdentifierMap {
        std::unordered_map<int, engine::Ref<SurfaceIdentifier>> m_SurfaceIdentifiers;
    };
    // The map of the world `collider` lives in.
    static SurfaceIdentifierMap& SurfaceIdentifiersOf(const engine::Collider& collider);

    static SurfaceIdentifier* GetSurface(const engine::Collider* collider);
};

}  // namespace Tarrow::Core::Surface
