// The player's slide out of a run: when it starts, its push and length, its sound, and getting up after it.

#include "game/core/player/FirstPersonCharacterController.h"

#include "game/core/input/InputManager.h"

namespace Tarrow::Core::Player {

using engine::Mathf;
using engine::Time;
using engine::Vector3;
using Input::InputManager;
using Managers::AudioEmitter;

namespace {
constexpr float k_SlidingHeight = 0.9f;  // the capsule's height while sliding
}  // namespace

void FirstPersonCharacterController::StartSlidingIfAsked() {
    if (!m_Sliding || m_IsSliding || m_LowerBodyDamaged || m_State != MotionState::Running) return;
    if (!InputManager::GetButtonDown(m_CrouchButton)) return;
    if (!(m_StaminaAmount > 0.4f * m_MaxStaminaAmount) || !(Time::time() > m_NextSlidingTime)) return;
    // Nothing ahead at foot level makes the angle negative: downhill and flat ground always pass.
    if (!(m_GroundRelativeAngle < m_SlidingSlopeLimit)) return;
    m_IsSliding = true;
    m_SlidingStartPosition = transform().position();
    m_SlidingStartDirection = transform().forward();
}

void FirstPersonCharacterController::ContinueOrEndSliding() {
    engine::Transform& self = transform();
    const Vector3 position = self.position();
    const bool ends = m_State != MotionState::Running ||
                      Vector3::Distance(position, m_SlidingStartPosition) > m_DesiredSlidingDistance ||
                      Vector3::Dot(self.forward(), m_SlidingStartDirection) <= 0.0f ||
                      m_GroundRelativeAngle > m_SlidingSlopeLimit;
    if (!ends) {
        if (!m_PreviouslySliding) {
            m_PreviouslySliding = true;
            StartSlidingEvent.Invoke();
        }
        ScaleCapsuleForCrouching(true, k_SlidingHeight, 2.0f * m_CrouchingSpeed);
        if (m_OverrideCameraPitchLimit)
            m_CameraController.OverrideCameraPitchLimit(true, m_SlidingCameraPitch.x, m_SlidingCameraPitch.y);
        return;
    }

    m_IsSliding = false;
    m_PreviouslySliding = false;
    m_NextSlidingTime = Time::time() + m_DelayToGetUp;
    m_DesiredSlidingDistance = m_SlidingDistance.x;
    if (AudioEmitter* feet = Feet()) feet->Stop();
    if (m_StandAfterSliding) {
        // Stand up where there is room; under a low ceiling stay crouched.
        m_IsCrouched = PreventStandingInLowHeadroom(position);
    } else {
        m_Running = false;
        m_IsCrouched = true;
    }
    GettingUpEvent.Invoke();
    if (m_OverrideCameraPitchLimit) m_CameraController.OverrideCameraPitchLimit(false, 0.0f, 0.0f);
}

void FirstPersonCharacterController::CutOffSliding() {
    m_IsSliding = false;
    if (AudioEmitter* feet = Feet()) feet->Stop();
    engine::CapsuleCollider& capsule = *m_Capsule;
    capsule.height = m_CharacterHeight;
    capsule.radius = m_CharacterShoulderWidth * 0.5f;
    capsule.center = Vector3::zero();
    if (engine::Transform* eye = m_MainCamera.get()) eye->SetLocalPosition({0.0f, 0.4f * m_CharacterHeight, 0.0f});
    if (m_OverrideCameraPitchLimit) m_CameraController.OverrideCameraPitchLimit(false, 0.0f, 0.0f);
}

void FirstPersonCharacterController::ApplySlidingThrust() {
    engine::Rigidbody& body = *m_RigidBody;
    if (!(body.velocity().sqrMagnitude() < m_SlidingThrust * m_SlidingThrust)) return;
    const float thrust = SlidingThrustAfter(Vector3::Distance(transform().position(), m_SlidingStartPosition));
    body.AddForce(Vector3::ProjectOnPlane(transform().forward(), m_GroundContactNormal) * thrust,
                  engine::ForceMode::Impulse);
}

void FirstPersonCharacterController::PlaySlidingSound() {
    if (!m_Footsteps || !m_Surface) return;
    Surface::SurfaceType* surface = m_Surface->GetSurfaceType(m_GroundContactPoint, m_TriangleIndex);
    AudioEmitter* feet = Feet();
    if (!surface || !feet) return;
    // A slide clip already sliding on goes on: drawing again each frame would pick another clip and restart.
    if (feet->IsPlaying() && feet->m_Source) {
        const engine::AudioClip* playing = feet->m_Source->clip.get();
        for (const auto& clip : surface->m_SlidingSounds)
            if (clip.get() == playing) return;
    }
    feet->Play(surface->GetRandomSlidingSound(), m_SlidingVolume);
}

float FirstPersonCharacterController::NextDesiredSlidingDistance(bool running, float deltaTime) const {
    const float target = running ? m_SlidingDistance.y * WeightFactor() : m_SlidingDistance.x;
    const float next = Mathf::MoveTowards(m_DesiredSlidingDistance, target, deltaTime * (running ? 2.0f : 3.0f));
    return Mathf::Max(next, m_SlidingDistance.x);
}

float FirstPersonCharacterController::SlidingThrustAfter(float distance) const {
    // A zero length (the shortest slide set to 0) counts as a slide already covered.
    const float covered = m_DesiredSlidingDistance > 0.0f ? Mathf::Clamp01(distance / m_DesiredSlidingDistance) : 1.0f;
    return SlidingThrust() + (m_CrouchForce - SlidingThrust()) * covered;
}

}  // namespace Tarrow::Core::Player
