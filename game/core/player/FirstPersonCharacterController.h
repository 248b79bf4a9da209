// The player's body: turns input into movement of a capsule-shaped physics body, and owns posture, the motion
// state, stamina and carried weight, jumping, the ground check, falls and landings, the footstep sounds, and the
// moves that leave walking: vaulting over low obstacles, sliding out of a run and climbing ladders.
#pragma once

#include <memory>
#include <optional>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "game/core/input/Axis.h"
#include "game/core/input/Button.h"
#include "game/core/managers/AudioManager.h"
#include "game/core/managers/GameplaySettings.h"
#include "game/core/player/CameraController.h"
#include "game/core/player/MotionState.h"
#include "game/core/surface/SurfaceIdentifier.h"

namespace Tarrow::Core::Player {

class FirstPersonCharacterController : public engine::Behaviour {
public:
    // ---- Configuration --------------------------------------------------------------------------------------
    float m_CharacterHeight = 1.8f;         // standing capsule height
    float m_CharacterShoulderWidth = 0.8f;  // capsule diameter
    float m_CharacterWeight = 80.0f;        // bounds the extra airborne gravity
    bool m_AllowJump = true;
    bool m_AllowRun = true;
    bool m_AllowCrouch = true;
    float m_CrouchingHeight = 1.25f;
    float m_CrouchingSpeed = 0.5f;          // rate factor of the eye's move between postures
    float m_StepOffset = 0.25f;
    float m_SlopeLimit = 50.0f;             // degrees; steeper ground does not count as ground
    float m_WalkingForce = 4.25f;           // walking target speed
    float m_CrouchForce = 2.0f;             // crouched target speed
    float m_RunMultiplier = 2.25f;          // running speed over walking speed at full stamina
    float m_AirControlPercent = 0.5f;
    float m_JumpForce = 9.0f;               // the jump impulse is ten times this
    float m_JumpDelay = 0.0f;               // seconds between the press and a jump from Idle
    float m_HeightThreshold = 4.0f;         // falls higher than this hurt
    float m_DamageMultiplier = 3.0f;
    CameraController m_CameraController;     // mouse and touch look, driven first in every frame
    engine::Ref<engine::Transform> m_MainCamera;  // the first-person camera; its local position is the eye height

    // Ladders, sliding and vaulting.
    bool m_Ladder = true;
    float m_ClimbingSpeed = 3.5f;
    bool m_Sliding = true;
    float m_SlidingThrust = 12.0f;
    engine::Vector2 m_SlidingDistance{4.0f, 7.0f};
    float m_SlidingSlopeLimit = 15.0f;
    float m_DelayToGetUp = 1.0f;
    bool m_StandAfterSliding = true;
    bool m_OverrideCameraPitchLimit = true;
    engine::Vector2 m_SlidingCameraPitch{-40.0f, 60.0f};
    bool m_Vault = true;
    engine::LayerMask m_AffectedLayers = 1;  // the layers the obstacle tests see: the default layer only
    bool m_AllowWallJumping = true;
    engine::AnimationCurve m_VaultAnimationCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    float m_VaultDuration = 0.55f;

    // Stamina and weight.
    bool m_Stamina = true;                  // also enables the weight penalties
    float m_MaxStaminaAmount = 100.0f;
    float m_IncrementRatio = 7.5f;          // recovery per second
    float m_DecrementRatio = 3.75f;         // drain per second while running
    bool m_WeightAffectSpeed = true;
    bool m_WeightAffectJump = true;
    bool m_Fatigue = true;                  // heavy breathing at low stamina
    float m_StaminaThreshold = 40.0f;
    engine::Ref<engine::AudioClip> m_BreathSound;
    float m_MaximumBreathVolume = 0.5f;
    float m_MaxWeight = 50.0f;              // weight at which the speed loss is largest
    float m_MaxSpeedLoss = 0.7f;            // speed factor left at m_MaxWeight

