#include "game/core/player/CameraAnimator.h"

#include "engine/core/Reflection.h"
#include "game/core/player/FirstPersonCharacterController.h"

namespace Tarrow::Core::Player {

using Animation::BreathAnimationMode;

void CameraAnimator::Start() {
    if (!m_FPController) {
        // Without the controller there is no motion state to bob by and no event to react to.
        engine::Log::Error("CameraAnimator on '{}' needs m_FPController; the camera animator is disabled",
                           gameObject().name);
        SetEnabled(false);
        return;
    }
    // The start step may run again on a reused object; the handlers are attached once per controller.
    if (m_Subscribed.get() == m_FPController.get()) return;
    Unsubscribe();
    FirstPersonCharacterController& controller = *m_FPController;
    m_Subscribed = &controller;
    m_PreJumpToken = controller.PreJumpEvent.Subscribe([this] { CameraBraceForJump(); });
    m_JumpToken = controller.JumpEvent.Subscribe([this] { CameraJump(); });
    m_LandingToken = controller.LandingEvent.Subscribe([this](float damage) { CameraLanding(damage); });
    m_VaultToken = controller.VaultEvent.Subscribe([this] { Vault(); });
    m_GettingUpToken = controller.GettingUpEvent.Subscribe([this] { Vault(); });
}

void CameraAnimator::Update() {
    if (!m_FPController) return;
    const FirstPersonCharacterController& controller = *m_FPController;
    m_MotionAnimation.MovementAnimation(controller);

    const bool aiming = controller.IsAiming();
    const bool breathing = m_BreathAnimationMode == BreathAnimationMode::Unrestricted ||
                           (m_BreathAnimationMode == BreathAnimationMode::DisableWhenAim && !aiming) ||
                           (m_BreathAnimationMode == BreathAnimationMode::EnableWhenAim && aiming);
    m_MotionAnimation.BreathingAnimation(breathing ? 1.0f : 0.0f);

    if (m_MotionAnimation.Lean()) {
        const MotionState state = controller.State();
        if (state == MotionState::Running || state == MotionState::Climbing || state == MotionState::Flying)
            m_LeanDirection = 0;
        m_MotionAnimation.LeanAnimation(m_LeanDirection);
    }
}

void CameraAnimator::OnDestroy() { Unsubscribe(); }

void CameraAnimator::Unsubscribe() {
    if (FirstPersonCharacterController* controller = m_Subscribed.get()) {
        controller->PreJumpEvent.Unsubscribe(m_PreJumpToken);
        controller->JumpEvent.Unsubscribe(m_JumpToken);
        controller->LandingEvent.Unsubscribe(m_LandingToken);
        controller->VaultEvent.Unsubscribe(m_VaultToken);
        controller->GettingUpEvent.Unsubscribe(m_GettingUpToken);
    }
    m_Subscribed = nullptr;
}

void CameraAnimator::CameraBraceForJump() { StartCoroutine(m_MotionAnimation.m_BraceForJumpAnimation.Play()); }
void CameraAnimator::CameraJump() { StartCoroutine(m_MotionAnimation.m_JumpAnimation.Play()); }
void CameraAnimator::CameraLanding(float) { StartCoroutine(m_MotionAnimation.m_LandingAnimation.Play()); }
void CameraAnimator::Vault() { StartCoroutine(m_MotionAnimation.m_VaultAnimation.Play()); }
void CameraAnimator::Hit() { StartCoroutine(m_MotionAnimation.HitAnimation()); }

void CameraAnimator::ApplyRecoil(bool cameraRecoil, engine::Vector3 minCameraRecoilRotation,
                                 engine::Vector3 maxCameraRecoilRotation, float cameraRecoilDuration,
                                 float cameraReturnDuration) {
    m_MotionAnimation.SetCameraRecoil(cameraRecoil);
    m_MotionAnimation.SetMinCameraRecoilRotation(minCameraRecoilRotation);
    m_MotionAnimation.SetMaxCameraRecoilRotation(maxCameraRecoilRotation);
    m_MotionAnimation.SetCameraRecoilDuration(cameraRecoilDuration);
    m_MotionAnimation.SetCameraReturnDuration(cameraReturnDuration);
    StartCoroutine(m_MotionAnimation.RecoilAnimation(true));
}

void CameraAnimator::GrenadeExplosion() {
    if (m_CurrentShakeRoutine) StopCoroutine(m_CurrentShakeRoutine);
    m_CurrentShakeRoutine = StartCoroutine(m_MotionAnimation.Shake(m_MotionAnimation.ExplosionShake()));
}

}  // namespace Tarrow::Core::Player

TARROW_REFLECT(Tarrow::Core::Player::CameraAnimator, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_FPController);
    TARROW_FIELD(m_BreathAnimationMode);
    TARROW_FIELD(m_MotionAnimation);
    c.op("CameraBraceForJump", &Tarrow::Core::Player::CameraAnimator::CameraBraceForJump);
    c.op("CameraJump", &Tarrow::Core::Player::CameraAnimator::CameraJump);
    c.op("CameraLanding", &Tarrow::Core::Player::CameraAnimator::CameraLanding);
    c.op("GrenadeExplosion", &Tarrow::Core::Player::CameraAnimator::GrenadeExplosion);
    c.op("Hit", &Tarrow::Core::Player::CameraAnimator::Hit);
    c.op("Vault", &Tarrow::Core::Player::CameraAnimator::Vault);
});
