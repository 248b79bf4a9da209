#include "game/core/player/CameraAnimator.h"

#include "engine/core/Reflection.h"
#include "engine/physics/Physics.h"
#include "game/core/input/InputManager.h"
#include "game/core/managers/GameplayManager.h"
#include "game/core/player/FirstPersonCharacterController.h"

namespace Tarrow::Core::Player {

using Animation::BreathAnimationMode;
using Input::InputManager;
using Managers::ActionMode;

void CameraAnimator::Start() {
    if (!m_FPController) {
        // Without the controller there is no motion state to bob by and no event to react to.
        engine::Log::Error("CameraAnimator on '{}' needs m_FPController; the camera animator is disabled",
                           gameObject().name);
        SetEnabled(false);
        return;
    }
    m_LeanLeft = InputManager::FindButton("Lean Left");
    m_LeanRight = InputManager::FindButton("Lean Right");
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
        UpdateLeanDirection();
        m_MotionAnimation.LeanAnimation(m_LeanDirection);
    }
}

void CameraAnimator::UpdateLeanDirection() {
    const MotionState state = m_FPController->State();
    if (state == MotionState::Running || state == MotionState::Climbing || state == MotionState::Flying) {
        m_LeanDirection = 0;
        return;
    }
    const Managers::GameplayManager* manager = Managers::GameplayManager::Instance();
    const ActionMode style = manager ? manager->LeanStyle() : ActionMode::Toggle;
    if (style == ActionMode::Hold) {
        const bool left = InputManager::GetButton(m_LeanLeft), right = InputManager::GetButton(m_LeanRight);
        if (left && !right) m_LeanDirection = CanLean(-1) ? -1 : 0;
        else if (right && !left) m_LeanDirection = CanLean(1) ? 1 : 0;
        else if (!left && !right) m_LeanDirection = 0;
        return;  // both held: as it was
    }
    // Toggle: a press leans from upright and returns upright from either side.
    if (InputManager::GetButtonDown(m_LeanLeft)) m_LeanDirection = m_LeanDirection == 0 ? -1 : 0;
    if (InputManager::GetButtonDown(m_LeanRight)) {
        m_LeanDirection = m_LeanDirection == 0 ? 1 : 0;
    } else if (m_LeanDirection != 0 && !CanLean(m_LeanDirection)) {
        m_LeanDirection = 0;  // something came in the way
    }
}

bool CameraAnimator::CanLean(int direction) const {
    if (!m_FPController) return false;
    const engine::Transform& body = m_FPController->transform();
    const float amount = m_MotionAnimation.LeanAmount();
    const engine::Vector3 side =
        body.TransformDirection(direction < 0 ? engine::Vector3::left() : engine::Vector3::right()).normalized();
    engine::RaycastHit hit;
    return !engine::Physics::SphereCast(body.position(), amount, side, hit, amount * 2.0f, engine::Physics::AllLayers,
                                        engine::QueryTriggerInteraction::Ignore);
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
