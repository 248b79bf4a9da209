#include "game/core/player/FirstPersonCharacterController.h"

#include <cmath>

namespace Tarrow::Core::Player {

using engine::Mathf;

// ---- Derived values ----------------------------------------------------------------------------------------

float FirstPersonCharacterController::WeightFactor() const {
    // Without a weight limit nothing can be carried (SetWeight stores 0), so nothing slows the player.
    if (!m_Stamina || !(m_MaxWeight > 0.0f)) return 1.0f;
    return Mathf::Clamp(1.0f - (1.0f - m_MaxSpeedLoss) * m_Weight / m_MaxWeight, 0.0f, 1.0f);
}

float FirstPersonCharacterController::WalkingForce() const {
    // Injured legs limp at a fixed share of the speed, whatever is carried.
    return m_LowerBodyDamaged ? m_WalkingForce * 0.7f : m_WalkingForce * WeightFactor();
}

float FirstPersonCharacterController::JumpForce() const {
    return (m_Stamina && m_WeightAffectJump) ? m_JumpForce * WeightFactor() : m_JumpForce;
}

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

float FirstPersonCharacterController::StaminaPercent() const {
    // A player configured without stamina has none to show (and must not divide by zero).
    return m_MaxStaminaAmount > 0.0f ? m_StaminaAmount / m_MaxStaminaAmount : 0.0f;
}

void FirstPersonCharacterController::SetWeight(float value) {
    m_Weight = (!m_WeightAffectSpeed || value < 0.0f) ? 0.0f : Mathf::Max(0.0f, Mathf::Min(value, m_MaxWeight));
}

// ---- Computations of the steps -----------------------------------------------------------------------------

std::optional<float> FirstPersonCharacterController::LandingDamage(float fallDistance, bool slopedSurface,
                                                                   bool previouslyJumping, float gravityY) const {
    // Steep ground takes the fall as a slide: it never hurts.
    if (fallDistance > m_HeightThreshold && !slopedSurface)
        return Mathf::Round(m_DamageMultiplier * -gravityY * (fallDistance - m_HeightThreshold));
    if (fallDistance >= m_StepOffset + m_CharacterHeight * 0.5f || previouslyJumping) return 0.0f;
    return std::nullopt;
}

float FirstPersonCharacterController::NextStaminaAmount(float bodySpeedSqr, float deltaTime) const {
    const float ctf = CurrentTargetForce();
    const bool draining = m_Running && !m_IsCrouched && bodySpeedSqr > 0.1f * ctf * ctf;
    const float goal = draining ? 0.0f : m_MaxStaminaAmount;
    const float rate = m_Running ? m_DecrementRatio : m_IncrementRatio;
    return Mathf::MoveTowards(m_StaminaAmount, goal, deltaTime * rate);
}

std::optional<FirstPersonCharacterController::FootstepRequest> FirstPersonCharacterController::FootstepFor(
    MotionState state, float yawTurn, float yawSensitivity) const {
    const float wf = WeightFactor();
    const float ctf = CurrentTargetForce();
    const bool automatic = m_AutomaticallyCalculateIntervals;
    switch (state) {
        case MotionState::Idle:
            // Standing still is silent; turning on the spot shuffles the feet quietly.
            if (!(Mathf::Abs(yawTurn) > yawSensitivity * 0.5f)) return std::nullopt;
            return FootstepRequest{m_CrouchVolume,
                                   automatic ? (6.0f - m_CrouchForce) * 0.2f : m_CrouchBaseInterval * (2.0f - wf)};
        case MotionState::Walking:
            return FootstepRequest{m_WalkingVolume,
                                   automatic ? (11.0f - ctf) * 0.07f : m_WalkingBaseInterval * (2.0f - wf)};
        case MotionState::Running:
            // The configured walking speed, not the weighted one: steps quicken with the run's share of it.
            return FootstepRequest{m_RunningVolume,
                                   automatic ? m_WalkingForce / ctf * 0.25f + 0.15f
                                             : m_RunningBaseInterval * (2.0f - wf) +
                                                   m_WalkingForce / ctf * (m_WalkingBaseInterval - m_RunningBaseInterval)};
        case MotionState::Crouched:
            return FootstepRequest{m_CrouchVolume, automatic ? (11.0f - ctf) * 0.075f : m_CrouchBaseInterval};
        case MotionState::Climbing:
            return FootstepRequest{m_WalkingVolume,
                                   automatic ? (11.0f - m_ClimbingSpeed) * 0.07f : m_ClimbingInterval * (2.0f - wf)};
        case MotionState::Flying:
            break;
    }
    return std::nullopt;
}

MotionState FirstPersonCharacterController::NextState(float bodySpeedSqr, bool noInput, float heightFallen,
                                                      float capsuleHeight) const {
    const float ctf = CurrentTargetForce();
    const bool stopped = m_IsSliding ? (bodySpeedSqr < 0.9f * m_CrouchForce * m_CrouchForce && !m_SlopedSurface)
                                     : bodySpeedSqr < 0.1f * ctf * ctf;
    if (m_IsGrounded) {
        const bool moving = !stopped && !m_IsCrouched && !noInput;
        if (m_Running && moving) return MotionState::Running;
        if (!m_Running && moving && !m_IsSliding) return MotionState::Walking;
        if (m_IsSliding && !stopped) return MotionState::Running;
        if (m_IsCrouched && !noInput && !stopped && !m_IsSliding) return MotionState::Crouched;
        return MotionState::Idle;
    }
    if (m_Climbing) return MotionState::Climbing;
    if (heightFallen >= m_StepOffset + capsuleHeight) return MotionState::Flying;
    return m_State;
}

}  // namespace Tarrow::Core::Player

