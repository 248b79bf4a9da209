// Which surface identifier sits on a collider, found once per collider and remembered for the whole run,
// so a hit costs no component search.
#pragma once

#include <unordered_map>

#include "engine/physics/Physics.h"
#include "game/core/surface/SurfaceIdentifier.h"

namespace Tarrow::Core::Surface {

class ColliderExtension {
public:
    // Collider instance id → the identifier found on its object (or none); filled on first request.
    static std::unordered_map<int, engine::Ref<SurfaceIdentifier>> m_SurfaceIdentifiers;

    static SurfaceIdentifier* GetSurface(const engine::Collider* collider);
};

}  // namespace Tarrow::Core::Surface
