/*
 * Lists the shake settings for the engine's reflection by member name; a setting added to the
 * struct must be added here for reflection to see it.
 */
#include "game/core/animation/ExplosionShakeProperties.h"

#include "engine/core/Reflection.h"

TARROW_REFLECT_STRUCT(Tarrow::Core::Animation::ExplosionShakeProperties, [](auto& c) {
    TARROW_FIELD(m_Angle);
    TARROW_FIELD(m_Strength);
    TARROW_FIELD(m_MinSpeed);
    TARROW_FIELD(m_MaxSpeed);
    TARROW_FIELD(m_Duration);
    TARROW_FIELD(m_NoisePercent);
    TARROW_FIELD(m_DampingPercent);
    TARROW_FIELD(m_RotationPercent);
});
