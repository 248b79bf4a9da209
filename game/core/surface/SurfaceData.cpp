/*
 * Registers the fields of a surface entry with the engine's reflection.
 */
#include "game/core/surface/SurfaceData.h"

#include "engine/core/Reflection.h"

TARROW_REFLECT_STRUCT(Tarrow::Core::Surface::SurfaceData, [](auto& c) {
    TARROW_FIELD(m_SurfaceType);
    TARROW_FIELD(m_AllowDecals);
    TARROW_FIELD(m_Penetration);
    TARROW_FIELD(m_Density);
});
