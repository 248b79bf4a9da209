// The player's body: its start, the frame and physics steps that call each mechanic, and its registration.
// Each mechanic has a file of its own: FirstPersonCharacterController<Mechanic>.cpp.

#include "game/core/player/FirstPersonCharacterController.h"

#include "engine/core/Reflection.h"
#include "game/core/input/InputManager.h"
#include "game/core/SceneNames.h"
#include "game/core/managers/GameplayManager.h"

namespace Tarrow::Core::Player {

using engine::Mathf;
using engine::Time;
using engine::Vector2;
using engine::Vector3;
using Input::InputManager;
using Managers::ActionMode;
using Managers::AudioCategory;
using Managers::AudioEmitter;
using Managers::AudioManager;
using Managers::GameplayManager;

namespace {
// These checks run on their own clock, not once per frame, so the ground and motion state that
// input handling reads can be about 0.05 s old, and the vault check about 0.1 s.
constexpr float k_StateInterval = 0.05f;
constexpr float k_ObstacleInterval = 0.1f;
}  // namespace

// ---- Before the first frame -----------------------------------------------------------------------------------

void FirstPersonCharacterController::Start() {
    m_RigidBody = GetComponent<engine::Rigidbody>();
    m_Capsule = GetComponent<engine::CapsuleCollider>();
    // Names only the first missing piece, in the order body, capsule, camera.
    const char* missing = !m_RigidBody ? "a Rigidbody" : !m_Capsule ? "a CapsuleCollider" : !m_MainCamera ? "m_MainCamera" : nullptr;
    if (missing) {
        // Without its body, shape or camera the player cannot move at all; stop rather than fail every frame.
        engine::Log::Error("FirstPersonCharacterController on '{}' needs {}; the controller is disabled",
                           gameObject().name, missing);
        // Returning here also leaves the repeating checks below unscheduled, so they do not run
        // without a body.
        SetEnabled(false);
        return;
    }
    // Dereferencing the camera relies on the check above, so this has to stay after it.
    m_CameraController.Init(transform(), *m_MainCamera);
    m_GroundDrag = m_RigidBody->drag;

    m_ReadyToVault = true;
    m_StaminaAmount = m_MaxStaminaAmount;
    // The start step may run again on a reused object; the jump sound is attached once.
    if (m_JumpSoundToken == 0) m_JumpSoundToken = JumpEvent.Subscribe([this] { PlayJumpSound(); });
    m_CameraController.SetControllable(true);
    m_IsControllable = true;
    // A fall is measured from where the player came in, not from the world's origin.
    m_FallingStartPos = transform().position();

    // The axes and buttons are looked up by name once and kept, so the steps below read them
    // through these handles without a search.
    m_HorizontalAxis = InputManager::FindAxis("Horizontal");
    m_VerticalAxis = InputManager::FindAxis("Vertical");
    m_JumpButton = InputManager::FindButton("Jump");
    m_CrouchButton = InputManager::FindButton("Crouch");
    m_RunButton = InputManager::FindButton("Run");

    // Cancelled first because Start may run again: otherwise each check would be scheduled twice
    // and run twice per interval.
    CancelInvoke(&FirstPersonCharacterController::UpdateState);
    CancelInvoke(&FirstPersonCharacterController::CheckGroundStatus);
    CancelInvoke(&FirstPersonCharacterController::CheckObstaclesAhead);
    InvokeRepeating(&FirstPersonCharacterController::UpdateState, 0.0f, k_StateInterval);
    InvokeRepeating(&FirstPersonCharacterController::CheckGroundStatus, 0.0f, k_StateInterval);
    InvokeRepeating(&FirstPersonCharacterController::CheckObstaclesAhead, 0.0f, k_ObstacleInterval);

    if (AudioManager* audio = AudioManager::Instance()) {
        // Set together with the two emitters, since Breath and Feet test this reference before
        // handing out an emitter.
        m_AudioManager = audio;
        engine::Transform* root = &transform().root();
        m_PlayerBreathSource =
            audio->RegisterSource(Emitters::k_CharacterGeneric, root, AudioCategory::SFx, 1, 3, 0.3f);
        m_PlayerFootstepsSource =
            audio->RegisterSource(Emitters::k_CharacterFeet, root, AudioCategory::SFx, 1, 3, 0.3f);
    } else {
        engine::Log::Error("FirstPersonCharacterController on '{}': the scene has no AudioManager; the player is silent",
                           gameObject().name);
    }
}

void FirstPersonCharacterController::OnDisable() {
    // Runs for a disabled behaviour as well as a deactivated object, so the body gets its gravity
    // back even if the player was on a ladder.
    HoldOnLadder(false);
    // A vault cut short by deactivation (its routine ends with the object) would leave the player without a
    // collider and out of control; one whose behaviour is only disabled goes on to its end.
    if (m_IsVaulting && !gameObject().activeInHierarchy()) {
        m_IsVaulting = false;
        if (m_Capsule) m_Capsule->SetEnabled(true);
        m_IsControllable = true;
    }
}

void FirstPersonCharacterController::OnDestroy() {
    // Token 0 stands for no subscription, the same value Start tests before attaching the jump
    // sound.
    if (m_JumpSoundToken != 0) JumpEvent.Unsubscribe(m_JumpSoundToken);
    m_JumpSoundToken = 0;
}

// ---- Each frame -----------------------------------------------------------------------------------------------

void FirstPersonCharacterController::Update() {
    if (!m_RigidBody || !m_Capsule) return;  // the body or its shape was removed
    // Looking around has its own control flag in the camera controller, so it is not stopped by
    // m_IsControllable being false.
    m_CameraController.UpdateRotation(m_IsAiming);
    // Cleared first so that FrameInput gives zero while the player is out of control, not the
    // input of an earlier frame.
    m_FrameInput = Vector2::zero();
    if (m_IsControllable) HandleInput();

    // In the air these steps are skipped: stamina, posture and the wished slide length stay as
    // they were until the player is grounded or climbing.
    if (m_IsGrounded || m_State == MotionState::Climbing) {
        LadderEvent.Invoke(m_State == MotionState::Climbing);
        if (m_Footsteps && m_State != MotionState::Flying) FootStepCycle();
        if (m_Stamina) UpdateStaminaAndBreathing();
        if (!m_IsSliding) {
            // The length is built up by running before a slide and is left alone during one, so a
            // longer run allows a longer slide.
            m_DesiredSlidingDistance = NextDesiredSlidingDistance(m_State == MotionState::Running, Time::deltaTime());
            ScaleCapsuleForCrouching(m_IsCrouched, m_CrouchingHeight, m_CrouchingSpeed);
        } else {
            ContinueOrEndSliding();
        }
    }
    // Leaving the ground (a fall, a ladder) cuts a slide off at once.
    if (m_IsSliding && m_State != MotionState::Running) CutOffSliding();

    // Kept outside the grounded branch because a fall has to be followed while the player is in
    // the air.
    UpdateFallAndLanding();
}

// The order matters: jump and vault come first because a vault may start in the air, where the
// rest is skipped. Running is settled before crouching, whose conditions read m_Running, and
// sliding comes last.
void FirstPersonCharacterController::HandleInput() {
    const Vector2 input = GetInput();
    m_FrameInput = input;

    // A press while crouched is not a jump: it falls through to the crouch code, where the toggle
    // style uses it to stand up. A request still waiting in m_Jump blocks another.
    if (!m_Jump && !m_IsCrouched && !m_LowerBodyDamaged && !m_Climbing && !m_IsSliding &&
        InputManager::GetButtonDown(m_JumpButton)) {
        // A vault takes precedence over a jump but needs forward input, so pressing jump while
        // standing still before an obstacle gives a plain jump. With m_AllowWallJumping it can
        // also start off the ground.
        if (m_ReadyToVault && m_CanVault && input.y > Mathf::Epsilon && (m_IsGrounded || m_AllowWallJumping)) {
            engine::Transform& self = transform();
            // The offset is worked out from the pose at the moment of the press, and the routine
            // moves the player by that fixed amount.
            StartCoroutine(Vault(VaultOffset(self.position(), self.forward(), self.up())));
            VaultEvent.Invoke();
            // A vault begun during a jump ends that jump.
            m_Jumping = false;
        } else if (!PreventStandingInLowHeadroom(transform().position()) && m_AllowJump && m_IsGrounded) {
            // Only a jump from Idle is announced and delayed. With m_JumpDelay at 0.2, standing
            // still gives PreJumpEvent now and the request 0.2 s later, while a walking or running
            // player gets a delay of 0.
            const bool fromIdle = m_State == MotionState::Idle;
            if (fromIdle) PreJumpEvent.Invoke();
            Invoke(&FirstPersonCharacterController::PerformJump, fromIdle ? m_JumpDelay : 0.0f);
        }
    }

    // No run, crouch or slide input in the air.
    if (!m_IsGrounded && m_State != MotionState::Climbing) return;

    if (m_AllowRun) CheckRunning(input);

    if (m_AllowCrouch) {
        const bool crouchDown = InputManager::GetButtonDown(m_CrouchButton);
        if (CrouchStyle() == ActionMode::Hold) {
            // A crouched player under a low ceiling stays down unless running, climbing or sliding.
            const bool keptDown = m_IsCrouched && !m_Running && !m_Climbing && !m_IsSliding &&
                                  PreventStandingInLowHeadroom(transform().position());
            // In the hold style the posture simply follows the button, so letting go stands the
            // player up unless the ceiling keeps them down.
            if (!keptDown) m_IsCrouched = InputManager::GetButton(m_CrouchButton);
        } else if (crouchDown && !m_IsCrouched && !m_Running && !m_Climbing && !m_IsSliding) {
            m_IsCrouched = true;
        } else if (m_Running || m_IsSliding || m_Climbing || crouchDown || InputManager::GetButtonDown(m_JumpButton)) {
            // Stand up unless something above leaves no room.
            m_IsCrouched = m_IsCrouched && PreventStandingInLowHeadroom(transform().position());
        }
    }
    StartSlidingIfAsked();
}

// FixedUpdate calls this whether or not the player is in control, so the movement steps keep
// running and see zero input.
Vector2 FirstPersonCharacterController::GetInput() {
    if (!m_IsControllable) return Vector2::zero();
    return {InputManager::GetAxis(m_HorizontalAxis), InputManager::GetAxis(m_VerticalAxis)};
}

// ---- Each physics step ----------------------------------------------------------------------------------------

void FirstPersonCharacterController::FixedUpdate() {
    if (!m_RigidBody || !m_Capsule) return;
    const Vector2 input = GetInput();
    // Called in every physics step with the current flag, so gravity is suspended on the step that
    // finds the player climbing and given back on the first one that does not.
    HoldOnLadder(m_Climbing);
    if (m_Climbing) {
        ApplyLadderMovement(input);
    } else {
        ApplyInputVelocityChange(input);
    }
    // Runs on ladders and on foot alike, and has to come before m_Jump is cleared. A request made
    // in a frame between two physics steps waits in that flag until here.
    ApplyGravityAndJumping(input);
    // A request that finds the player in the air is dropped.
    m_Jump = false;
}

// ---- Helpers --------------------------------------------------------------------------------------------------

ActionMode FirstPersonCharacterController::SprintStyle() const {
    // A scene without a gameplay manager falls back to Toggle.
    const GameplayManager* manager = GameplayManager::Instance();
    return manager ? manager->SprintStyle() : ActionMode::Toggle;
}

// Asked again each time crouch input is handled, so a changed setting applies without restarting
// the player.
ActionMode FirstPersonCharacterController::CrouchStyle() const {
    const GameplayManager* manager = GameplayManager::Instance();
    return manager ? manager->CrouchStyle() : ActionMode::Toggle;
}

// Tests the manager, not the emitter, because the emitter is a raw pointer that would not turn
// null by itself. Callers must expect null, as in a scene that has no audio manager.
AudioEmitter* FirstPersonCharacterController::Breath() const { return m_AudioManager ? m_PlayerBreathSource : nullptr; }

AudioEmitter* FirstPersonCharacterController::Feet() const { return m_AudioManager ? m_PlayerFootstepsSource : nullptr; }

// Gives zero when the body is gone, so readers of the speed need no check of their own.
Vector3 FirstPersonCharacterController::Velocity() const {
    return m_RigidBody ? m_RigidBody->velocity() : Vector3::zero();
}

float FirstPersonCharacterController::Radius() const { return m_Capsule ? m_Capsule->radius : 0.0f; }

}  // namespace Tarrow::Core::Player

