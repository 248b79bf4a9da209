// The player's vault over low obstacles: the check of what lies ahead and the move over its top.

#include "game/core/player/FirstPersonCharacterController.h"

namespace Tarrow::Core::Player {

using engine::Mathf;
using engine::Physics;
using engine::QueryTriggerInteraction;
using engine::RaycastHit;
using engine::Time;
using engine::Vector3;

engine::Routine FirstPersonCharacterController::Vault(Vector3 targetPosition) {
    const Vector3 initial = m_RigidBody->position();
    const Vector3 destination = initial + targetPosition;
    m_IsVaulting = true;
    m_IsControllable = false;
    m_Capsule->SetEnabled(false);
    for (float t = 0.0f; t <= m_VaultDuration; t += Time::deltaTime()) {
        if (!m_RigidBody || !m_Capsule) break;  // the body or its shape was removed mid-vault
        const float s = t / m_VaultDuration;
        const float k = Mathf::Clamp01(s * m_VaultAnimationCurve.Evaluate(s));
        m_RigidBody->SetPosition(initial + (destination - initial) * k);
        // The vault alone moves the body: what gravity and pushes gave it meanwhile is not kept.
        m_RigidBody->SetVelocity(Vector3::zero());
        co_await engine::WaitForFixedUpdate();
    }
    if (m_RigidBody && !(m_VaultDuration > 0.0f)) m_RigidBody->SetPosition(destination);  // no time to spread it over
    if (m_Capsule) m_Capsule->SetEnabled(true);
    if (m_RigidBody) m_RigidBody->WakeUp();
    m_IsControllable = true;
    m_IsVaulting = false;
}

void FirstPersonCharacterController::CheckObstaclesAhead() {
    if (!m_Capsule) return;
    if (!(m_ReadyToVault && m_Vault)) {
        m_CanVault = false;
        m_ObstaclePosition = Vector3::zero();
        return;
    }
    engine::Transform& self = transform();
    const Vector3 position = self.position();
    const Vector3 forward = self.forward();
    const float radius = m_Capsule->radius;
    RaycastHit hit;
    if (!Physics::SphereCast(position + Vector3(0.0f, 0.05f * m_Capsule->height, 0.0f), 0.75f * radius, forward, hit,
                             radius, m_AffectedLayers, QueryTriggerInteraction::Ignore)) {
        m_CanVault = false;
        return;
    }
    // A movable obstacle (a crate) leaves the last answer standing.
    if (hit.collider && hit.collider->attachedRigidbody()) return;

    const Vector3 up = self.up();
    const float angle = (up.sqrMagnitude() == 0.0f || hit.normal.sqrMagnitude() == 0.0f) ? 0.0f : Vector3::Angle(up, hit.normal);
    // A near-vertical face, low enough, with room to stand one unit ahead.
    m_CanVault = angle > 85.0f && angle < 100.0f && IsValidObstacle() && !PreventStandingInLowHeadroom(position + forward);
    if (!m_CanVault) return;

    RaycastHit top;  // a miss leaves its point at (0, 0, 0)
    Physics::Raycast(position + Vector3(0.0f, 0.6f * m_CharacterHeight, 0.0f) + forward * (2.0f * radius), -up, top,
                     m_CharacterHeight, m_AffectedLayers, QueryTriggerInteraction::Ignore);
    const Vector3 topPoint = top.point.y > position.y ? top.point : hit.point;
    m_ObstaclePosition = Vector3(0.0f, topPoint.y + m_StepOffset, hit.distance * 1.5f);
}

bool FirstPersonCharacterController::IsValidObstacle() {
    const Vector3 origin = transform().position() + Vector3(0.0f, 0.5f * m_CharacterHeight, 0.0f);
    const Vector3 direction = transform().forward().normalized();
    const float radius = m_Capsule->radius;
    // Something at head height ahead is a wall, not an obstacle to vault.
    if (Physics::Raycast(origin, direction, 2.0f * radius, m_AffectedLayers, QueryTriggerInteraction::Ignore))
        return false;
    RaycastHit hit;
    return !Physics::SphereCast(origin, radius, direction, hit, 1.5f * radius, m_AffectedLayers,
                                QueryTriggerInteraction::Ignore);
}

Vector3 FirstPersonCharacterController::VaultOffset(Vector3 bodyPosition, Vector3 forward, Vector3 up) const {
    const float radius = m_Capsule ? m_Capsule->radius : m_CharacterShoulderWidth * 0.5f;
    const float height = m_Capsule ? m_Capsule->height : m_CharacterHeight;
    return forward * (m_ObstaclePosition.z + 2.0f * radius) +
           up * (m_ObstaclePosition.y + 0.5f * height + m_StepOffset - bodyPosition.y);
}

}  // namespace Tarrow::Core::Player
