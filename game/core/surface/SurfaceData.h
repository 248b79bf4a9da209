// One material's entry in a surface identifier: its surface type and how bullets treat it.
#pragma once

#include "engine/core/Core.h"
#include "game/core/surface/SurfaceType.h"

namespace Tarrow::Core::Surface {

struct SurfaceData {
    static constexpr const char* kReflectedStruct = "SurfaceData";

    engine::Ref<SurfaceType> m_SurfaceType;
    bool m_AllowDecals = true;
    bool m_Penetration = false;
    float m_Density = 1;
};

}  // namespace Tarrow::Core::Surface
