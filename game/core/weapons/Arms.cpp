/*
 * Runs the bare hands as a weapon: input starts a punch coroutine, which waits, casts a ray from
 * the camera and applies force, damage and the hit event. Awake checks the required references
 * before Start builds the sway pivot and links the controller's events. m_ArmsActive gates input
 * and event reactions; it is set when a draw finishes and cleared by Deselect. Two timestamps in
 * game time hold off punches during an earlier punch or an interaction, and m_ArmsAnimator
 * supplies motion, sound and clip lengths.
 */
#include "game/core/weapons/Arms.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "game/core/input/InputManager.h"
#include "game/core/managers/GameplayManager.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/core/SceneNames.h"

namespace Tarrow::Core::Weapons {

using Input::InputManager;

TARROW_REFLECT(Tarrow::Core::Weapons::Arms, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_CameraTransformReference);
    TARROW_FIELD(m_FPController);
    TARROW_FIELD(m_Range);
    TARROW_FIELD(m_AttackRate);
    TARROW_FIELD(m_Force);
    TARROW_FIELD(m_Damage);
    TARROW_FIELD(m_AffectedLayers);
    TARROW_FIELD(m_WeaponSwing);
    TARROW_FIELD(m_MotionAnimation);
    TARROW_FIELD(m_ArmsAnimator);
    c.op("Select", &Arms::Select);
    c.op("Deselect", &Arms::Deselect);
    c.op("Interact", &Arms::Interact);
});

namespace {
// Strict, as are the tests in MeleeAttacking and Interacting: at the exact moment of the
// timestamp, the wait has not elapsed, yet the action no longer counts as running.
bool Elapsed(double timestamp) { return timestamp < engine::Time::time(); }
}  // namespace

// ---- State ------------------------------------------------------------------------------------------------

bool Arms::Running() const { return m_FPController && m_FPController->State() == Player::MotionState::Running; }
// Running blocks switching but not vaulting. After a punch at 10 s with a rate of 0.35, both stay
// refused up to and including 10.35 s.
bool Arms::CanSwitch() const { return m_ArmsActive && !Running() && Elapsed(m_NexAttackTime); }
bool Arms::CanVault() const { return m_ArmsActive && Elapsed(m_NexAttackTime); }
bool Arms::MeleeAttacking() const { return m_NexAttackTime > engine::Time::time(); }
bool Arms::Interacting() const { return m_NextInteractTime > engine::Time::time(); }

// ---- Steps ------------------------------------------------------------------------------------------------

void Arms::Awake() {
    const char* missing = !m_CameraTransformReference ? "Camera Transform Reference was not assigned"
                          : !m_FPController           ? "FPController was not assigned"
                                                      : nullptr;
    if (missing) {
        // Set before the throw, because Start, Select and SelectInHand test it and return instead
        // of using the missing references.
        m_Failed = true;
        SetEnabled(false);  // unusable: no steps, no input
        throw std::runtime_error(missing);
    }
}

void Arms::Start() {
    if (m_Failed) return;
    m_Camera = m_CameraTransformReference->gameObject().GetComponent<engine::Camera>();

    // The arms hang from the sway pivot, made under their parent when the scene has none.
    engine::Transform& self = transform();
    // The pivot must exist before Init, which receives it.
    m_Pivot = WeaponSwing::HangFromPivot(self);
    m_WeaponSwing.Init(m_Pivot.get(), m_MotionAnimation.m_ScaleFactor);
    // A target already assigned is kept; otherwise the motion acts on the arms' own transform.
    if (!m_MotionAnimation.m_TargetTransform) m_MotionAnimation.m_TargetTransform = &self;
    Items::DisableShadowCastingUnder(gameObject());

    m_FireButton = InputManager::FindButton("Fire");
    m_AimButton = InputManager::FindButton("Aim");
    Subscribe();
}

void Arms::Subscribe() {
    // Unlinking first keeps a repeated call from linking the handlers twice.
    m_ControllerEvents.Unlink();
    Player::FirstPersonCharacterController* controller = m_FPController.get();
    if (!controller) return;
    m_ControllerEvents.Link(*controller, {
        [this] { if (m_ArmsActive) StartCoroutine(m_MotionAnimation.m_JumpAnimation.Play()); },
        [this](float) { if (m_ArmsActive) StartCoroutine(m_MotionAnimation.m_LandingAnimation.Play()); },
        [this] { if (m_ArmsActive) m_ArmsAnimator.Vault(); },
        [this] { if (m_ArmsActive) m_ArmsAnimator.Vault(); },
    });
}

// The handlers capture this, so they must not outlive the arms while the controller lives on.
void Arms::OnDestroy() { m_ControllerEvents.Unlink(); }

