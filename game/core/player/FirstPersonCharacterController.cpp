/*
 * Moves a first-person player by pushing a physics body instead of setting its speed directly.
 * Update reads input and turns it into requests and flags, then handles posture, slides, stamina,
 * step sounds and landings; FixedUpdate spends those flags as impulses on the body. Three
 * repeating checks, started in Start, refresh the motion state, the ground contact and the
 * obstacle ahead, so both loops work from answers that may be a few frames old. The const methods
 * near the end compute forces, intervals and the next state from the fields without changing them.
 * Start has to find the body, the capsule and the camera first, since the rest depends on them.
 */
#include "game/core/player/FirstPersonCharacterController.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "game/core/input/InputManager.h"
#include "game/core/managers/GameplayManager.h"
#include "game/core/surface/ColliderExtension.h"

namespace Tarrow::Core::Player {

using engine::Mathf;
using engine::Physics;
using engine::QueryTriggerInteraction;
using engine::RaycastHit;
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
constexpr const char* kBreathEmitter = "[AudioEmitter] CharacterGeneric";
constexpr const char* kFeetEmitter = "[AudioEmitter] CharacterFeet";
// State and ground are sampled about 20 times a second and obstacles about 10 times, so m_State,
// m_IsGrounded and m_CanVault hold their last answer between samples.
constexpr float kStateInterval = 0.05f;
constexpr float kObstacleInterval = 0.1f;
constexpr float kSlidingHeight = 0.9f;  // the capsule's height while sliding
}  // namespace

// ---- Before the first frame --------------------------------------------------------------------------------

void FirstPersonCharacterController::Start() {
    m_RigidBody = GetComponent<engine::Rigidbody>();
    m_Capsule = GetComponent<engine::CapsuleCollider>();
    const char* missing = !m_RigidBody ? "a Rigidbody" : !m_Capsule ? "a CapsuleCollider" : !m_MainCamera ? "m_MainCamera" : nullptr;
    if (missing) {
        // Without its body, shape or camera the player cannot move at all; stop rather than fail every frame.
        engine::Log::Error("FirstPersonCharacterController on '{}' needs {}; the controller is disabled",
                           gameObject().name, missing);
        SetEnabled(false);
        return;
    }
    m_CameraController.Init(transform(), *m_MainCamera);
    // Kept before a jump or fall sets the drag to 0; ApplyGravityAndJumping puts this value back
    // on the ground.
    m_GroundDrag = m_RigidBody->drag;

    m_ReadyToVault = true;
    m_StaminaAmount = m_MaxStaminaAmount;
    // The start step may run again on a reused object; the jump sound is attached once.
    if (m_JumpSoundToken == 0) m_JumpSoundToken = JumpEvent.Subscribe([this] { PlayJumpSound(); });
    m_CameraController.SetControllable(true);
    m_IsControllable = true;
    // A fall is measured from where the player came in, not from the world's origin.
    m_FallingStartPos = transform().position();

    // The handles are looked up once here, so the per-frame input reads need no search by name.
    m_HorizontalAxis = InputManager::FindAxis("Horizontal");
    m_VerticalAxis = InputManager::FindAxis("Vertical");
    m_JumpButton = InputManager::FindButton("Jump");
    m_CrouchButton = InputManager::FindButton("Crouch");
    m_RunButton = InputManager::FindButton("Run");

    // Earlier timers are cancelled first: if this step runs again, each check would otherwise run
    // twice per interval.
    CancelInvoke("UpdateState");
    CancelInvoke("CheckGroundStatus");
    CancelInvoke("CheckObstaclesAhead");
    InvokeRepeating("UpdateState", 0.0f, kStateInterval);
    InvokeRepeating("CheckGroundStatus", 0.0f, kStateInterval);
    InvokeRepeating("CheckObstaclesAhead", 0.0f, kObstacleInterval);

    // Sound is optional. Without a manager m_AudioManager stays unset, Feet() and Breath() give
    // null, and callers skip their sounds while movement goes on.
    if (AudioManager* audio = AudioManager::Instance()) {
        m_AudioManager = audio;
        engine::Transform* root = &transform().root();
        m_PlayerBreathSource = audio->RegisterSource(kBreathEmitter, root, AudioCategory::SFx, 1, 3, 0.3f);
        m_PlayerFootstepsSource = audio->RegisterSource(kFeetEmitter, root, AudioCategory::SFx, 1, 3, 0.3f);
    } else {
        engine::Log::Error("FirstPersonCharacterController on '{}': the scene has no AudioManager; the player is silent",
                           gameObject().name);
    }
}

void FirstPersonCharacterController::OnDisable() {
    // Gives the body its own gravity setting back, so that switching off on a ladder does not
    // leave it weightless.
    HoldOnLadder(false);
    // A vault cut short by deactivation (its routine ends with the object) would leave the player without a
    // collider and out of control; one whose behaviour is only disabled goes on to its end.
    if (m_IsVaulting && !gameObject().activeInHierarchy()) {
        m_IsVaulting = false;
        if (m_Capsule) m_Capsule->SetEnabled(true);
        m_IsControllable = true;
    }
}

// Token 0 means not subscribed. Start tests the same value before it attaches the jump sound, so
// the two must keep this convention.
void FirstPersonCharacterController::OnDestroy() {
    if (m_JumpSoundToken != 0) JumpEvent.Unsubscribe(m_JumpSoundToken);
    m_JumpSoundToken = 0;
}

// ---- Each frame --------------------------------------------------------------------------------------------

void FirstPersonCharacterController::Update() {
    if (!m_RigidBody || !m_Capsule) return;  // the body or its shape was removed
    m_CameraController.UpdateRotation(m_IsAiming);
    // Cleared first so that a frame without control counts as no input; OnFootStrike reads this
    // field to keep a motionless climber silent.
    m_FrameInput = Vector2::zero();
    if (m_IsControllable) HandleInput();

    // In the air this whole block rests: stamina neither drains nor refills, the capsule keeps its
    // height and no steps sound.
    if (m_IsGrounded || m_State == MotionState::Climbing) {
        LadderEvent.Invoke(m_State == MotionState::Climbing);
        if (m_Footsteps && m_State != MotionState::Flying) FootStepCycle();
        if (m_Stamina) UpdateStaminaAndBreathing();
        if (!m_IsSliding) {
            // Running builds up the length of the next slide and other states wear it down. It is
            // left alone during a slide, where it serves as the limit in ContinueOrEndSliding.
            m_DesiredSlidingDistance = NextDesiredSlidingDistance(m_State == MotionState::Running, Time::deltaTime());
            ScaleCapsuleForCrouching(m_IsCrouched, m_CrouchingHeight, m_CrouchingSpeed);
        } else {
            ContinueOrEndSliding();
        }
    }
    // Leaving the ground (a fall, a ladder) cuts a slide off at once.
    if (m_IsSliding && m_State != MotionState::Running) CutOffSliding();

    UpdateFallAndLanding();
}