    // Footsteps.
    bool m_Footsteps = true;
    bool m_AutomaticallyCalculateIntervals = false;
    float m_WalkingBaseInterval = 0.475f;
    float m_RunningBaseInterval = 0.12f;
    float m_CrouchBaseInterval = 0.7f;
    float m_ClimbingInterval = 0.55f;
    float m_WalkingVolume = 0.05f;
    float m_CrouchVolume = 0.02f;
    float m_RunningVolume = 0.15f;
    float m_JumpVolume = 0.1f;
    engine::Ref<engine::AudioClip> m_StandingUpSound;   // required when crouching is allowed
    engine::Ref<engine::AudioClip> m_CrouchingDownSound;
    float m_CrouchingVolume = 0.2f;
    float m_SlidingVolume = 0.2f;

    // ---- Run-time state -------------------------------------------------------------------------------------
    engine::Ref<engine::Rigidbody> m_RigidBody;
    engine::Ref<engine::CapsuleCollider> m_Capsule;
    bool m_Running = false;
    bool m_Jump = false;               // a jump is requested for the next physics step
    bool m_Jumping = false;            // a jump is under way
    bool m_PreviouslyJumping = false;  // m_Jumping at the previous ground check
    bool m_PreviouslyGrounded = false;
    bool m_PreviouslySliding = false;
    bool m_SlopedSurface = false;      // the ground is steeper than the slope limit
    engine::Vector3 m_GroundContactNormal = engine::Vector3::up();
    engine::Vector3 m_GroundContactPoint;
    float m_GroundRelativeAngle = 0.0f;  // degrees; negative when nothing lies ahead at foot level
    engine::Ref<Surface::SurfaceIdentifier> m_Surface;  // what the ground is made of, for the footsteps
    int m_TriangleIndex = -1;
    engine::Vector3 m_FallingStartPos;
    float m_FallDistance = 0.0f;         // height fallen at the last landing (0 again once it is handled)
    float m_StaminaAmount = 100.0f;
    float m_Weight = 0.0f;
    float m_NextStep = 0.0f;             // game time before which no footstep plays
    bool m_Climbing = false;
    engine::Vector3 m_LadderTopEdge;
    float m_NextSlidingTime = 0.0f;
    float m_DesiredSlidingDistance = 0.0f;
    engine::Vector3 m_SlidingStartPosition;
    engine::Vector3 m_SlidingStartDirection;
    engine::Vector3 m_ObstaclePosition;
    // The emitters "[AudioEmitter] CharacterGeneric" (breathing) and "[AudioEmitter] CharacterFeet"; they
    // belong to the audio manager and are reached only while it lives.
    Managers::AudioEmitter* m_PlayerBreathSource = nullptr;
    Managers::AudioEmitter* m_PlayerFootstepsSource = nullptr;
    std::shared_ptr<Input::Axis> m_HorizontalAxis;
    std::shared_ptr<Input::Axis> m_VerticalAxis;
    std::shared_ptr<Input::Button> m_JumpButton;
    std::shared_ptr<Input::Button> m_CrouchButton;
    std::shared_ptr<Input::Button> m_RunButton;

    // ---- Events (subscribers attach before the first frame) -------------------------------------------------
    engine::Event<bool> LadderEvent;      // every grounded or climbing frame: whether on a ladder
    engine::Event<float> LandingEvent;    // fall damage (0 for a landing that does not hurt)
    engine::Event<> PreJumpEvent;         // a jump from Idle is accepted, before the jump delay
    engine::Event<> JumpEvent;            // the jump impulse is applied (not on a ladder)
    engine::Event<> VaultEvent;
    engine::Event<> StartSlidingEvent;
    engine::Event<> GettingUpEvent;