TARROW_REFLECT(Tarrow::Core::Player::FirstPersonCharacterController, engine::Behaviour, [](auto& c) {
    using C = Tarrow::Core::Player::FirstPersonCharacterController;
    c.field("m_CharacterHeight", &C::m_CharacterHeight);
    c.field("m_CharacterShoulderWidth", &C::m_CharacterShoulderWidth);
    c.field("m_CharacterWeight", &C::m_CharacterWeight);
    c.field("m_AllowJump", &C::m_AllowJump);
    c.field("m_AllowRun", &C::m_AllowRun);
    c.field("m_AllowCrouch", &C::m_AllowCrouch);
    c.field("m_CrouchingHeight", &C::m_CrouchingHeight);
    c.field("m_CrouchingSpeed", &C::m_CrouchingSpeed);
    c.field("m_StepOffset", &C::m_StepOffset);
    c.field("m_SlopeLimit", &C::m_SlopeLimit);
    c.field("m_WalkingForce", &C::m_WalkingForce);
    c.field("m_CrouchForce", &C::m_CrouchForce);
    c.field("m_RunMultiplier", &C::m_RunMultiplier);
    c.field("m_AirControlPercent", &C::m_AirControlPercent);
    c.field("m_JumpForce", &C::m_JumpForce);
    c.field("m_JumpDelay", &C::m_JumpDelay);
    c.field("m_HeightThreshold", &C::m_HeightThreshold);
    c.field("m_DamageMultiplier", &C::m_DamageMultiplier);
    c.field("m_Ladder", &C::m_Ladder);
    c.field("m_ClimbingSpeed", &C::m_ClimbingSpeed);
    c.field("m_Sliding", &C::m_Sliding);
    c.field("m_SlidingThrust", &C::m_SlidingThrust);
    c.field("m_SlidingDistance", &C::m_SlidingDistance);
    c.field("m_SlidingSlopeLimit", &C::m_SlidingSlopeLimit);
    c.field("m_DelayToGetUp", &C::m_DelayToGetUp);
    c.field("m_StandAfterSliding", &C::m_StandAfterSliding);
    c.field("m_OverrideCameraPitchLimit", &C::m_OverrideCameraPitchLimit);
    c.field("m_SlidingCameraPitch", &C::m_SlidingCameraPitch);
    c.field("m_Vault", &C::m_Vault);
    c.field("m_AllowWallJumping", &C::m_AllowWallJumping);
    c.field("m_VaultAnimationCurve", &C::m_VaultAnimationCurve);
    c.field("m_VaultDuration", &C::m_VaultDuration);
    c.field("m_Stamina", &C::m_Stamina);
    c.field("m_MaxStaminaAmount", &C::m_MaxStaminaAmount);
    c.field("m_IncrementRatio", &C::m_IncrementRatio);
    c.field("m_DecrementRatio", &C::m_DecrementRatio);
    c.field("m_WeightAffectSpeed", &C::m_WeightAffectSpeed);
    c.field("m_WeightAffectJump", &C::m_WeightAffectJump);
    c.field("m_Fatigue", &C::m_Fatigue);
    c.field("m_StaminaThreshold", &C::m_StaminaThreshold);
    c.field("m_MaximumBreathVolume", &C::m_MaximumBreathVolume);
    c.field("m_Footsteps", &C::m_Footsteps);
    c.field("m_AutomaticallyCalculateIntervals", &C::m_AutomaticallyCalculateIntervals);
    c.field("m_WalkingBaseInterval", &C::m_WalkingBaseInterval);
    c.field("m_RunningBaseInterval", &C::m_RunningBaseInterval);
    c.field("m_CrouchBaseInterval", &C::m_CrouchBaseInterval);
    c.field("m_ClimbingInterval", &C::m_ClimbingInterval);
    c.field("m_WalkingVolume", &C::m_WalkingVolume);
    c.field("m_CrouchVolume", &C::m_CrouchVolume);
    c.field("m_RunningVolume", &C::m_RunningVolume);
    c.field("m_JumpVolume", &C::m_JumpVolume);
    c.field("m_CrouchingVolume", &C::m_CrouchingVolume);
    c.field("m_SlidingVolume", &C::m_SlidingVolume);
    c.field("m_MaxWeight", &C::m_MaxWeight);
    c.field("m_MaxSpeedLoss", &C::m_MaxSpeedLoss);
});
