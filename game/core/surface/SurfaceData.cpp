#include "game/core/surface/SurfaceData.h"

#include "engine/core/Reflection.h"

TARROW_REFLECT_STRUCT(Tarrow::Core::Surface::SurfaceData, [](auto& c) {
    using Tarrow::Core::Surface::SurfaceData;
    c.field("m_SurfaceType", &SurfaceData::m_SurfaceType);
    c.field("m_AllowDecals", &SurfaceData::m_AllowDecals);
    c.field("m_Penetration", &SurfaceData::m_Penetration);
    c.field("m_Density", &SurfaceData::m_Density);
});