    // ---- Properties -----------------------------------------------------------------------------------------
    bool Grounded() const { return m_IsGrounded; }
    bool Controllable() const { return m_IsControllable; }
    MotionState State() const { return m_State; }
    bool IsAiming() const { return m_IsAiming; }
    void SetIsAiming(bool aiming) { m_IsAiming = aiming; }
    bool LowerBodyDamaged() const { return m_LowerBodyDamaged; }
    void SetLowerBodyDamaged(bool damaged) { m_LowerBodyDamaged = damaged; }
    bool TremorTrauma() const { return m_TremorTrauma; }
    void SetTremorTrauma(bool trembling) { m_TremorTrauma = trembling; }
    bool IsCrouched() const { return m_IsCrouched; }
    bool IsSliding() const { return m_IsSliding; }
    bool ReadyToVault() const { return m_ReadyToVault; }
    void SetReadyToVault(bool ready) { m_ReadyToVault = ready; }
    bool CanVault() const { return m_CanVault; }

    // ---- Derived values -------------------------------------------------------------------------------------
    // The share of speed the carried weight leaves (1 without the stamina system).
    float WeightFactor() const;
    float WalkingForce() const;
    float SlidingThrust() const { return m_SlidingThrust * WeightFactor(); }
    float JumpForce() const;
    // The target speed of the current posture, run request, stamina and state.
    float CurrentTargetForce() const;
    float StaminaPercent() const;
    float Weight() const { return m_Weight; }
    // Stored within [0, m_MaxWeight]; 0 when weight does not affect speed.
    void SetWeight(float value);
    engine::Vector3 Velocity() const;
    float Radius() const;
    bool ReceiveMouseInput() const { return m_CameraController.Controllable(); }
    void SetReceiveMouseInput(bool receive) { m_CameraController.SetControllable(receive); }
    float CurrentYawTarget() const { return m_CameraController.CurrentYaw(); }
    // The movement input this frame's input step read (x strafe, y forward), without reading the axes again.
    engine::Vector2 FrameInput() const { return m_FrameInput; }
    float CurrentCameraPitch() const { return m_CameraController.m_CameraTargetRot.x; }

    // ---- Steps ----------------------------------------------------------------------------------------------
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Repeating every 0.05 s: the motion state from speed, input and ground.
    void UpdateState();
    // Repeating every 0.05 s: what lies under the player.
    void CheckGroundStatus();
    // Repeating every 0.1 s: whether an obstacle ahead is fit for vaulting, and where its top is.
    void CheckObstaclesAhead();
    // Whether the obstacle ahead is low enough to vault: nothing ahead at head height.
    bool IsValidObstacle();
    // Moves the player by `targetPosition` over the vault's duration along the vault curve, out of control and
    // without a collider.
    engine::Routine Vault(engine::Vector3 targetPosition);
    // Called by a ladder volume: whether the player is inside it, its top corner and its surface.
    void ClimbingLadder(bool climbing, engine::Vector3 topEdge, Surface::SurfaceIdentifier* surfaceIdentifier);
    // The slide's sound, played by the footstep cycle instead of steps while sliding.
    void PlaySlidingSound();
    // Requests the jump for the next physics step (by name, possibly delayed).
    void PerformJump();
    // The angle of the ground under the player in degrees; signed, unless `ignoreEnvironment`: positive when
    // something rises ahead at foot level, negative otherwise.
    float CalculateGroundRelativeAngle(bool ignoreEnvironment);
    // Whether something above `position` leaves no room to stand up (crouched) or to jump (standing).
    bool PreventStandingInLowHeadroom(engine::Vector3 position);
    // Sets the capsule for the posture and eases the eye toward its height.
    void ScaleCapsuleForCrouching(bool isCrouched, float height, float crouchingSpeed);

    // Switches the stamina system off for `duration` seconds (running at the full multiplier, weight ignored)
    // and refills stamina over a second.
    engine::Routine AdrenalineShot(float duration);
    engine::Routine RegenStaminaProgressively(float duration);

    // ---- Computations of the steps --------------------------------------------------------------------------
    // The landing that a fall of `fallDistance` reports: the damage, 0 for a landing that does not hurt, or
    // nothing at all for a small step down. `gravityY` is the world's (negative) vertical gravity.
    std::optional<float> LandingDamage(float fallDistance, bool slopedSurface, bool previouslyJumping,
                                       float gravityY) const;
    // Stamina after `deltaTime` of the grounded frame step; `bodySpeedSqr` is the body's squared speed.
    float NextStaminaAmount(float bodySpeedSqr, float deltaTime) const;

