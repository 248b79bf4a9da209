// The player on ladders: entering and leaving a ladder volume, the body's weight held by it, the climbing push.

#include "game/core/player/FirstPersonCharacterController.h"

namespace Tarrow::Core::Player {

using engine::Mathf;
using engine::Time;
using engine::Vector2;
using engine::Vector3;

void FirstPersonCharacterController::ClimbingLadder(bool climbing, Vector3 topEdge,
                                                     Surface::SurfaceIdentifier* surfaceIdentifier) {
    if (!m_Ladder) {
        m_Climbing = false;
        return;
    }
    m_LadderTopEdge = topEdge;
    m_Climbing = climbing;
    if (m_State == MotionState::Climbing) m_Surface = surfaceIdentifier;
}

void FirstPersonCharacterController::HoldOnLadder(bool hold) {
    if (hold == m_HeldByLadder || !m_RigidBody) return;
    // The climbing push is an impulse over the body's mass: a heavy body under gravity would barely creep up
    // the rungs, or sink down them while climbing, so the ladder carries the body's weight while it is on it.
    if (hold) {
        m_BodyUsedGravity = m_RigidBody->useGravity;
        m_RigidBody->useGravity = false;
    } else {
        m_RigidBody->useGravity = m_BodyUsedGravity;
    }
    m_HeldByLadder = hold;
}

void FirstPersonCharacterController::ApplyLadderMovement(Vector2 input) {
    if (!(Mathf::Abs(input.x) > Mathf::Epsilon) && !(Mathf::Abs(input.y) > Mathf::Epsilon)) return;
    engine::Transform& self = transform();
    const Vector3 forward = m_MainCamera ? m_MainCamera->forward() : self.forward();
    const Vector3 move = ClimbingDirection(input, forward, self.up(), self.right(),
                                           m_LadderTopEdge.y - self.position().y, m_Capsule->height);
    const float pulse = ClimbingPulse(Time::time());
    engine::Rigidbody& body = *m_RigidBody;
    if (body.velocity().sqrMagnitude() < m_ClimbingSpeed * m_ClimbingSpeed)
        body.AddForce({move.x * m_ClimbingSpeed, move.y * m_ClimbingSpeed * pulse, move.z * m_ClimbingSpeed},
                      engine::ForceMode::Impulse);
}

Vector3 FirstPersonCharacterController::ClimbingDirection(Vector2 input, Vector3 cameraForward, Vector3 up,
                                                          Vector3 right, float heightBelowTop,
                                                          float capsuleHeight) const {
    Vector3 direction = cameraForward;
    // Less than a capsule height below the top the push turns upward, to climb over the edge.
    if (capsuleHeight > heightBelowTop) direction = direction + up * Vector3::Dot(up, up + direction);
    return (direction * input.y + right * input.x).normalized();
}

float FirstPersonCharacterController::ClimbingPulse(float time) const {
    return Mathf::Abs(Mathf::Sin((700.0f - 100.0f * m_ClimbingSpeed) * Mathf::Deg2Rad * time));
}

}  // namespace Tarrow::Core::Player