// Registers the settings but not the run-time state, which Start and the steps fill in.
TARROW_REFLECT(Tarrow::Core::Player::FirstPersonCharacterController, engine::Behaviour, [](auto& c) {
    using C = Tarrow::Core::Player::FirstPersonCharacterController;
    TARROW_FIELD(m_CharacterHeight);
    TARROW_FIELD(m_CharacterShoulderWidth);
    TARROW_FIELD(m_CharacterWeight);
    TARROW_FIELD(m_AllowJump);
    TARROW_FIELD(m_AllowRun);
    TARROW_FIELD(m_AllowCrouch);
    TARROW_FIELD(m_CrouchingHeight);
    TARROW_FIELD(m_CrouchingSpeed);
    TARROW_FIELD(m_StepOffset);
    TARROW_FIELD(m_SlopeLimit);
    TARROW_FIELD(m_WalkingForce);
    TARROW_FIELD(m_CrouchForce);
    TARROW_FIELD(m_RunMultiplier);
    TARROW_FIELD(m_AirControlPercent);
    TARROW_FIELD(m_JumpForce);
    // Applies only to a jump from Idle.
    TARROW_FIELD(m_JumpDelay);
    TARROW_FIELD(m_HeightThreshold);
    TARROW_FIELD(m_DamageMultiplier);
    TARROW_FIELD(m_CameraController);
    // Must be set in the scene: Start disables the controller without it.
    TARROW_FIELD(m_MainCamera);
    TARROW_FIELD(m_Ladder);
    TARROW_FIELD(m_ClimbingSpeed);
    TARROW_FIELD(m_Sliding);
    TARROW_FIELD(m_SlidingThrust);
    TARROW_FIELD(m_SlidingDistance);
    TARROW_FIELD(m_SlidingSlopeLimit);
    TARROW_FIELD(m_DelayToGetUp);
    TARROW_FIELD(m_StandAfterSliding);
    TARROW_FIELD(m_OverrideCameraPitchLimit);
    TARROW_FIELD(m_SlidingCameraPitch);
    TARROW_FIELD(m_Vault);
    TARROW_FIELD(m_AffectedLayers);
    TARROW_FIELD(m_AllowWallJumping);
    TARROW_FIELD(m_VaultAnimationCurve);
    TARROW_FIELD(m_VaultDuration);
    TARROW_FIELD(m_Stamina);
    // Start copies this into m_StaminaAmount, so the player comes in with full stamina.
    TARROW_FIELD(m_MaxStaminaAmount);
    TARROW_FIELD(m_IncrementRatio);
    TARROW_FIELD(m_DecrementRatio);
    TARROW_FIELD(m_WeightAffectSpeed);
    TARROW_FIELD(m_WeightAffectJump);
    TARROW_FIELD(m_Fatigue);
    TARROW_FIELD(m_StaminaThreshold);
    TARROW_FIELD(m_BreathSound);
    TARROW_FIELD(m_MaximumBreathVolume);
    TARROW_FIELD(m_Footsteps);
    TARROW_FIELD(m_AutomaticallyCalculateIntervals);
    TARROW_FIELD(m_WalkingBaseInterval);
    TARROW_FIELD(m_RunningBaseInterval);
    TARROW_FIELD(m_CrouchBaseInterval);
    TARROW_FIELD(m_ClimbingInterval);
    TARROW_FIELD(m_WalkingVolume);
    TARROW_FIELD(m_CrouchVolume);
    TARROW_FIELD(m_RunningVolume);
    TARROW_FIELD(m_JumpVolume);
    TARROW_FIELD(m_StandingUpSound);
    TARROW_FIELD(m_CrouchingDownSound);
    TARROW_FIELD(m_CrouchingVolume);
    TARROW_FIELD(m_SlidingVolume);
    TARROW_FIELD(m_MaxWeight);
    TARROW_FIELD(m_MaxSpeedLoss);
    // The first three are the checks that Start repeats on a timer, and PerformJump is the one
    // HandleInput schedules.
    c.op("UpdateState", &C::UpdateState);
    c.op("CheckGroundStatus", &C::CheckGroundStatus);
    c.op("CheckObstaclesAhead", &C::CheckObstaclesAhead);
    c.op("PerformJump", &C::PerformJump);
    c.op("PlaySlidingSound", &C::PlaySlidingSound);
    // These two return engine::Routine and are registered as routines, apart from the plain calls
    // above.
    c.routine("AdrenalineShot", &C::AdrenalineShot);
    c.routine("RegenStaminaProgressively", &C::RegenStaminaProgressively);
});
