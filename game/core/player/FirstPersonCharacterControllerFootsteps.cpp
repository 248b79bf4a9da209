// The player's footsteps: the step cycle of each motion state, the surface's step and jump sounds.

#include "game/core/player/FirstPersonCharacterController.h"

namespace Tarrow::Core::Player {

using engine::Mathf;
using engine::Time;
using Managers::AudioEmitter;
using Managers::AudioManager;

void FirstPersonCharacterController::FootStepCycle() {
    if (m_IsSliding) {
        PlaySlidingSound();
        return;
    }
    if (!m_Surface) return;
    auto step = FootstepFor(m_State, m_CameraController.CurrentYaw(), m_CameraController.CurrentSensitivity().x);
    if (step) OnFootStrike(step->m_Volume, step->m_Interval);
}

void FirstPersonCharacterController::OnFootStrike(float volume, float stepLength) {
    if (Time::time() < m_NextStep) return;
    m_NextStep = Time::time() + stepLength;
    Surface::SurfaceType* surface = m_Surface ? m_Surface->GetSurfaceType(m_GroundContactPoint, m_TriangleIndex) : nullptr;

    if (m_State == MotionState::Climbing) {
        // Hands and feet on the rungs sound only while actually climbing.
        const float target = CurrentTargetForce();
        if (m_FrameInput.sqrMagnitude() >= 1e-10f && m_RigidBody->velocity().sqrMagnitude() >= 0.05f * target * target &&
            surface)
            if (AudioEmitter* feet = Feet()) feet->Play(surface->GetRandomWalkingFootsteps(), volume);
        return;
    }
    if (!surface) return;
    if (m_State == MotionState::Running) {
        // Running steps are one-shots at the feet, so quick steps can overlap.
        if (AudioManager* audio = m_AudioManager.get())
            audio->PlayClipAtPoint(surface->GetRandomSprintingFootsteps(), m_GroundContactPoint, 3, 8, volume, 0);
    } else if (AudioEmitter* feet = Feet()) {
        feet->Play(surface->GetRandomWalkingFootsteps(), volume);
    }
}

void FirstPersonCharacterController::PlayJumpSound() {
    if (!m_Footsteps || !m_Surface) return;
    Surface::SurfaceType* surface = m_Surface->GetSurfaceType(m_GroundContactPoint, m_TriangleIndex);
    if (!surface) return;
    engine::AudioClip* clip = surface->GetRandomJumpSound();
    if (AudioEmitter* feet = Feet()) feet->ForcePlay(clip, m_JumpVolume);
    // Footsteps wait for the jump sound; a missing clip holds nothing back.
    if (clip) m_NextStep = Time::time() + clip->length();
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

}  // namespace Tarrow::Core::Player