// Turns one frame of input into flags. A jump press is tried as a vault first and as a jump
// second; running is settled before crouching, which reads m_Running, and the slide request comes
// last.
void FirstPersonCharacterController::HandleInput() {
    const Vector2 input = GetInput();
    m_FrameInput = input;

    if (!m_Jump && !m_IsCrouched && !m_LowerBodyDamaged && !m_Climbing && !m_IsSliding &&
        InputManager::GetButtonDown(m_JumpButton)) {
        // m_CanVault comes from the latest CheckObstaclesAhead. Forward input is required, so a
        // jump press while standing still or backing away from a crate stays an ordinary jump.
        if (m_ReadyToVault && m_CanVault && input.y > Mathf::Epsilon && (m_IsGrounded || m_AllowWallJumping)) {
            engine::Transform& self = transform();
            // The argument is an offset from the body, not a world position; Vault adds it to
            // where the body is when the routine starts.
            StartCoroutine(Vault(VaultOffset(self.position(), self.forward(), self.up())));
            VaultEvent.Invoke();
            m_Jumping = false;
        } else if (!PreventStandingInLowHeadroom(transform().position()) && m_AllowJump && m_IsGrounded) {
            // From a standstill the jump waits m_JumpDelay seconds after PreJumpEvent, which gives
            // listeners time to react before take-off; from any other state the delay is 0.
            const bool fromIdle = m_State == MotionState::Idle;
            if (fromIdle) PreJumpEvent.Invoke();
            Invoke("PerformJump", fromIdle ? m_JumpDelay : 0.0f);
        }
    }

    // No run, crouch or slide input in the air.
    if (!m_IsGrounded && m_State != MotionState::Climbing) return;

    if (m_AllowRun) CheckRunning(input);

    if (m_AllowCrouch) {
        const bool crouchDown = InputManager::GetButtonDown(m_CrouchButton);
        // In Hold style the crouch follows the button each frame. In the other style a press
        // crouches, and a second press, a jump press, running, sliding or climbing stands the
        // player up again.
        if (CrouchStyle() == ActionMode::Hold) {
            // A crouched player under a low ceiling stays down unless running, climbing or sliding.
            const bool keptDown = m_IsCrouched && !m_Running && !m_Climbing && !m_IsSliding &&
                                  PreventStandingInLowHeadroom(transform().position());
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

// ---- Sliding -----------------------------------------------------------------------------------------------

void FirstPersonCharacterController::StartSlidingIfAsked() {
    // A slide starts only out of the Running state, so m_State has to have caught up with
    // m_Running at the last UpdateState.
    if (!m_Sliding || m_IsSliding || m_LowerBodyDamaged || m_State != MotionState::Running) return;
    if (!InputManager::GetButtonDown(m_CrouchButton)) return;
    // More than 40% of the stamina must be left, for example more than 40 out of 100, and the
    // pause set at the end of the previous slide must be over.
    if (!(m_StaminaAmount > 0.4f * m_MaxStaminaAmount) || !(Time::time() > m_NextSlidingTime)) return;
    // Nothing ahead at foot level makes the angle negative: downhill and flat ground always pass.
    if (!(m_GroundRelativeAngle < m_SlidingSlopeLimit)) return;
    // Position and facing are stored as references: ContinueOrEndSliding measures the distance and
    // the turn from them, and ApplySlidingThrust the share of the slide already covered.
    m_IsSliding = true;
    m_SlidingStartPosition = transform().position();
    m_SlidingStartDirection = transform().forward();
}

// Runs each frame of a slide on the ground. The slide ends when the state is no longer Running,
// the built-up distance is used up, the player has turned 90 degrees or more from the starting
// direction (the dot product falls to 0), or the ground rises too steeply ahead.
void FirstPersonCharacterController::ContinueOrEndSliding() {
    engine::Transform& self = transform();
    const Vector3 position = self.position();
    const bool ends = m_State != MotionState::Running ||
                      Vector3::Distance(position, m_SlidingStartPosition) > m_DesiredSlidingDistance ||
                      Vector3::Dot(self.forward(), m_SlidingStartDirection) <= 0.0f ||
                      m_GroundRelativeAngle > m_SlidingSlopeLimit;
    if (!ends) {
        // This flag makes StartSlidingEvent fire once per slide, although this branch runs every
        // frame.
        if (!m_PreviouslySliding) {
            m_PreviouslySliding = true;
            StartSlidingEvent.Invoke();
        }
        // Called each frame because the camera eases down a little per call; the capsule itself
        // takes its sliding height on the first one.
        ScaleCapsuleForCrouching(true, kSlidingHeight, 2.0f * m_CrouchingSpeed);
        if (m_OverrideCameraPitchLimit)
            m_CameraController.OverrideCameraPitchLimit(true, m_SlidingCameraPitch.x, m_SlidingCameraPitch.y);
        return;
    }

    m_IsSliding = false;
    m_PreviouslySliding = false;
    // StartSlidingIfAsked refuses a new slide until this time has passed.
    m_NextSlidingTime = Time::time() + m_DelayToGetUp;
    // Back to the shortest length, so a long slide has to be earned again by running.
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

// Ends a slide without the usual getting up. The easing in ScaleCapsuleForCrouching does not run
// in the air, so the capsule and camera are set to their standing values in one go; with a
// character height of 1.8 the eye goes to 0.72, the same target used there.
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

// Pushes along the ground plane while the body is slower than m_SlidingThrust. The limit compares
// squared speeds, so no square root is needed.
void FirstPersonCharacterController::ApplySlidingThrust() {
    engine::Rigidbody& body = *m_RigidBody;
    if (!(body.velocity().sqrMagnitude() < m_SlidingThrust * m_SlidingThrust)) return;
    const float thrust = SlidingThrustAfter(Vector3::Distance(transform().position(), m_SlidingStartPosition));
    body.AddForce(Vector3::ProjectOnPlane(transform().forward(), m_GroundContactNormal) * thrust,
                  engine::ForceMode::Impulse);
}

// The surface is looked up from the last ground contact point and triangle that CheckGroundStatus
// stored.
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

// ---- Vaulting ----------------------------------------------------------------------------------------------

engine::Routine FirstPersonCharacterController::Vault(Vector3 targetPosition) {
    // The path is fixed at the start: a straight line from here to the destination, which the
    // curve only paces.
    const Vector3 initial = m_RigidBody->position();
    const Vector3 destination = initial + targetPosition;
    m_IsVaulting = true;
    m_IsControllable = false;
    // With the collider on, the body would be stopped by the very obstacle it is passing over.
    // Each way out of the loop below leads to the lines that turn it back on.
    m_Capsule->SetEnabled(false);
    for (float t = 0.0f; t <= m_VaultDuration; t += Time::deltaTime()) {
        if (!m_RigidBody || !m_Capsule) break;  // the body or its shape was removed mid-vault
        const float s = t / m_VaultDuration;
        // The curve scales the elapsed share instead of replacing it. Halfway through, a curve
        // value of 1 gives 0.5 of the path and a value of 0.5 gives 0.25; the clamp stops a high
        // curve from overshooting.
        const float k = Mathf::Clamp01(s * m_VaultAnimationCurve.Evaluate(s));
        m_RigidBody->SetPosition(initial + (destination - initial) * k);
        // The vault alone moves the body: what gravity and pushes gave it meanwhile is not kept.
        m_RigidBody->SetVelocity(Vector3::zero());
        co_await engine::WaitForFixedUpdate();
    }
    if (m_RigidBody && !(m_VaultDuration > 0.0f)) m_RigidBody->SetPosition(destination);  // no time to spread it over
    if (m_Capsule) m_Capsule->SetEnabled(true);
    // While control is off GetInput gives zero, so ApplyGravityAndJumping may have put the
    // motionless body to sleep; without waking it could hang where the vault left it.
    if (m_RigidBody) m_RigidBody->WakeUp();
    m_IsControllable = true;
    m_IsVaulting = false;
}

// ---- Ladders -----------------------------------------------------------------------------------------------

void FirstPersonCharacterController::ClimbingLadder(bool climbing, Vector3 topEdge,
                                                     Surface::SurfaceIdentifier* surfaceIdentifier) {
    // With ladders switched off a climb request is refused and a running one is dropped. This
    // method only records the request: gravity and movement change at the next FixedUpdate.
    if (!m_Ladder) {
        m_Climbing = false;
        return;
    }
    m_LadderTopEdge = topEdge;
    m_Climbing = climbing;
    // The ladder's surface replaces the ground's only once the state is Climbing, so the step
    // sounds change together with the motion.
    if (m_State == MotionState::Climbing) m_Surface = surfaceIdentifier;
}

// FixedUpdate calls this every step, so it acts only on a change. Without that test a second hold
// would store the gravity already switched off, and letting go would restore the wrong setting.
void FirstPersonCharacterController::HoldOnLadder(bool hold) {
    if (hold == m_HeldByLadder || !m_RigidBody) return;
    // The climbing push is an impulse over the body's mass: a heavy body under gravity would barely creep up
    // the rungs, or sink down them while climbing, so the ladder carries the body's weight while it is on it.
    if (hold) {
        m_BodyUsedGravity = m_RigidBody->useGravity;
        m_RigidBody->useGravity = false;
    } else {
        m_RigidBody->useGravity = m_BodyUsedGravity;
    }
    m_HeldByLadder = hold;
}

// Climbs where the camera looks: forward input with the view raised goes up, with the view lowered
// it goes down. Without input nothing is pushed.
void FirstPersonCharacterController::ApplyLadderMovement(Vector2 input) {
    if (!(Mathf::Abs(input.x) > Mathf::Epsilon) && !(Mathf::Abs(input.y) > Mathf::Epsilon)) return;
    engine::Transform& self = transform();
    const Vector3 forward = m_MainCamera ? m_MainCamera->forward() : self.forward();
    const Vector3 move = ClimbingDirection(input, forward, self.up(), self.right(),
                                           m_LadderTopEdge.y - self.position().y, m_Capsule->height);
    // Only the vertical part is pulsed, which gives the climb a hand-over-hand rhythm while
    // sideways movement stays even.
    const float pulse = ClimbingPulse(Time::time());
    engine::Rigidbody& body = *m_RigidBody;
    // m_ClimbingSpeed is both the size of the push and the speed above which no more is added.
    if (body.velocity().sqrMagnitude() < m_ClimbingSpeed * m_ClimbingSpeed)
        body.AddForce({move.x * m_ClimbingSpeed, move.y * m_ClimbingSpeed * pulse, move.z * m_ClimbingSpeed},
                      engine::ForceMode::Impulse);
}

// Running lasts only while there is forward input. In toggle style letting go of forward clears
// the flag, so the run button has to be pressed again afterwards.
void FirstPersonCharacterController::CheckRunning(Vector2 input) {
    if (m_LowerBodyDamaged || !(input.y > 0.0f) || m_IsAiming || m_Climbing) {
        m_Running = false;
    } else if (SprintStyle() == ActionMode::Hold) {
        m_Running = InputManager::GetButton(m_RunButton);
    } else if (InputManager::GetButtonDown(m_RunButton)) {
        m_Running = !m_Running;
    }
}

void FirstPersonCharacterController::UpdateStaminaAndBreathing() {
    // Computed before the breath test, so the volume follows this frame's stamina.
    m_StaminaAmount = NextStaminaAmount(m_RigidBody->velocity().sqrMagnitude(), Time::deltaTime());
    if (m_Fatigue && m_StaminaAmount <= m_StaminaThreshold) {
        if (AudioEmitter* breath = Breath()) {
            breath->Play(m_BreathSound.get(), m_MaximumBreathVolume);
            // Louder as stamina falls, up to the maximum.
            breath->CalculateVolumeByPercent(m_StaminaThreshold, m_StaminaAmount, m_MaximumBreathVolume);
        }
    }
}

// Works with CheckGroundStatus, which copies the old m_IsGrounded into m_PreviouslyGrounded. The
// first airborne frame stores the starting position and clears the flag; the first grounded frame
// finds it cleared and treats that as the landing.
void FirstPersonCharacterController::UpdateFallAndLanding() {
    const Vector3 position = transform().position();
    if (!m_IsGrounded) {
        // On a ladder the start position is renewed every frame, so a later fall is measured from
        // where the player let go. A jump is measured from its take-off point, not from its
        // highest point.
        if (m_PreviouslyGrounded || m_Climbing) {
            m_FallingStartPos = position;
            m_PreviouslyGrounded = false;
        }
        return;
    }
    if (m_PreviouslyGrounded) return;

    // The first frame on the ground after a fall or a jump.
    m_FallDistance = m_FallingStartPos.y - position.y;
    // An empty result means a step too small to count, and LandingEvent stays quiet; a value of 0
    // still reports a harmless landing.
    if (auto damage = LandingDamage(m_FallDistance, m_SlopedSurface, m_PreviouslyJumping, Physics::gravity().y))
        LandingEvent.Invoke(*damage);
    m_FallDistance = 0.0f;
    // Set here and not left to the next ground check, or the following frames would report the
    // same landing again.
    m_PreviouslyGrounded = true;
    m_SlopedSurface = false;
    if (m_OverrideCameraPitchLimit) m_CameraController.OverrideCameraPitchLimit(false, 0.0f, 0.0f);
}

Vector2 FirstPersonCharacterController::GetInput() {
    if (!m_IsControllable) return Vector2::zero();
    return {InputManager::GetAxis(m_HorizontalAxis), InputManager::GetAxis(m_VerticalAxis)};
}

// Reached by name through Invoke, perhaps after a delay. It only raises the request, because the
// impulse belongs in FixedUpdate; a player already in a jump gets no second one.
void FirstPersonCharacterController::PerformJump() {
    if (!m_Jumping) m_Jump = true;
}

// ---- Each physics step -------------------------------------------------------------------------------------

void FirstPersonCharacterController::FixedUpdate() {
    if (!m_RigidBody || !m_Capsule) return;
    // Read again here because physics steps and frames do not come in pairs.
    const Vector2 input = GetInput();
    // Comes before the movement, so the first climbing push already acts on a body without
    // gravity.
    HoldOnLadder(m_Climbing);
    if (m_Climbing) {
        ApplyLadderMovement(input);
    } else {
        ApplyInputVelocityChange(input);
    }
    ApplyGravityAndJumping(input);
    // A request that finds the player in the air is dropped.
    m_Jump = false;
}

// Pushes the body in the direction of the input, along the ground. The target force also serves as
// the speed limit: once the body moves that fast no more push is added, so other forces can still
// carry it faster.
void FirstPersonCharacterController::ApplyInputVelocityChange(Vector2 input) {
    if (m_IsSliding) {
        ApplySlidingThrust();  // a slide is pushed by its own thrust, whatever the input
        return;
    }
    if (!(Mathf::Abs(input.x) > Mathf::Epsilon) && !(Mathf::Abs(input.y) > Mathf::Epsilon)) return;

    engine::Transform& body = transform();
    const Vector3 desired = body.forward() * input.y + body.right() * input.x;
    // The normal is zero until a ground check has set it; the input direction is then used as it
    // is, since there is no plane to project on.
    Vector3 push = m_GroundContactNormal.sqrMagnitude() < Mathf::Epsilon
                       ? desired
                       : Vector3::ProjectOnPlane(desired, m_GroundContactNormal);
    // Diagonal input of (1, 1) has a length of about 1.41 and would push harder than straight
    // input, so it is brought back to 1. A half-pressed stick keeps its smaller push.
    if (desired.sqrMagnitude() > 1.0f) push = push.normalized();

    const float target = CurrentTargetForce();
    push = push * (m_IsGrounded ? target : target * m_AirControlPercent);
    if (m_RigidBody->velocity().sqrMagnitude() < target * target)
        m_RigidBody->AddForce(push, engine::ForceMode::Impulse);
}

// Spends the jump request and sets the drag to suit ground or air. It runs after the movement push
// in the same step, so a jump keeps the horizontal speed gained there.
void FirstPersonCharacterController::ApplyGravityAndJumping(Vector2 input) {
    engine::Rigidbody& body = *m_RigidBody;
    if (m_IsGrounded || m_Climbing) {
        if (m_Jump) {
            body.drag = 0.0f;
            const Vector3 velocity = body.velocity();
            // The vertical speed is cleared so that each jump starts from the same point; a body
            // still settling downward would otherwise jump lower, and one moving up a slope
            // higher.
            body.SetVelocity({velocity.x, 0.0f, velocity.z});
            body.AddForce(Vector3::up() * (JumpForce() * 10.0f), engine::ForceMode::Impulse);
            m_Jumping = true;
            // PlayJumpSound listens to this event, so a jump carried out on a ladder makes no jump
            // sound.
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
    // The extra pull stops at a speed of gravity times half of m_CharacterWeight: with -9.81 and a
    // weight of 80, that is 392.4.
    const Vector3 gravity = Physics::gravity();
    // Extra gravity in the air makes falls and jumps snappier than the engine's alone.
    if (body.velocity().magnitude() < Mathf::Abs(gravity.y * m_CharacterWeight * 0.5f))
        body.AddForce(gravity, engine::ForceMode::Impulse);
    // Grounded a moment ago and not jumping means the player walked off an edge or onto steep
    // ground, so the body may be held to the slope. After a jump this would bend the take-off.
    if (m_PreviouslyGrounded && !m_Jumping) StickToGroundHelper();
}

// Turns the velocity along the surface just below, so the body follows a steep slope down instead
// of leaving it. It acts only if the last measured slope is at or above m_SlopeLimit.
void FirstPersonCharacterController::StickToGroundHelper() {
    const float radius = m_Capsule->radius;
    RaycastHit hit;
    if (Physics::SphereCast(transform().position(), radius * 0.9f, -transform().up(), hit, (1.0f - radius) + 0.1f,
                            Physics::AllLayers, QueryTriggerInteraction::Ignore) &&
        Mathf::Abs(m_GroundRelativeAngle) >= m_SlopeLimit)
        m_RigidBody->SetVelocity(Vector3::ProjectOnPlane(m_RigidBody->velocity(), hit.normal));
}

// ---- Repeating checks --------------------------------------------------------------------------------------

void FirstPersonCharacterController::UpdateState() {
    if (!m_RigidBody || !m_Capsule) return;
    // The tiny limit stands in for zero, so rounding in the axis values does not count as input.
    const bool noInput = GetInput().sqrMagnitude() < 1e-10f;
    m_State = NextState(m_RigidBody->velocity().sqrMagnitude(), noInput,
                        m_FallingStartPos.y - transform().position().y, m_Capsule->height);
}

// Refreshes what the other methods know about the ground. The old values are copied first, because
// landings and the end of a jump are recognised by comparing them with the new ones.
void FirstPersonCharacterController::CheckGroundStatus() {
    if (!m_Capsule) return;
    // While climbing the flag is left alone; UpdateFallAndLanding looks after it there.
    if (!m_Climbing) m_PreviouslyGrounded = m_IsGrounded;
    m_PreviouslyJumping = m_Jumping;
    // Uses the angle from the previous check, since the new one is measured only further down.
    m_SlopedSurface = Mathf::Abs(m_GroundRelativeAngle) > m_SlopeLimit;

    const float radius = m_Capsule->radius;
    // On steep ground the probe is short, so the player loses contact sooner. With a radius of 0.4
    // a sphere of 0.36 travels 0.6 + 0.05, and its lowest point ends 1.01 below the transform. The
    // narrower sphere also avoids walls touching the capsule's side.
    const float extra = m_SlopedSurface ? 0.05f : m_StepOffset;
    RaycastHit hit;
    if (Physics::SphereCast(transform().position(), radius * 0.9f, -transform().up(), hit, (1.0f - radius) + extra,
                            Physics::AllLayers, QueryTriggerInteraction::Ignore)) {
        m_GroundContactNormal = hit.normal;
        m_GroundContactPoint = hit.point;
        // The sign tells rise from fall, so the slope tests here use the absolute value while the
        // sliding tests use the signed one.
        m_GroundRelativeAngle = CalculateGroundRelativeAngle(false);
        m_IsGrounded = Mathf::Abs(m_GroundRelativeAngle) < m_SlopeLimit;
        m_TriangleIndex = hit.triangleIndex;
        m_Surface = Surface::ColliderExtension::GetSurface(hit.collider.get());
    } else {
        // The contact point, triangle, angle and surface keep their last values on a miss.
        m_IsGrounded = false;
        m_IsCrouched = false;  // leaving the ground always stands the player up
        // A level normal keeps air control horizontal, as ApplyInputVelocityChange projects the
        // input on this plane.
        m_GroundContactNormal = Vector3::up();
    }
    // A jump ends only when a check without ground is followed by one with ground. The first check
    // after take-off may still touch the floor, and must not end the jump at once.
    if (!m_PreviouslyGrounded && m_IsGrounded && m_Jumping) m_Jumping = false;
}

void FirstPersonCharacterController::CheckObstaclesAhead() {
    if (!m_Capsule) return;
    if (!(m_ReadyToVault && m_Vault)) {
        m_CanVault = false;
        m_ObstaclePosition = Vector3::zero();
        return;
    }
    engine::Transform& self = transform();
    const Vector3 position = self.position();
    const Vector3 forward = self.forward();
    const float radius = m_Capsule->radius;
    RaycastHit hit;
    if (!Physics::SphereCast(position + Vector3(0.0f, 0.05f * m_Capsule->height, 0.0f), 0.75f * radius, forward, hit,
                             radius, m_AffectedLayers, QueryTriggerInteraction::Ignore)) {
        m_CanVault = false;
        return;
    }
    // A movable obstacle (a crate) leaves the last answer standing.
    if (hit.collider && hit.collider->attachedRigidbody()) return;

    const Vector3 up = self.up();
    // Measured from the up direction: 90 degrees is a vertical face and 0 a floor. A zero vector
    // has no angle and counts as 0, which the range below rejects.
    const float angle = (up.sqrMagnitude() == 0.0f || hit.normal.sqrMagnitude() == 0.0f) ? 0.0f : Vector3::Angle(up, hit.normal);
    // A near-vertical face, low enough, with room to stand one unit ahead.
    m_CanVault = angle > 85.0f && angle < 100.0f && IsValidObstacle() && !PreventStandingInLowHeadroom(position + forward);
    if (!m_CanVault) return;

    RaycastHit top;  // a miss leaves its point at (0, 0, 0)
    // Looks down from above the obstacle, two radii ahead, to find its top. With a character
    // height of 1.8 the ray starts 1.08 above the transform and is 1.8 long.
    Physics::Raycast(position + Vector3(0.0f, 0.6f * m_CharacterHeight, 0.0f) + forward * (2.0f * radius), -up, top,
                     m_CharacterHeight, m_AffectedLayers, QueryTriggerInteraction::Ignore);
    // A top that is not above the player's own position is not used; the point where the forward
    // probe touched the face stands in for it.
    const Vector3 topPoint = top.point.y > position.y ? top.point : hit.point;
    // Not a point in the world: y is the world height of the top plus the step offset, while z is
    // a distance along the player's forward direction. VaultOffset relies on this mix.
    m_ObstaclePosition = Vector3(0.0f, topPoint.y + m_StepOffset, hit.distance * 1.5f);
}

// Tells whether the space above the obstacle is open. The thin ray looks for something straight
// ahead, and the sphere then covers the full width of the capsule.
bool FirstPersonCharacterController::IsValidObstacle() {
    const Vector3 origin = transform().position() + Vector3(0.0f, 0.5f * m_CharacterHeight, 0.0f);
    const Vector3 direction = transform().forward().normalized();
    const float radius = m_Capsule->radius;
    // Something at head height ahead is a wall, not an obstacle to vault.
    if (Physics::Raycast(origin, direction, 2.0f * radius, m_AffectedLayers, QueryTriggerInteraction::Ignore))
        return false;
    RaycastHit hit;
    return !Physics::SphereCast(origin, radius, direction, hit, 1.5f * radius, m_AffectedLayers,
                                QueryTriggerInteraction::Ignore);
}

// Gives the slope under the player in degrees, positive if something stands ahead at foot level
// and negative otherwise. On a 20 degree slope that is 20 facing up and -20 facing down. A miss
// below counts as level ground.
float FirstPersonCharacterController::CalculateGroundRelativeAngle(bool ignoreEnvironment) {
    const Vector3 position = transform().position();
    RaycastHit hit;
    Vector3 normal = Vector3::up();
    if (Physics::Raycast(position, Vector3::down(), hit, m_Capsule->height + m_StepOffset, Physics::AllLayers,
                         QueryTriggerInteraction::Ignore))
        normal = hit.normal;
    const float angle = Vector3::Angle(normal, Vector3::up());
    if (ignoreEnvironment) return angle;
    // The ray starts one step offset above the soles, so small bumps do not count as a rise: with
    // a height of 1.8 and an offset of 0.3 it starts 0.6 below the transform.
    const Vector3 feet = position - Vector3(0.0f, m_CharacterHeight * 0.5f - m_StepOffset, 0.0f);
    const bool riseAhead = Physics::Raycast(feet, transform().forward(), 2.0f * m_CharacterHeight, Physics::AllLayers,
                                            QueryTriggerInteraction::Ignore);
    return riseAhead ? angle : -angle;
}

// Returns true when the way up is blocked. The position is a parameter because CheckObstaclesAhead
// also asks about a place one unit ahead.
bool FirstPersonCharacterController::PreventStandingInLowHeadroom(Vector3 position) {
    // The probe starts a quarter of the capsule's height above its centre. With a character height
    // of 1.8 it then reaches 1.08 up for a crouched player; a standing one with a jump force of 5
    // needs 0.6.
    const Vector3 origin = position + m_Capsule->center + Vector3(0.0f, m_Capsule->height * 0.25f, 0.0f);
    // Crouched: room to stand up; standing: room for a jump.
    const float reach = m_IsCrouched ? m_CharacterHeight * 0.6f : m_JumpForce * 0.12f;
    RaycastHit hit;
    return Physics::SphereCast(origin, m_Capsule->radius * 0.75f, transform().up(), hit, reach, Physics::AllLayers,
                               QueryTriggerInteraction::Ignore);
}

// The capsule takes its new height in one call while the camera moves over several frames. That is
// why this is called every frame, and why the posture sound, tied to a change in height, plays
// once per change.
void FirstPersonCharacterController::ScaleCapsuleForCrouching(bool isCrouched, float height, float crouchingSpeed) {
    engine::CapsuleCollider& capsule = *m_Capsule;
    const float targetHeight = isCrouched ? height : m_CharacterHeight;
    if (Mathf::Abs(capsule.height - targetHeight) > Mathf::Epsilon) {
        engine::AudioClip* clip = isCrouched ? m_CrouchingDownSound.get() : m_StandingUpSound.get();
        if (AudioEmitter* feet = Feet()) feet->ForcePlay(clip, m_CrouchingVolume);
        // Footsteps wait for the posture sound; a missing clip holds nothing back.
        if (clip) m_NextStep = Time::time() + clip->length();
    }
    // Going from 1.8 to 1.2 moves the centre to -0.3, so the capsule spans -0.9 to 0.3 and its
    // bottom stays at -0.9, where it was when standing.
    capsule.height = targetHeight;
    capsule.radius = m_CharacterShoulderWidth * 0.5f;
    // The bottom of the capsule stays where it is.
    capsule.center = Vector3(0.0f, (m_CharacterHeight - targetHeight) * -0.5f, 0.0f);

    if (engine::Transform* eye = m_MainCamera.get()) {
        // A crouching height of 1.2 puts the eye at 0.2; a standing height of 1.8 puts it at 0.72.
        const Vector3 eyeTarget(0.0f, isCrouched ? height - 1.0f : m_CharacterHeight * 0.4f, 0.0f);
        eye->SetLocalPosition(
            Vector3::MoveTowards(eye->localPosition(), eyeTarget, Time::deltaTime() * 5.0f * crouchingSpeed));
    }
}

// ---- Footsteps ---------------------------------------------------------------------------------------------

void FirstPersonCharacterController::FootStepCycle() {
    // A slide has one continuing sound in place of separate steps.
    if (m_IsSliding) {
        PlaySlidingSound();
        return;
    }
    if (!m_Surface) return;
    auto step = FootstepFor(m_State, m_CameraController.CurrentYaw(), m_CameraController.CurrentSensitivity().x);
    if (step) OnFootStrike(step->volume, step->interval);
}

// Called every frame but lets a step through only when m_NextStep has passed. Posture and jump
// sounds push the same time forward, which keeps steps from talking over them.
void FirstPersonCharacterController::OnFootStrike(float volume, float stepLength) {
    if (Time::time() < m_NextStep) return;
    m_NextStep = Time::time() + stepLength;
    Surface::SurfaceType* surface = m_Surface ? m_Surface->GetSurfaceType(m_GroundContactPoint, m_TriangleIndex) : nullptr;

    if (m_State == MotionState::Climbing) {
        // Hands and feet on the rungs sound only while actually climbing.
        const float target = CurrentTargetForce();
        // The squared limit of 0.05 means the body must move at roughly 22% of the target speed or
        // more, so hanging on the ladder or pushing against its end stays silent.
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

// Runs from JumpEvent, just after the jump impulse, and uses the surface the player took off from.
void FirstPersonCharacterController::PlayJumpSound() {
    if (!m_Footsteps || !m_Surface) return;
    Surface::SurfaceType* surface = m_Surface->GetSurfaceType(m_GroundContactPoint, m_TriangleIndex);
    if (!surface) return;
    engine::AudioClip* clip = surface->GetRandomJumpSound();
    if (AudioEmitter* feet = Feet()) feet->ForcePlay(clip, m_JumpVolume);
    // Footsteps wait for the jump sound; a missing clip holds nothing back.
    if (clip) m_NextStep = Time::time() + clip->length();
}

// ---- Adrenaline --------------------------------------------------------------------------------------------

engine::Routine FirstPersonCharacterController::AdrenalineShot(float duration) {
    // A shot during another one does nothing, because the first has already switched m_Stamina
    // off. While it is off WeightFactor gives 1, so the carried weight stops slowing the player as
    // well.
    if (!m_Stamina) co_return;
    m_Stamina = false;
    // Started after m_Stamina is switched off, so UpdateStaminaAndBreathing does not drain the
    // amount while it is being refilled.
    StartCoroutine(RegenStaminaProgressively(1.0f));
    co_await engine::WaitForSeconds(duration);
    m_Stamina = true;
}

engine::Routine FirstPersonCharacterController::RegenStaminaProgressively(float duration) {
    if (!(duration > 0.0f)) {
        // No time to spread the refill over: refill at once.
        m_StaminaAmount = m_MaxStaminaAmount;
        co_return;
    }
    for (float t = 0.0f; t <= duration; t += Time::deltaTime()) {
        // Each step adds a growing share of what is still missing. With 50 missing, a share of 0.1
        // adds 5 and leaves 45, then 0.2 adds 9 and leaves 36, so most of the refill comes well
        // before the end.
        m_StaminaAmount += Mathf::Clamp01(t / duration) * (m_MaxStaminaAmount - m_StaminaAmount);
        co_await engine::WaitForFixedUpdate();
    }
}

// ---- Helpers -----------------------------------------------------------------------------------------------

ActionMode FirstPersonCharacterController::SprintStyle() const {
    // A scene without a GameplayManager falls back to toggle style, as CrouchStyle does.
    const GameplayManager* manager = GameplayManager::Instance();
    return manager ? manager->SprintStyle() : ActionMode::Toggle;
}

ActionMode FirstPersonCharacterController::CrouchStyle() const {
    const GameplayManager* manager = GameplayManager::Instance();
    return manager ? manager->CrouchStyle() : ActionMode::Toggle;
}

// The emitter pointers came from the audio manager, so they are handed out only while that manager
// is still there. Sounds should go through Breath() and Feet(), not the fields.
AudioEmitter* FirstPersonCharacterController::Breath() const { return m_AudioManager ? m_PlayerBreathSource : nullptr; }
AudioEmitter* FirstPersonCharacterController::Feet() const { return m_AudioManager ? m_PlayerFootstepsSource : nullptr; }

Vector3 FirstPersonCharacterController::Velocity() const {
    return m_RigidBody ? m_RigidBody->velocity() : Vector3::zero();
}

float FirstPersonCharacterController::Radius() const { return m_Capsule ? m_Capsule->radius : 0.0f; }

// ---- Derived values ----------------------------------------------------------------------------------------

float FirstPersonCharacterController::WeightFactor() const {
    // Without a weight limit nothing can be carried (SetWeight stores 0), so nothing slows the player.
    if (!m_Stamina || !(m_MaxWeight > 0.0f)) return 1.0f;
    // Falls in a straight line from 1 with no load to m_MaxSpeedLoss at full load, so that field
    // is the share that remains. With 0.6 and half the maximum weight, the factor is 1 - 0.4 * 0.5
    // = 0.8.
    return Mathf::Clamp(1.0f - (1.0f - m_MaxSpeedLoss) * m_Weight / m_MaxWeight, 0.0f, 1.0f);
}

float FirstPersonCharacterController::WalkingForce() const {
    // Injured legs limp at a fixed share of the speed, whatever is carried.
    return m_LowerBodyDamaged ? m_WalkingForce * 0.7f : m_WalkingForce * WeightFactor();
}

float FirstPersonCharacterController::JumpForce() const {
    return (m_Stamina && m_WeightAffectJump) ? m_JumpForce * WeightFactor() : m_JumpForce;
}

// The order of the tests matters: crouching wins over running, and running over climbing. The
// result is used as a push, as a speed limit and as the yardstick for "moving", so a change here
// also shifts states, stamina and step timing.
float FirstPersonCharacterController::CurrentTargetForce() const {
    if (m_IsCrouched) return m_CrouchForce;
    // With a walking force of 4 and a multiplier of 2, full stamina gives 8, half gives 6 and none
    // gives 4.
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

// Keeps the weight between 0 and m_MaxWeight: with a maximum of 50, 70 becomes 50 and -5 becomes
// 0. If weight does not affect speed, 0 is stored.
void FirstPersonCharacterController::SetWeight(float value) {
    m_Weight = (!m_WeightAffectSpeed || value < 0.0f) ? 0.0f : Mathf::Max(0.0f, Mathf::Min(value, m_MaxWeight));
}

// ---- Computations of the steps -----------------------------------------------------------------------------

std::optional<float> FirstPersonCharacterController::LandingDamage(float fallDistance, bool slopedSurface,
                                                                   bool previouslyJumping, float gravityY) const {
    // Steep ground takes the fall as a slide: it never hurts.
    if (fallDistance > m_HeightThreshold && !slopedSurface)
        return Mathf::Round(m_DamageMultiplier * -gravityY * (fallDistance - m_HeightThreshold));
    // Above the threshold, damage grows with the excess height: a fall of 6 with a threshold of 4,
    // a multiplier of 2 and gravity of -10 gives 40. Below it, a jump or a drop of a step plus
    // half the body height (0.3 + 0.9 = 1.2) still reports 0; anything smaller reports nothing.
    if (fallDistance >= m_StepOffset + m_CharacterHeight * 0.5f || previouslyJumping) return 0.0f;
    return std::nullopt;
}

// Stamina drains only when the player really moves: the squared limit of 0.1 is about 32% of the
// target speed, so holding run against a wall costs nothing. MoveTowards stops at the goal, so the
// amount passes neither 0 nor the maximum.
float FirstPersonCharacterController::NextStaminaAmount(float bodySpeedSqr, float deltaTime) const {
    const float ctf = CurrentTargetForce();
    const bool draining = m_Running && !m_IsCrouched && bodySpeedSqr > 0.1f * ctf * ctf;
    const float goal = draining ? 0.0f : m_MaxStaminaAmount;
    const float rate = m_Running ? m_DecrementRatio : m_IncrementRatio;
    return Mathf::MoveTowards(m_StaminaAmount, goal, deltaTime * rate);
}

// Picks the volume and the pause between steps for a state; an empty result means silence. Fixed
// intervals stretch with the load, so a weight factor of 0.8 makes them 1.2 times as long, while
// automatic ones shrink as the force grows.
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
        // Automatic example: a force of 4 gives (11 - 4) * 0.07 = 0.49 seconds between steps.
        case MotionState::Walking:
            return FootstepRequest{m_WalkingVolume,
                                   automatic ? (11.0f - ctf) * 0.07f : m_WalkingBaseInterval * (2.0f - wf)};
        // With a walking force of 4 and a current force of 8, the automatic pause is 0.5 * 0.25 +
        // 0.15 = 0.275 seconds. In the fixed case without load, a run that has slowed to walking
        // speed ends at the walking interval.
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

// Grows by 2 units per second while running and shrinks by 3 otherwise. With a range of 2 to 6 and
// no load, two seconds of running reach the longest slide.
float FirstPersonCharacterController::NextDesiredSlidingDistance(bool running, float deltaTime) const {
    const float target = running ? m_SlidingDistance.y * WeightFactor() : m_SlidingDistance.x;
    const float next = Mathf::MoveTowards(m_DesiredSlidingDistance, target, deltaTime * (running ? 2.0f : 3.0f));
    // A heavy load can bring the running target below the shortest slide; the shortest slide still
    // applies.
    return Mathf::Max(next, m_SlidingDistance.x);
}

float FirstPersonCharacterController::SlidingThrustAfter(float distance) const {
    // A zero length (the shortest slide set to 0) counts as a slide already covered.
    const float covered = m_DesiredSlidingDistance > 0.0f ? Mathf::Clamp01(distance / m_DesiredSlidingDistance) : 1.0f;
    // Fades from the full thrust to the crouching force over the slide: from 10 to 2, halfway
    // gives 6, so a slide ends near crouching speed.
    return SlidingThrust() + (m_CrouchForce - SlidingThrust()) * covered;
}

// Combines the stored obstacle data with the body's size. With the top at 1.0, a step offset of
// 0.3, a capsule of 1.8 and the body at 0.9, the rise is 1.3 + 0.9 + 0.3 - 0.9 = 1.6, which leaves
// the soles 0.6 above the top.
Vector3 FirstPersonCharacterController::VaultOffset(Vector3 bodyPosition, Vector3 forward, Vector3 up) const {
    const float radius = m_Capsule ? m_Capsule->radius : m_CharacterShoulderWidth * 0.5f;
    const float height = m_Capsule ? m_Capsule->height : m_CharacterHeight;
    return forward * (m_ObstaclePosition.z + 2.0f * radius) +
           up * (m_ObstaclePosition.y + 0.5f * height + m_StepOffset - bodyPosition.y);
}

// Near the top, a level view gets one unit of up added, so the push leans 45 degrees upward.
// Looking straight down makes the dot product 0 and adds nothing, so the player can still climb
// down from there.
Vector3 FirstPersonCharacterController::ClimbingDirection(Vector2 input, Vector3 cameraForward, Vector3 up,
                                                          Vector3 right, float heightBelowTop,
                                                          float capsuleHeight) const {
    Vector3 direction = cameraForward;
    // Less than a capsule height below the top the push turns upward, to climb over the edge.
    if (capsuleHeight > heightBelowTop) direction = direction + up * Vector3::Dot(up, up + direction);
    return (direction * input.y + right * input.x).normalized();
}

// Swings between 0 and 1. At a climbing speed of 3.5 the angle advances 350 degrees a second, and
// since the absolute value repeats every 180 degrees, that is nearly two pulses a second.
float FirstPersonCharacterController::ClimbingPulse(float time) const {
    return Mathf::Abs(Mathf::Sin((700.0f - 100.0f * m_ClimbingSpeed) * Mathf::Deg2Rad * time));
}

MotionState FirstPersonCharacterController::NextState(float bodySpeedSqr, bool noInput, float heightFallen,
                                                      float capsuleHeight) const {
    const float ctf = CurrentTargetForce();
    // A slide counts as stopped below about 95% of the crouching force, but not on steep ground;
    // otherwise the limit is about 32% of the target speed.
    const bool stopped = m_IsSliding ? (bodySpeedSqr < 0.9f * m_CrouchForce * m_CrouchForce && !m_SlopedSurface)
                                     : bodySpeedSqr < 0.1f * ctf * ctf;
    if (m_IsGrounded) {
        const bool moving = !stopped && !m_IsCrouched && !noInput;
        if (m_Running && moving) return MotionState::Running;
        if (!m_Running && moving && !m_IsSliding) return MotionState::Walking;
        // A slide is reported as Running even when the player is crouched, and the sliding code
        // depends on that: it ends the slide as soon as the state is anything else.
        if (m_IsSliding && !stopped) return MotionState::Running;
        if (m_IsCrouched && !noInput && !stopped && !m_IsSliding) return MotionState::Crouched;
        return MotionState::Idle;
    }
    // The ground is tested first, so a player at the foot of a ladder who still touches the floor
    // walks or stands instead of climbing.
    if (m_Climbing) return MotionState::Climbing;
    if (heightFallen >= m_StepOffset + capsuleHeight) return MotionState::Flying;
    // A short drop keeps the previous state, so steps and small hops do not interrupt a walk or a
    // run. With an offset of 0.3 and a capsule of 1.8, Flying begins after falling 2.1.
    return m_State;
}

}  // namespace Tarrow::Core::Player

// Registers the settings and the methods reached by name. Run-time state such as m_State, m_Jump
// and m_IsGrounded is not listed; m_Stamina is, although AdrenalineShot also switches it during
// play.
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
    TARROW_FIELD(m_JumpDelay);
    TARROW_FIELD(m_HeightThreshold);
    TARROW_FIELD(m_DamageMultiplier);
    TARROW_FIELD(m_CameraController);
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
    // Start and HandleInput pass the first four of these names as strings to InvokeRepeating and
    // Invoke. The compiler does not check those strings, so a renamed method has to be changed in
    // both places.
    c.op("UpdateState", &C::UpdateState);
    c.op("CheckGroundStatus", &C::CheckGroundStatus);
    c.op("CheckObstaclesAhead", &C::CheckObstaclesAhead);
    c.op("PerformJump", &C::PerformJump);
    c.op("PlaySlidingSound", &C::PlaySlidingSound);
    c.routine("AdrenalineShot", &C::AdrenalineShot);
    c.routine("RegenStaminaProgressively", &C::RegenStaminaProgressively);
});
