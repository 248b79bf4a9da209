/*
 * Registers MotionData and its nine fields with the engine's reflection; the header's accessors
 * read these same members and so have no entries here.
 */
#include "game/core/animation/MotionData.h"

#include "engine/core/Reflection.h"

TARROW_REFLECT(Tarrow::Core::Animation::MotionData, engine::Object, [](auto& c) {
    TARROW_FIELD(m_Speed);
    TARROW_FIELD(m_Smoothness);
    TARROW_FIELD(m_HorizontalAmplitude);
    TARROW_FIELD(m_VerticalAmplitude);
    TARROW_FIELD(m_VerticalAnimationCurve);
    TARROW_FIELD(m_RotationAmplitude);
    TARROW_FIELD(m_VelocityInfluence);
    TARROW_FIELD(m_PositionOffset);
    TARROW_FIELD(m_RotationOffset);
});
