// One gait of the procedural view and weapon bob (walking, running, limping): how fast and how far the
// transform swings over a stride. A named asset (assets/data/motion/*.json) shared by the motion animations.
#pragma once

#include <optional>

#include "engine/core/Core.h"
#include "game/core/utility/FieldLimits.h"

namespace Tarrow::Core::Animation {

class MotionData : public engine::Object {
public:
    float m_Speed = 1.0f;                // phase speed of the bob; also scales the follow speed
    float m_Smoothness = 1.0f;           // divides the follow speed
    float m_HorizontalAmplitude = 1.0f;  // degrees of side-to-side swing about the vertical axis
    float m_VerticalAmplitude = 1.0f;    // degrees of bob about the sideways axis; scales the velocity tilt
    engine::AnimationCurve m_VerticalAnimationCurve = engine::AnimationCurve::Constant(0, 1, 1);
    float m_RotationAmplitude = 0.0f;    // degrees of roll swing
    float m_VelocityInfluence = 1.0f;    // how much the body's vertical speed tilts the view
    engine::Vector3 m_PositionOffset;    // held while moving
    engine::Vector3 m_RotationOffset;    // degrees, held while moving

    float Speed() const { return m_Speed; }
    float Smoothness() const { return m_Smoothness; }
    float HorizontalAmplitude() const { return m_HorizontalAmplitude; }
    float VerticalAmplitude() const { return m_VerticalAmplitude; }
    const engine::AnimationCurve& VerticalAnimationCurve() const { return m_VerticalAnimationCurve; }
    float RotationAmplitude() const { return m_RotationAmplitude; }
    float VelocityInfluence() const { return m_VelocityInfluence; }
    engine::Vector3 PositionOffset() const { return m_PositionOffset; }
    engine::Vector3 RotationOffset() const { return m_RotationOffset; }

    // The first field outside what a gait may be (a swing past a right angle, a speed that spins the stride, a
    // smoothness of zero or below, a curve key far from the stride's scale), with the reason; empty when all fit.
    // A gait file with one is refused.
    std::optional<FieldFault> FindRangeFault() const;
};

}  // namespace Tarrow::Core::Animation
