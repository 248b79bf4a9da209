// The player's jumps, the extra gravity of the air, and landings: the fall's height and the damage it does.

#include "game/core/player/FirstPersonCharacterController.h"

namespace Tarrow::Core::Player {

using engine::Mathf;
using engine::Physics;
using engine::Vector2;
using engine::Vector3;

void FirstPersonCharacterController::PerformJump() {
    if (!m_Jumping) m_Jump = true;
}

void FirstPersonCharacterController::ApplyGravityAndJumping(Vector2 input) {
    engine::Rigidbody& body = *m_RigidBody;
    if (m_IsGrounded || m_Climbing) {
        if (m_Jump) {
            body.drag = 0.0f;
            const Vector3 velocity = body.velocity();
            body.SetVelocity({velocity.x, 0.0f, velocity.z});
            body.AddForce(Vector3::up() * (JumpForce() * 10.0f), engine::ForceMode::Impulse);
            m_Jumping = true;
            if (!m_Climbing) JumpEvent.Invoke();
        } else if (!m_Jumping) {
            // Jumps and falls take the drag away; on the ground the body's own drag applies again, or every
            // walk after the first jump would glide on as if on ice.
            body.drag = m_GroundDrag;
        }
        // At rest with no input the body sleeps, so it does not creep down slopes.
        if (!(Mathf::Abs(input.x) > Mathf::Epsilon) && !(Mathf::Abs(input.y) > Mathf::Epsilon) && !m_Jumping &&
            body.velocity().magnitude() < 1.0f)
            body.Sleep();
        return;
    }

    body.drag = 0.0f;
    const Vector3 gravity = Physics::gravity();
    // Extra gravity in the air makes falls and jumps snappier than the engine's alone.
    if (body.velocity().magnitude() < Mathf::Abs(gravity.y * m_CharacterWeight * 0.5f))
        body.AddForce(gravity, engine::ForceMode::Impulse);
    if (m_PreviouslyGrounded && !m_Jumping) StickToGroundHelper();
}

void FirstPersonCharacterController::UpdateFallAndLanding() {
    const Vector3 position = transform().position();
    if (!m_IsGrounded) {
        if (m_PreviouslyGrounded || m_Climbing) {
            m_FallingStartPos = position;
            m_PreviouslyGrounded = false;
        }
        return;
    }
    if (m_PreviouslyGrounded) return;

    // The first frame on the ground after a fall or a jump.
    m_FallDistance = m_FallingStartPos.y - position.y;
    if (auto damage = LandingDamage(m_FallDistance, m_SlopedSurface, m_PreviouslyJumping, Physics::gravity().y))
        LandingEvent.Invoke(*damage);
    m_FallDistance = 0.0f;
    m_PreviouslyGrounded = true;
    m_SlopedSurface = false;
    if (m_OverrideCameraPitchLimit) m_CameraController.OverrideCameraPitchLimit(false, 0.0f, 0.0f);
}

float FirstPersonCharacterController::JumpForce() const {
    return (m_Stamina && m_WeightAffectJump) ? m_JumpForce * WeightFactor() : m_JumpForce;
}

std::optional<float> FirstPersonCharacterController::LandingDamage(float fallDistance, bool slopedSurface,
                                                                   bool previouslyJumping, float gravityY) const {
    // Steep ground takes the fall as a slide: it never hurts.
    if (fallDistance > m_HeightThreshold && !slopedSurface)
        return Mathf::Round(m_DamageMultiplier * -gravityY * (fallDistance - m_HeightThreshold));
    if (fallDistance >= m_StepOffset + m_CharacterHeight * 0.5f || previouslyJumping) return 0.0f;
    return std::nullopt;
}

}  // namespace Tarrow::Core::Player