void Arms::Update() {
    Player::FirstPersonCharacterController* controller = m_FPController.get();
    if (!controller) return;
    // Input, vault readiness and the speed parameter need active arms. Sway, bobbing and the field
    // of view below go on while the arms are put away.
    if (m_ArmsActive) {
        if (controller->Controllable()) HandleInput();
        controller->SetReadyToVault(CanVault());
        m_ArmsAnimator.SetSpeed(Running());
    }
    m_WeaponSwing.Swing(m_Pivot.get(), controller);
    m_MotionAnimation.MovementAnimation(*controller);
    m_MotionAnimation.BreathingAnimation(controller->IsAiming() ? 0.0f : 1.0f);
    // Eases towards the current setting: a 0.02 s frame closes a fifth of the gap, and a frame of
    // 0.1 s or more closes it whole. The clamp prevents overshoot on long frames.
    if (engine::Camera* camera = m_Camera.get())
        if (auto* settings = Managers::GameplayManager::Instance())
            camera->fieldOfView = engine::Mathf::Lerp(camera->fieldOfView, settings->FieldOfView(),
                                                      std::clamp(engine::Time::deltaTime() * 10.0f, 0.0f, 1.0f));
}

// ---- Punching ---------------------------------------------------------------------------------------------

void Arms::HandleInput() {
    // Tested before the buttons are read, so a press made during a wait is dropped, not queued. If
    // both buttons go down in one frame, fire wins.
    if (Running() || !Elapsed(m_NexAttackTime) || !Elapsed(m_NextInteractTime)) return;
    if (InputManager::GetButtonDown(m_FireButton)) {
        m_ArmsAnimator.LeftAttack();
    } else if (InputManager::GetButtonDown(m_AimButton)) {
        m_ArmsAnimator.RightAttack();
    } else {
        return;
    }
    StartCoroutine(Attack());
}

engine::Routine Arms::Attack() {
    // Set before the wait, so the strike delay counts as part of the attack rate: a punch started
    // at 10 s strikes at about 10.1 s and allows the next after 10.35 s. A negative rate counts as
    // zero.
    m_NexAttackTime = engine::Time::time() + std::max(m_AttackRate, 0.0f);
    co_await engine::WaitForSeconds(k_StrikeDelay);
    // Checked again because the camera object may have gone during the wait. Position and
    // direction are read only now, so the punch follows where the player looks at the strike, not
    // at the press.
    if (!m_CameraTransformReference) co_return;
    const engine::Transform& camera = *m_CameraTransformReference;
    const engine::Vector3 forward = camera.forward();
    engine::RaycastHit hit;
    // Trigger colliders count as hits too. A miss ends the punch here, with no hit sound, force,
    // damage or event.
    if (!engine::Physics::Raycast(camera.position(), forward, hit, std::max(m_Range, 0.0f), m_AffectedLayers,
                                  engine::QueryTriggerInteraction::Collide))
        co_return;
    m_ArmsAnimator.Hit(hit.point);
    engine::GameObject* struck = hit.collider ? &hit.collider->gameObject() : nullptr;
    if (engine::Rigidbody* body = hit.rigidbody.get())
        body->AddForce(forward * std::max(m_Force, 0.0f), engine::ForceMode::Impulse);
    engine::Transform& root = transform().root();
    // A shared root means the punch met part of the player's own hierarchy, which takes no damage.
    // This test guards damage alone, not the force or the event.
    if (struck && &struck->transform().root() != &root) {
        if (auto* damageable = struck->GetComponent<Interfaces::IProjectileDamageable>()) {
            // Sorting accepts the pair in either order and the clamp holds both ends to 0 to 100:
            // (150, 50) draws from 50 to 100.
            const float low = std::clamp(std::min(m_Damage.x, m_Damage.y), 0.0f, 100.0f);
            const float high = std::clamp(std::max(m_Damage.x, m_Damage.y), 0.0f, 100.0f);
            damageable->ProjectileDamage(engine::Random::Range(low, high), root.position(), hit.point, 0.0f);
        }
    }
    if (struck) PunchHitEvent.Invoke(hit.point, struck);
}

// ---- Drawing and putting away -----------------------------------------------------------------------------

void Arms::Select() {
    if (m_Failed) return;
    // Initialised on first use, so selection does not depend on Start having run.
    if (!m_ArmsAnimator.Initialized()) m_ArmsAnimator.Init(m_FPController.get());
    m_ArmsAnimator.Draw();
    StartCoroutine(Draw());
}

void Arms::SelectInHand() {
    if (m_Failed) return;
    if (!m_ArmsAnimator.Initialized()) m_ArmsAnimator.Init(m_FPController.get());
    m_ArmsActive = true;  // the animator's default state holds them up
}

engine::Routine Arms::Draw() {
    const float length = m_ArmsAnimator.DrawAnimationLength();
    // A length of zero, as when drawing is switched off, makes the arms active without a wait.
    if (length > 0) co_await engine::WaitForSeconds(length);
    m_ArmsActive = true;
}

void Arms::Deselect() {
    m_ArmsActive = false;
    // Update stops refreshing this once the arms are inactive, so without the reset the controller
    // would keep the last value.
    if (m_FPController) m_FPController->SetReadyToVault(false);
    m_ArmsAnimator.Hide();
}

void Arms::Interact() {
    // The longer of the two counts: a 0.8 s clip with a 1.2 s delay blocks punches for 1.2 s.
    const float wait = std::max(m_ArmsAnimator.InteractAnimationLength(), m_ArmsAnimator.InteractDelay());
    m_NextInteractTime = engine::Time::time() + wait;
    m_ArmsAnimator.Interact();
}

}  // namespace Tarrow::Core::Weapons
