// A short out-and-back offset (bracing, take-off, landing dip, vault): from where it is to its targets in
// m_Duration, then back to rest in m_ReturnDuration. Played as a timed routine of the owner; several plays
// may overlap, each writing its own values in turn.
#pragma once

#include "engine/core/Core.h"

namespace Tarrow::Core::Animation {

class LerpAnimation {
public:
    static constexpr const char* kReflectedStruct = "LerpAnimation";

    engine::Vector3 m_TargetPosition;
    engine::Vector3 m_TargetRotation;  // Euler degrees
    float m_Duration = 0.0f;           // seconds out
    float m_ReturnDuration = 0.0f;     // seconds back

    LerpAnimation() = default;
    LerpAnimation(engine::Vector3 targetPosition, engine::Vector3 targetRotation, float duration,
                  float returnDuration)
        : m_TargetPosition(targetPosition),
          m_TargetRotation(targetRotation),
          m_Duration(duration),
          m_ReturnDuration(returnDuration) {}

    // The current offsets; zero at rest.
    engine::Vector3 Position() const { return m_Position; }
    engine::Vector3 Rotation() const { return m_Rotation; }

    void SetTargets(engine::Vector3 targetPosition, engine::Vector3 targetRotation) {
        m_TargetPosition = targetPosition;
        m_TargetRotation = targetRotation;
    }

    // Out to the targets, then back to rest; both halves advance once per physics step. The animation must
    // outlive the routine (owners keep it as a member and run the routine on themselves).
    engine::Routine Play();
    // Only the way back, from the targets to rest.
    engine::Routine Stop();

private:
    engine::Routine Return();

    engine::Vector3 m_Position;
    engine::Vector3 m_Rotation;
};

}  // namespace Tarrow::Core::Animation
