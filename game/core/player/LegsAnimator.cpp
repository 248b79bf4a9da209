/*
 * Drives the animator of a leg model from the character controller along two paths. Each frame
 * Update copies the controller's state into a Motion, and Animate eases the blend values toward it
 * and writes them to the animator. Between frames, the controller's events cross-fade straight
 * into the jump, landing, vault and slide states. Start subscribes to those events and needs both
 * references assigned. While the player climbs, the model is hidden and both paths leave its
 * animator alone.
 */
#include "game/core/player/LegsAnimator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Reflection.h"
#include "game/core/player/FirstPersonCharacterController.h"

namespace Tarrow::Core::Player {

namespace {

// Blend values move at these rates a second toward their targets.
constexpr float k_BlendRate = 5.0f;
constexpr float k_TurnRate = 1.5f;          // while the view turns
constexpr float k_TurnSettleRate = 3.0f;    // back to still once it stops
constexpr float k_TurnThreshold = 0.75f;    // degrees a frame before standing legs turn
// Playback speed from the target speed: running legs at a tenth of it, walking ones at a quarter, never below.
constexpr float k_RunningSpeedDivisor = 10.0f;
constexpr float k_WalkingSpeedDivisor = 4.0f;
constexpr float k_SlowestPlayback = 0.7f;

// The parameters and states, identified once for the whole program by their text.
const std::int32_t k_TurnHash = engine::Animator::StringToHash(LegsAnimator::k_Turn);
const std::int32_t k_RunningHash = engine::Animator::StringToHash(LegsAnimator::k_Running);
const std::int32_t k_CrouchHash = engine::Animator::StringToHash(LegsAnimator::k_Crouch);
const std::int32_t k_HorizontalHash = engine::Animator::StringToHash(LegsAnimator::k_Horizontal);
const std::int32_t k_VerticalHash = engine::Animator::StringToHash(LegsAnimator::k_Vertical);
const std::int32_t k_FlyingHash = engine::Animator::StringToHash(LegsAnimator::k_FlyingState);
const std::int32_t k_LandingHash = engine::Animator::StringToHash(LegsAnimator::k_LandingState);
const std::int32_t k_JumpingHash = engine::Animator::StringToHash(LegsAnimator::k_JumpingState);
const std::int32_t k_SlidingHash = engine::Animator::StringToHash(LegsAnimator::k_SlidingState);
const std::int32_t k_VaultingHash = engine::Animator::StringToHash(LegsAnimator::k_VaultingState);

}  // namespace

void LegsAnimator::Start() {
    if (!m_FPController || !m_Animator) {
        engine::Log::Error("LegsAnimator on \"{}\": {} was not assigned; the legs stay still", gameObject().name,
                           !m_FPController ? "m_FPController" : "m_Animator");
        // Nothing is subscribed at this point, and Update makes the same test, so an incomplete
        // setup stays idle.
        return;
    }
    // The model may have been left hidden; Animate hides it again if the player is on a ladder.
    m_Animator->gameObject().SetActive(true);
    // Off a ladder the legs go on as they were, whatever the model's animator was set to.
    m_Animator->keepAnimatorStateOnDisable = true;
    // A repeated Start would otherwise attach the handlers twice and lose the first tokens.
    Unsubscribe();
    FirstPersonCharacterController& controller = *m_FPController;
    m_Subscribed = &controller;
    m_PreJumpToken = controller.PreJumpEvent.Subscribe([this] { JumpEvent(); });
    m_LandingToken = controller.LandingEvent.Subscribe([this](float damage) { LandingEvent(damage); });
    m_VaultToken = controller.VaultEvent.Subscribe([this] { VaultingEvent(); });
    m_SlidingToken = controller.StartSlidingEvent.Subscribe([this] { SlidingEvent(); });
}

void LegsAnimator::OnDestroy() { Unsubscribe(); }

// Goes by the controller remembered in Start, because m_FPController may have been reassigned
// since and the tokens belong to the old one.
void LegsAnimator::Unsubscribe() {
    if (FirstPersonCharacterController* controller = m_Subscribed.get()) {
        controller->PreJumpEvent.Unsubscribe(m_PreJumpToken);
        controller->LandingEvent.Unsubscribe(m_LandingToken);
        controller->VaultEvent.Unsubscribe(m_VaultToken);
        controller->StartSlidingEvent.Unsubscribe(m_SlidingToken);
    }
    m_Subscribed = nullptr;
}

void LegsAnimator::Update() {
    if (!m_FPController || !m_Animator) return;
    const FirstPersonCharacterController& controller = *m_FPController;
    Motion motion;
    motion.m_State = controller.State();
    motion.m_IsCrouched = controller.IsCrouched();
    motion.m_Yaw = controller.CurrentYawTarget();
    motion.m_TargetForce = controller.CurrentTargetForce();
    // The input the controller read this frame: reading its axes again would advance their easing, and the
    // player's own movement would pick up faster for having legs.
    motion.m_Input = controller.FrameInput();
    Animate(motion, engine::Time::deltaTime());
}

// Takes the movement as an argument and needs only the animator, not the controller.
void LegsAnimator::Animate(const Motion& motion, float deltaTime) {
    if (!m_Animator) return;
    const MotionState state = motion.m_State;
    const bool climbing = state == MotionState::Climbing;
    engine::GameObject& model = m_Animator->gameObject();
    // Equal values mean the model is wrong either way: shown on a ladder or hidden off it.
    // SetActive is therefore called only on a change.
    if (model.activeSelf() == climbing) model.SetActive(!climbing);

    using engine::Mathf;
    // Either sign is enough: at the end of a slide the controller sets the crouch flag by itself,
    // whatever its state.
    const bool crouched = state == MotionState::Crouched || motion.m_IsCrouched;
    // At 5 a second, a full change from 0 to 1 takes 0.2 seconds.
    m_Crouch = Mathf::MoveTowards(m_Crouch, crouched ? 1.0f : 0.0f, deltaTime * k_BlendRate);
    m_Running = Mathf::MoveTowards(m_Running, state == MotionState::Running ? 1.0f : 0.0f, deltaTime * k_BlendRate);

    const float yaw = motion.m_Yaw;
    // Only standing legs turn. When idle, a yaw of 3 gives 1, 0.9 stays 0.9 and 0.5 gives 0; in
    // other states the target is 0.
    const float turn = std::abs(yaw) > k_TurnThreshold && state == MotionState::Idle ? std::clamp(yaw, -1.0f, 1.0f) : 0.0f;
    const bool turning = std::abs(yaw) > std::numeric_limits<float>::denorm_min();
    // The rate follows the view, not the target: a yaw of 0.5 has target 0 yet still eases at the
    // slower rate. A full value fades in about 0.67 seconds at that rate and in 0.33 once the view
    // is still.
    m_Yaw = Mathf::MoveTowards(m_Yaw, turn, deltaTime * (turning ? k_TurnRate : k_TurnSettleRate));

    // The flag lets the fade start once; without it each airborne frame would begin the fade
    // again.
    if (state == MotionState::Flying && !m_IsFlying) {
        m_Animator->speed = 1.0f;
        m_Animator->CrossFadeInFixedTime(k_FlyingHash, k_FadeSeconds);
        m_IsFlying = true;
    }

    // Stays 0 when idle or flying, so the forward blend eases out in the shared step below.
    float verticalTarget = 0.0f;
    if (state != MotionState::Idle && state != MotionState::Flying) {
        if (m_IsFlying) {
            // A ladder grabbed in mid-air clears the flag without a landing, as the model is
            // hidden by then.
            if (!climbing) m_Animator->CrossFadeInFixedTime(k_LandingHash, k_FadeSeconds);
            m_IsFlying = false;
        }
        const float divisor = state == MotionState::Running ? k_RunningSpeedDivisor : k_WalkingSpeedDivisor;
        // Running at a target of 9 plays at 0.9. Walking at 2 would give 0.5 and is raised to 0.7,
        // so slow steps do not drag.
        m_Animator->speed = std::max(motion.m_TargetForce / divisor, k_SlowestPlayback);
        m_HorizontalVelocity = Mathf::MoveTowards(m_HorizontalVelocity, motion.m_Input.x, deltaTime * k_BlendRate);
        verticalTarget = motion.m_Input.y;
    } else {
        // Sets the normal pace again, which would otherwise stay at that of the last step.
        m_Animator->speed = 1.0f;
        m_HorizontalVelocity = Mathf::MoveTowards(m_HorizontalVelocity, 0.0f, deltaTime * k_BlendRate);
    }
    m_VerticalVelocity = Mathf::MoveTowards(m_VerticalVelocity, verticalTarget, deltaTime * k_BlendRate);

    // On a ladder the hidden model keeps its last values.
    if (climbing) return;
    // The eased values kept moving while the model was hidden, so the first frame off the ladder
    // writes current ones.
    m_Animator->SetFloat(k_TurnHash, m_Yaw);
    m_Animator->SetFloat(k_RunningHash, m_Running);
    m_Animator->SetFloat(k_CrouchHash, m_Crouch);
    m_Animator->SetFloat(k_HorizontalHash, m_HorizontalVelocity);
    m_Animator->SetFloat(k_VerticalHash, m_VerticalVelocity);
}

// The state is tested as well as the model, because an event may arrive after climbing has begun
// but before Animate has hidden the legs.
bool LegsAnimator::Ready() const {
    return m_FPController && m_Animator && m_FPController->State() != MotionState::Climbing &&
           m_Animator->gameObject().activeInHierarchy();
}

// A request that comes while the legs are not ready is dropped, not kept for later.
void LegsAnimator::CrossFade(std::int32_t state, float seconds) {
    if (Ready()) m_Animator->CrossFadeInFixedTime(state, seconds);
}

void LegsAnimator::JumpEvent() { CrossFade(k_JumpingHash, k_FadeSeconds); }
// The damage is ignored: hard and soft landings get the same fade.
void LegsAnimator::LandingEvent(float) { CrossFade(k_LandingHash, k_FadeSeconds); }
// The vault has a fade length of its own; the other three events share one.
void LegsAnimator::VaultingEvent() { CrossFade(k_VaultingHash, k_VaultFadeSeconds); }
void LegsAnimator::SlidingEvent() { CrossFade(k_SlidingHash, k_FadeSeconds); }

}  // namespace Tarrow::Core::Player

TARROW_REFLECT(Tarrow::Core::Player::LegsAnimator, engine::Behaviour, [](auto& c) {
    using Tarrow::Core::Player::LegsAnimator;
    TARROW_FIELD(m_FPController);
    TARROW_FIELD(m_Animator);
    // The names are text and must be changed by hand if a handler is renamed.
    c.op("JumpEvent", &LegsAnimator::JumpEvent);
    c.op("LandingEvent", &LegsAnimator::LandingEvent);
    c.op("VaultingEvent", &LegsAnimator::VaultingEvent);
    c.op("SlidingEvent", &LegsAnimator::SlidingEvent);
});
