// The player's locomotion: the push of the input on the ground and in the air, running, the ground check
// and the motion state it settles on.

#include "game/core/player/FirstPersonCharacterController.h"

#include "game/core/input/InputManager.h"
#include "game/core/surface/ColliderExtension.h"

namespace Tarrow::Core::Player {

using engine::Mathf;
using engine::Physics;
using engine::QueryTriggerInteraction;
using engine::RaycastHit;
using engine::Vector2;
using engine::Vector3;
using Input::InputManager;
using Managers::ActionMode;

// In any style other than hold, each press flips the run. Strafing without forward input, backing
// up, aiming, climbing or leg damage clears the flag, so a toggled run has to be pressed again
// afterwards.
void FirstPersonCharacterController::CheckRunning(Vector2 input) {
    if (m_LowerBodyDamaged || !(input.y > 0.0f) || m_IsAiming || m_Climbing) {
        m_Running = false;
    } else if (SprintStyle() == ActionMode::Hold) {
        m_Running = InputManager::GetButton(m_RunButton);
    } else if (InputManager::GetButtonDown(m_RunButton)) {
        m_Running = !m_Running;
    }
}

void FirstPersonCharacterController::ApplyInputVelocityChange(Vector2 input) {
    if (m_IsSliding) {
        ApplySlidingThrust();  // a slide is pushed by its own thrust, whatever the input
        return;
    }
    if (!(Mathf::Abs(input.x) > Mathf::Epsilon) && !(Mathf::Abs(input.y) > Mathf::Epsilon)) return;

    engine::Transform& body = transform();
    const Vector3 desired = body.forward() * input.y + body.right() * input.x;
    // On a slope the push follows the ground plane instead of driving into it or off it. A
    // near-zero normal defines no plane, so the raw direction is used.
    Vector3 push = m_GroundContactNormal.sqrMagnitude() < Mathf::Epsilon
                       ? desired
                       : Vector3::ProjectOnPlane(desired, m_GroundContactNormal);
    // Diagonal input must not be faster: (1, 1) gives a squared length of 2 and is cut back to
    // length 1. Shorter input keeps its strength.
    if (desired.sqrMagnitude() > 1.0f) push = push.normalized();

    const float target = CurrentTargetForce();
    push = push * (m_IsGrounded ? target : target * m_AirControlPercent);
    // The target acts as a speed cap: at or above it no impulse is added. Vertical speed counts
    // too, so a fast fall also ends steering in the air.
    if (m_RigidBody->velocity().sqrMagnitude() < target * target)
        m_RigidBody->AddForce(push, engine::ForceMode::Impulse);
}

// Called from ApplyGravityAndJumping when the ground was just lost without a jump. On steep ground
// within reach it removes the velocity along the surface normal, so the body follows the slope.
void FirstPersonCharacterController::StickToGroundHelper() {
    const float radius = m_Capsule->radius;
    RaycastHit hit;
    if (Physics::SphereCast(transform().position(), radius * 0.9f, -transform().up(), hit, (1.0f - radius) + 0.1f,
                            Physics::AllLayers, QueryTriggerInteraction::Ignore) &&
        Mathf::Abs(m_GroundRelativeAngle) >= m_SlopeLimit)
        m_RigidBody->SetVelocity(Vector3::ProjectOnPlane(m_RigidBody->velocity(), hit.normal));
}

void FirstPersonCharacterController::UpdateState() {
    if (!m_RigidBody || !m_Capsule) return;
    const bool noInput = GetInput().sqrMagnitude() < 1e-10f;
    m_State = NextState(m_RigidBody->velocity().sqrMagnitude(), noInput,
                        m_FallingStartPos.y - transform().position().y, m_Capsule->height);
}

void FirstPersonCharacterController::CheckGroundStatus() {
    if (!m_Capsule) return;
    if (!m_Climbing) m_PreviouslyGrounded = m_IsGrounded;
    // Must be stored before m_Jumping is cleared below: UpdateFallAndLanding uses it to report
    // even a low jump as a landing with zero damage.
    m_PreviouslyJumping = m_Jumping;
    // This still reads the angle of the previous check, since the new one is measured only after
    // the cast. Steep ground then shortens the cast's reach.
    m_SlopedSurface = Mathf::Abs(m_GroundRelativeAngle) > m_SlopeLimit;

    const float radius = m_Capsule->radius;
    const float extra = m_SlopedSurface ? 0.05f : m_StepOffset;
    RaycastHit hit;
    if (Physics::SphereCast(transform().position(), radius * 0.9f, -transform().up(), hit, (1.0f - radius) + extra,
                            Physics::AllLayers, QueryTriggerInteraction::Ignore)) {
        m_GroundContactNormal = hit.normal;
        m_GroundContactPoint = hit.point;
        m_GroundRelativeAngle = CalculateGroundRelativeAngle(false);
        // Ground that is too steep still supplies normal, contact point and surface, but does not
        // count as grounded. An angle exactly at the limit is not grounded either.
        m_IsGrounded = Mathf::Abs(m_GroundRelativeAngle) < m_SlopeLimit;
        m_TriangleIndex = hit.triangleIndex;
        m_Surface = Surface::ColliderExtension::GetSurface(hit.collider.get());
    } else {
        m_IsGrounded = false;
        m_IsCrouched = false;  // leaving the ground always stands the player up
        m_GroundContactNormal = Vector3::up();
    }
    // Only the change from air to ground ends a jump. Right after take-off the cast can still
    // reach the floor, and clearing the flag then would cancel the jump.
    if (!m_PreviouslyGrounded && m_IsGrounded && m_Jumping) m_Jumping = false;
}

// The size is the slope under the body's centre, 0 if the ray finds nothing. The sign tells
// whether something rises ahead at foot level: a 30 degree slope gives 30 facing uphill and -30
// facing down into the open.
float FirstPersonCharacterController::CalculateGroundRelativeAngle(bool ignoreEnvironment) {
    const Vector3 position = transform().position();
    RaycastHit hit;
    Vector3 normal = Vector3::up();
    if (Physics::Raycast(position, Vector3::down(), hit, m_Capsule->height + m_StepOffset, Physics::AllLayers,
                         QueryTriggerInteraction::Ignore))
        normal = hit.normal;
    const float angle = Vector3::Angle(normal, Vector3::up());
    if (ignoreEnvironment) return angle;
    const Vector3 feet = position - Vector3(0.0f, m_CharacterHeight * 0.5f - m_StepOffset, 0.0f);
    const bool riseAhead = Physics::Raycast(feet, transform().forward(), 2.0f * m_CharacterHeight, Physics::AllLayers,
                                            QueryTriggerInteraction::Ignore);
    return riseAhead ? angle : -angle;
}

float FirstPersonCharacterController::WalkingForce() const {
    // Injured legs limp at a fixed share of the speed, whatever is carried.
    return m_LowerBodyDamaged ? m_WalkingForce * 0.7f : m_WalkingForce * WeightFactor();
}

// Crouching wins over running, and running over climbing. With a walking force of 5, a multiplier
// of 2 and half the stamina, running gives 5 * (1 + 1 * 0.5) = 7.5.
float FirstPersonCharacterController::CurrentTargetForce() const {
    if (m_IsCrouched) return m_CrouchForce;
    if (m_Running) {
        // Running slows down as stamina runs out, to walking speed when it is gone.
        if (m_Stamina) return WalkingForce() * (1.0f + (m_RunMultiplier - 1.0f) * StaminaPercent());
        return WalkingForce() * m_RunMultiplier;
    }
    if (m_State == MotionState::Climbing) return m_ClimbingSpeed;
    return WalkingForce();
}

MotionState FirstPersonCharacterController::NextState(float bodySpeedSqr, bool noInput, float heightFallen,
                                                      float capsuleHeight) const {
    const float ctf = CurrentTargetForce();
    // Speeds are compared squared: a target of 5 gives 0.1 * 25 = 2.5, so below about 1.6 the
    // player counts as stopped. A slide ends much earlier, at about 95% of the crouch force, but
    // never on steep ground.
    const bool stopped = m_IsSliding ? (bodySpeedSqr < 0.9f * m_CrouchForce * m_CrouchForce && !m_SlopedSurface)
                                     : bodySpeedSqr < 0.1f * ctf * ctf;
    if (m_IsGrounded) {
        const bool moving = !stopped && !m_IsCrouched && !noInput;
        if (m_Running && moving) return MotionState::Running;
        if (!m_Running && moving && !m_IsSliding) return MotionState::Walking;
        // A slide needs no input to count as running; it lasts until it has slowed enough.
        if (m_IsSliding && !stopped) return MotionState::Running;
        if (m_IsCrouched && !noInput && !stopped && !m_IsSliding) return MotionState::Crouched;
        return MotionState::Idle;
    }
    if (m_Climbing) return MotionState::Climbing;
    if (heightFallen >= m_StepOffset + capsuleHeight) return MotionState::Flying;
    // Small drops and low hops keep the last state, so speed and footsteps do not flicker at every
    // step down.
    return m_State;
}

}  // namespace Tarrow::Core::Player