    // A footstep the cycle asks for in a state: its volume and the interval until the next one.
    struct FootstepRequest {
        float m_Volume = 0;
        float m_Interval = 0;
    };
    // Nothing while flying, and nothing in Idle unless the body turns on the spot (|yawTurn| above half the
    // yaw sensitivity in use).
    std::optional<FootstepRequest> FootstepFor(MotionState state, float yawTurn, float yawSensitivity) const;

    // The motion state UpdateState settles on, from the body's squared speed, whether there is input, and the
    // height fallen since the fall began.
    MotionState NextState(float bodySpeedSqr, bool noInput, float heightFallen, float capsuleHeight) const;

    // The slide length wished for after `deltaTime` more running (or not): it grows toward the run's length
    // while running and falls back to the shortest slide otherwise, never below the shortest.
    float NextDesiredSlidingDistance(bool running, float deltaTime) const;
    // The slide's push after `distance` of the slide: from the weighted slide thrust down to the crouch speed.
    float SlidingThrustAfter(float distance) const;
    // The vault's move for the obstacle last seen, from the body at `bodyPosition` facing `forward`.
    engine::Vector3 VaultOffset(engine::Vector3 bodyPosition, engine::Vector3 forward, engine::Vector3 up) const;
    // The ladder's push direction for the camera's forward `cameraForward` and the body's `up` and `right`, at
    // `heightBelowTop` between the ladder's top and the body's centre: near the top it turns upward.
    engine::Vector3 ClimbingDirection(engine::Vector2 input, engine::Vector3 cameraForward, engine::Vector3 up,
                                      engine::Vector3 right, float heightBelowTop, float capsuleHeight) const;
    // The share of the climbing speed that lifts the player at game time `time`: the climb comes in pulses.
    float ClimbingPulse(float time) const;

private:
    engine::Vector2 GetInput();
    void HandleInput();
    void CheckRunning(engine::Vector2 input);
    void ApplyInputVelocityChange(engine::Vector2 input);
    void ApplyGravityAndJumping(engine::Vector2 input);
    void StickToGroundHelper();
    void StartSlidingIfAsked();
    void ContinueOrEndSliding();
    void CutOffSliding();
    void ApplySlidingThrust();
    void ApplyLadderMovement(engine::Vector2 input);
    // Suspends the body's gravity while on a ladder and gives it back after.
    void HoldOnLadder(bool hold);
    void UpdateStaminaAndBreathing();
    void UpdateFallAndLanding();
    void FootStepCycle();
    void OnFootStrike(float volume, float stepLength);
    void PlayJumpSound();
    Managers::ActionMode SprintStyle() const;
    Managers::ActionMode CrouchStyle() const;
    Managers::AudioEmitter* Breath() const;
    Managers::AudioEmitter* Feet() const;

    engine::Ref<Managers::AudioManager> m_AudioManager;  // the manager the emitters belong to
    int m_JumpSoundToken = 0;
    float m_GroundDrag = 0.0f;     // the body's drag as the scene set it, kept for the ground
    engine::Vector2 m_FrameInput;  // the input read by this frame's input step
    bool m_IsGrounded = false;
    bool m_IsControllable = false;
    MotionState m_State = MotionState::Idle;
    bool m_IsAiming = false;
    bool m_LowerBodyDamaged = false;
    bool m_TremorTrauma = false;
    bool m_IsCrouched = false;
    bool m_IsSliding = false;
    bool m_ReadyToVault = true;
    bool m_CanVault = false;
    bool m_IsVaulting = false;
    bool m_HeldByLadder = false;    // the body's gravity is suspended by a ladder
    bool m_BodyUsedGravity = true;  // the body's gravity setting before the ladder took it
};

}  // namespace Tarrow::Core::Player
