/*
 * Turns the character controller's state and events, the health controller's events and the lean
 * and run buttons into calls on one shared m_MotionAnimation. Start finds the buttons, registers
 * the audio source and attaches the event handlers. Each Update then feeds in movement, breathing
 * sway, breath holding and lean, in that order, while the handlers start coroutines that run
 * beside it. Each attached controller is remembered with its tokens, so a repeated Start does not
 * attach twice and OnDestroy can detach what was attached.
 */
#include "game/core/player/CameraAnimator.h"

#include "engine/core/Reflection.h"
#include "engine/physics/Physics.h"
#include "game/core/input/InputManager.h"
#include "game/core/managers/AudioManager.h"
#include "game/core/managers/GameplayManager.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/core/player/HealthController.h"
#include "game/core/SceneNames.h"

namespace Tarrow::Core::Player {

using Animation::BreathAnimationMode;
using Input::InputManager;
using Managers::ActionMode;
using Managers::AudioEmitter;
using Managers::AudioManager;

namespace {
// A breath held for 4 s and run out at time 100 can be held again after 100 + 3 + 4 = 107.
constexpr float k_BreathRecovery = 3.0f;     // seconds added to the time held before the next hold
// With a 5 s clip the limit is 3.5 s: letting go later than that plays the exhale and starts the
// recovery wait.
constexpr float k_ExhaleAfterShare = 0.7f;   // a breath let go after this share of the clip is exhaled
}  // namespace

void CameraAnimator::Start() {
    if (!m_FPController) {
        // Without the controller there is no motion state to bob by and no event to react to.
        engine::Log::Error("CameraAnimator on '{}' needs m_FPController; the camera animator is disabled",
                           gameObject().name);
        // Nothing has been subscribed on this pass yet, so returning here leaves no half-attached
        // handlers.
        SetEnabled(false);
        return;
    }
    m_LeanRight = InputManager::FindButton("Lean Right");
    m_LeanLeft = InputManager::FindButton("Lean Left");
    m_RunButton = InputManager::FindButton("Run");
    if (AudioManager* audio = AudioManager::Instance()) {
        m_AudioManager = audio;
        m_PlayerGenericSource =
            audio->RegisterSource(Emitters::k_Generic, &transform().root(), Managers::AudioCategory::SFx, 1, 3, 0.3f);
    }
    // The start step may run again on a reused object; the handlers are attached once per controller.
    if (m_SubscribedHealth.get() != m_HealthController.get()) {
        // The old health controller is detached before the new one is attached; otherwise its hits
        // and blasts would go on moving this camera. A null reference means there is nothing left
        // to detach from.
        if (HealthController* old = m_SubscribedHealth.get()) {
            old->ExplosionEvent.Unsubscribe(m_ExplosionToken);
            old->HitEvent.Unsubscribe(m_HitToken);
        }
        // Cleared even when no new health controller follows, so the record never names one whose
        // handlers are gone.
        m_SubscribedHealth = nullptr;
        if (HealthController* health = m_HealthController.get()) {
            m_SubscribedHealth = health;
            m_ExplosionToken = health->ExplosionEvent.Subscribe([this] { GrenadeExplosion(); });
            m_HitToken = health->HitEvent.Subscribe([this] { Hit(); });
        }
    }
    if (!m_HealthController)
        engine::Log::Error("CameraAnimator on '{}' needs m_HealthController; the view will not kick on hits nor "
                           "shake at blasts",
                           gameObject().name);
    // Same controller as before: its handlers are still attached, and subscribing again would
    // start two routines for each jump or landing.
    if (m_Subscribed.get() == m_FPController.get()) return;
    Unsubscribe();
    FirstPersonCharacterController& controller = *m_FPController;
    m_Subscribed = &controller;
    m_PreJumpToken = controller.PreJumpEvent.Subscribe([this] { CameraBraceForJump(); });
    m_JumpToken = controller.JumpEvent.Subscribe([this] { CameraJump(); });
    m_LandingToken = controller.LandingEvent.Subscribe([this](float damage) { CameraLanding(damage); });
    m_VaultToken = controller.VaultEvent.Subscribe([this] { Vault(); });
    // Getting up has no offset of its own and shares the vault's.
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
    // Read before UpdateHoldBreath changes the duration, so the sway stops on the frame after a
    // hold begins and returns on the frame after it ends.
    const bool holdingBreath = m_HoldBreathDuration > 0.0f;
    m_MotionAnimation.BreathingAnimation(breathing && !holdingBreath ? 1.0f : 0.0f);

    if (m_HoldBreathEnabled) UpdateHoldBreath();

    if (m_MotionAnimation.Lean()) {
        UpdateLeanDirection();
        m_MotionAnimation.LeanAnimation(m_LeanDirection);
    }
}

// Leaves m_LeanDirection at -1, 0 or 1 for this frame. Running, climbing and flying force it
// upright before any button is read, so in toggle style the lean does not come back by itself
// afterwards.
void CameraAnimator::UpdateLeanDirection() {
    const MotionState state = m_FPController->State();
    if (state == MotionState::Running || state == MotionState::Climbing || state == MotionState::Flying) {
        m_LeanDirection = 0;
        return;
    }
    const Managers::GameplayManager* manager = Managers::GameplayManager::Instance();
    // Toggle is also the default in the settings asset, so a scene without a manager behaves like
    // one with untouched settings.
    const ActionMode style = manager ? manager->LeanStyle() : ActionMode::Toggle;
    if (style == ActionMode::Hold) {
        const bool left = InputManager::GetButton(m_LeanLeft), right = InputManager::GetButton(m_LeanRight);
        // The side is tested again on each frame the button is held, so the lean drops when
        // something blocks it and resumes once the way is clear.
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

// Advances the held breath by one frame. A hold ends in one of three ways: the clip's length is
// used up, it is let go late with an exhale, or it is let go early without one. The first two set
// m_NextHoldBreathTime; the last leaves it alone, so the breath can be held again at once.
void CameraAnimator::UpdateHoldBreath() {
    const FirstPersonCharacterController& controller = *m_FPController;
    const float now = engine::Time::time();
    const float length = HoldBreathLength();
    const bool holding = InputManager::GetButton(m_RunButton) && now > m_NextHoldBreathTime && controller.IsAiming() &&
                         !controller.TremorTrauma();
    AudioEmitter* generic = GenericSource();
    if (holding) {
        // A duration of exactly 0 marks the first frame of a hold, so the clip is started once and
        // not on each frame. This relies on each ending storing 0 again.
        if (m_HoldBreathDuration == 0.0f && generic) generic->Play(m_HoldBreath.get(), m_HoldBreathVolume);
        m_HoldBreathDuration += engine::Time::deltaTime();
        // Without a hold-breath clip the length is 0, so the hold runs out on its first frame of
        // non-zero length.
        if (m_HoldBreathDuration > length) {
            // Out of breath: it must be drawn again, for longer the longer it was held.
            m_NextHoldBreathTime = now + k_BreathRecovery + m_HoldBreathDuration;
            // With the duration at 0, the next frame skips the release branch below even if "Run"
            // is still down, so the exhale is neither stopped nor played twice.
            m_HoldBreathDuration = 0.0f;
            if (generic) generic->Play(m_Exhale.get(), m_HoldBreathVolume);
        }
        return;
    }
    if (m_HoldBreathDuration > 0.0f) {
        // Cuts off the hold-breath clip before the exhale may start on the same source. With a 5 s
        // clip, release at 3.6 s exhales and blocks the next hold for 6.6 s, while release at 2 s
        // only falls silent.
        if (generic) generic->Stop();
        if (m_HoldBreathDuration > k_ExhaleAfterShare * length) {
            m_NextHoldBreathTime = now + k_BreathRecovery + m_HoldBreathDuration;
            if (generic) generic->Play(m_Exhale.get(), m_HoldBreathVolume);
        }
    }
    m_HoldBreathDuration = 0.0f;
}

float CameraAnimator::HoldBreathLength() const { return m_HoldBreath ? m_HoldBreath->length() : 0.0f; }

// The raw pointer is handed out only while the reference to its owner still holds; callers must
// accept null and go on without sound.
AudioEmitter* CameraAnimator::GenericSource() const { return m_AudioManager ? m_PlayerGenericSource : nullptr; }

bool CameraAnimator::CanLean(int direction) const {
    if (!m_FPController) return false;
    const engine::Transform& body = m_FPController->transform();
    const float amount = m_MotionAnimation.LeanAmount();
    // The direction is taken in the body's own frame, so left and right follow the way the
    // character faces.
    const engine::Vector3 side =
        body.TransformDirection(direction < 0 ? engine::Vector3::left() : engine::Vector3::right()).normalized();
    engine::RaycastHit hit;
    // With a lean amount of 0.2, a sphere of radius 0.2 travels 0.4 to the side. Trigger volumes
    // are ignored, so walking into one does not push the player upright.
    return !engine::Physics::SphereCast(body.position(), amount, side, hit, amount * 2.0f, engine::Physics::AllLayers,
                                        engine::QueryTriggerInteraction::Ignore);
}

// The handlers capture this, so one left attached would be called on a destroyed component at the
// next event.
void CameraAnimator::OnDestroy() {
    Unsubscribe();
    if (HealthController* health = m_SubscribedHealth.get()) {
        health->ExplosionEvent.Unsubscribe(m_ExplosionToken);
        health->HitEvent.Unsubscribe(m_HitToken);
    }
    m_SubscribedHealth = nullptr;
}

// Safe to call with nothing attached, as Start does the first time. Clearing m_Subscribed is what
// lets a later Start attach again.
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

// These handlers do not stop an earlier routine, so two events close together have their offsets
// running side by side.
void CameraAnimator::CameraBraceForJump() { StartCoroutine(m_MotionAnimation.m_BraceForJumpAnimation.Play()); }
void CameraAnimator::CameraJump() { StartCoroutine(m_MotionAnimation.m_JumpAnimation.Play()); }
void CameraAnimator::CameraLanding(float) { StartCoroutine(m_MotionAnimation.m_LandingAnimation.Play()); }
void CameraAnimator::Vault() { StartCoroutine(m_MotionAnimation.m_VaultAnimation.Play()); }
void CameraAnimator::Hit() { StartCoroutine(m_MotionAnimation.HitAnimation()); }

void CameraAnimator::ApplyRecoil(bool cameraRecoil, engine::Vector3 minCameraRecoilRotation,
                                 engine::Vector3 maxCameraRecoilRotation, float cameraRecoilDuration,
                                 float cameraReturnDuration) {
    // The values are stored before the routine starts, because RecoilAnimation is given only a
    // flag. They stay in m_MotionAnimation until the next call overwrites them.
    m_MotionAnimation.SetCameraRecoil(cameraRecoil);
    m_MotionAnimation.SetMinCameraRecoilRotation(minCameraRecoilRotation);
    m_MotionAnimation.SetMaxCameraRecoilRotation(maxCameraRecoilRotation);
    m_MotionAnimation.SetCameraRecoilDuration(cameraRecoilDuration);
    m_MotionAnimation.SetCameraReturnDuration(cameraReturnDuration);
    StartCoroutine(m_MotionAnimation.RecoilAnimation(true));
}

void CameraAnimator::GrenadeExplosion() {
    // The handle is empty until the first blast. Stopping the old routine keeps two shakes from
    // running at once.
    if (m_CurrentShakeRoutine) StopCoroutine(m_CurrentShakeRoutine);
    m_CurrentShakeRoutine = StartCoroutine(m_MotionAnimation.Shake(m_MotionAnimation.ExplosionShake()));
}

}  // namespace Tarrow::Core::Player

// Only the configuration is reflected; run-time state such as the breath timers is left out. The
// operations are registered under string names, which do not follow when a method is renamed.
TARROW_REFLECT(Tarrow::Core::Player::CameraAnimator, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_FPController);
    TARROW_FIELD(m_HealthController);
    TARROW_FIELD(m_BreathAnimationMode);
    TARROW_FIELD(m_MotionAnimation);
    TARROW_FIELD(m_HoldBreath);
    TARROW_FIELD(m_Exhale);
    TARROW_FIELD(m_HoldBreathVolume);
    c.op("CameraBraceForJump", &Tarrow::Core::Player::CameraAnimator::CameraBraceForJump);
    c.op("CameraJump", &Tarrow::Core::Player::CameraAnimator::CameraJump);
    c.op("CameraLanding", &Tarrow::Core::Player::CameraAnimator::CameraLanding);
    c.op("GrenadeExplosion", &Tarrow::Core::Player::CameraAnimator::GrenadeExplosion);
    c.op("Hit", &Tarrow::Core::Player::CameraAnimator::Hit);
    c.op("Vault", &Tarrow::Core::Player::CameraAnimator::Vault);
});
