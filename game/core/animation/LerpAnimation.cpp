/*
 * Moves a position and rotation offset out to the targets and back to zero, one step per physics
 * update, by ending the outward routine in the return one that can also run alone.
 */
#include "game/core/animation/LerpAnimation.h"

#include "engine/core/Reflection.h"

namespace Tarrow::Core::Animation {

using engine::Time;
using engine::Vector3;

engine::Routine LerpAnimation::Play() {
    // Starting from the current offset keeps a play begun during another from jumping back to
    // zero.
    const Vector3 fromPosition = m_Position, fromRotation = m_Rotation;
    for (float t = 0; t < m_Duration; t += Time::deltaTime()) {
        m_Position = Vector3::Lerp(fromPosition, m_TargetPosition, t / m_Duration);
        m_Rotation = Vector3::Lerp(fromRotation, m_TargetRotation, t / m_Duration);
        co_await engine::WaitForFixedUpdate();
    }
    co_await Return();
}

engine::Routine LerpAnimation::Stop() { return Return(); }

engine::Routine LerpAnimation::Return() {
    for (float t = 0; t < m_ReturnDuration; t += Time::deltaTime()) {
        m_Position = Vector3::Lerp(m_TargetPosition, Vector3::zero(), t / m_ReturnDuration);
        m_Rotation = Vector3::Lerp(m_TargetRotation, Vector3::zero(), t / m_ReturnDuration);
        co_await engine::WaitForFixedUpdate();
    }
    // The loop ends before the fraction reaches 1, so the exact rest pose is set here.
    m_Position = Vector3::zero();
    m_Rotation = Vector3::zero();
}

}  // namespace Tarrow::Core::Animation

TARROW_REFLECT_STRUCT(Tarrow::Core::Animation::LerpAnimation, [](auto& c) {
    TARROW_FIELD(m_TargetPosition);
    TARROW_FIELD(m_TargetRotation);
    TARROW_FIELD(m_Duration);
    TARROW_FIELD(m_ReturnDuration);
});
