// The legs animator: the blend values, playback speed and parameters it writes for each motion state at a fixed
// frame time, the turn on the spot, the falling and landing cross-fades, hiding on ladders, and each of the
// controller's events cross-fading to its state — on a stand-in controller of the model's states and parameters.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Anim.h"
#include "engine/core/Core.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/core/player/LegsAnimator.h"
#include "support/WorldFixture.h"

namespace {

using namespace engine;
using Tarrow::Core::Player::FirstPersonCharacterController;
using Tarrow::Core::Player::LegsAnimator;
using Tarrow::Core::Player::MotionState;
using Motion = LegsAnimator::Motion;

constexpr float kFrame = 1.0f / 60.0f;

class LegsAnimatorTest : public testing_support::WorldTest {
protected:
    GameObject* model = nullptr;
    Animator* animator = nullptr;
    LegsAnimator* legs = nullptr;
    FirstPersonCharacterController* controller = nullptr;

    void SetUp() override {
        auto states = std::make_shared<AnimatorController>();
        states->name = "Legs";
        for (const char* name : {"Turn", "Running", "Crouch", "Horizontal", "Vertical"})
            states->parameters.push_back({name, AnimatorControllerParameterType::Float, 0, 0, false});
        AnimatorControllerLayer layer;
        for (const char* name : {"Locomotion", "Flying", "Landing", "Jumping", "Sliding", "Vaulting"}) {
            auto clip = std::make_shared<AnimationClip>(name);
            clip->length = 1.0f;
            world.AddAsset(clip);
            AnimatorState state;
            state.name = name;
            state.clip = clip.get();
            layer.states.push_back(state);
        }
        states->layers = {layer};
        std::vector<AnimatorController::Fault> faults;
        ASSERT_TRUE(states->Build(faults));
        world.AddAsset(states);

        model = Make("Legs Model");
        model->SetActive(false);  // the legs animator switches it on
        animator = model->AddComponent<Animator>();
        animator->runtimeAnimatorController = states.get();
        // An idle controller of its own, kept out of the frame: only its state and events are read.
        GameObject* body = Make("Body");
        body->SetActive(false);
        controller = body->AddComponent<FirstPersonCharacterController>();
        legs = Make("Legs")->AddComponent<LegsAnimator>();
        legs->m_Animator = animator;
        legs->m_FPController = controller;
        Step(kFrame);
        // From here the test hands it each frame's motion itself.
        legs->SetEnabled(false);
    }

    // `frames` frames of the motion, each followed by the world's animation phase.
    void Run(const Motion& motion, int frames) {
        for (int i = 0; i < frames; ++i) {
            legs->Animate(motion, kFrame);
            Step(kFrame);
        }
    }
    static Motion Moving(MotionState state, float targetForce, Vector2 input = {0, 1}, bool crouched = false) {
        Motion motion;
        motion.m_State = state;
        motion.m_TargetForce = targetForce;
        motion.m_Input = input;
        motion.m_IsCrouched = crouched;
        return motion;
    }
    bool FadingTo(const std::string& state, float seconds) {
        return animator->IsInTransition(0) && animator->GetNextAnimatorStateInfo(0).IsName(state) &&
               std::abs(animator->GetAnimatorTransitionInfo(0).duration - seconds) < 1e-5f;
    }
};

TEST_F(LegsAnimatorTest, StartSwitchesTheModelOn) { EXPECT_TRUE(model->activeSelf()); }

struct StateCase {
    const char* name;
    Motion motion;
    int frames;
    float speed, running, crouch, horizontal, vertical;
};

TEST_F(LegsAnimatorTest, EachMotionStateDrivesItsBlendValuesAndPlaybackSpeed) {
    const float t = 6 * kFrame * 5;  // six frames at 5 a second
    const std::vector<StateCase> cases = {
        {"walking at 4.25 plays at 1.0625", Moving(MotionState::Walking, 4.25f, {0.5f, 1}), 6, 1.0625f, 0, 0, 0.5f, t},
        {"crouch-walking at 2 plays at the floor of 0.7", Moving(MotionState::Crouched, 2, {0, 1}), 6, 0.7f, 0, t, 0, t},
        {"running at 9.5625 plays at 0.95625", Moving(MotionState::Running, 9.5625f, {0, 1}), 6, 0.95625f, t, 0, 0, t},
        {"running fully for a second", Moving(MotionState::Running, 9.5625f, {-1, 1}), 60, 0.95625f, 1, 0, -1, 1},
        {"idle but crouched: crouch without steps", Moving(MotionState::Idle, 2, {1, 1}, true), 60, 1, 0, 1, 0, 0},
        {"idle: no input counts, speed 1", Moving(MotionState::Idle, 4.25f, {1, 1}), 60, 1, 0, 0, 0, 0},
        {"falling: speed 1, no input counts", Moving(MotionState::Flying, 4.25f, {1, 1}), 60, 1, 0, 0, 0, 0},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        legs->m_Yaw = legs->m_Crouch = legs->m_Running = legs->m_HorizontalVelocity = legs->m_VerticalVelocity = 0;
        legs->m_IsFlying = false;
        Run(c.motion, c.frames);
        EXPECT_NEAR(animator->speed, c.speed, 1e-5f);
        EXPECT_NEAR(legs->m_Running, c.running, 1e-4f);
        EXPECT_NEAR(legs->m_Crouch, c.crouch, 1e-4f);
        EXPECT_NEAR(legs->m_HorizontalVelocity, c.horizontal, 1e-4f);
        EXPECT_NEAR(legs->m_VerticalVelocity, c.vertical, 1e-4f);
        EXPECT_FLOAT_EQ(animator->GetFloat("Running"), legs->m_Running);
        EXPECT_FLOAT_EQ(animator->GetFloat("Crouch"), legs->m_Crouch);
        EXPECT_FLOAT_EQ(animator->GetFloat("Horizontal"), legs->m_HorizontalVelocity);
        EXPECT_FLOAT_EQ(animator->GetFloat("Vertical"), legs->m_VerticalVelocity);
        EXPECT_FLOAT_EQ(animator->GetFloat("Turn"), legs->m_Yaw);
    }
}

TEST_F(LegsAnimatorTest, StandingLegsTurnOnlyForTurnsAboveThreeQuartersOfADegreeAFrame) {
    struct TurnCase {
        const char* name;
        MotionState state;
        float yaw;
        float turn;  // after 30 frames
    };
    for (const TurnCase& c : {TurnCase{"0.5 degrees standing", MotionState::Idle, 0.5f, 0},
                              TurnCase{"2 degrees standing, toward 1", MotionState::Idle, 2, 30 * kFrame * 1.5f},
                              TurnCase{"-2 degrees standing, toward -1", MotionState::Idle, -2, -30 * kFrame * 1.5f},
                              TurnCase{"2 degrees walking", MotionState::Walking, 2, 0}}) {
        SCOPED_TRACE(c.name);
        legs->m_Yaw = 0;
        Motion motion = Moving(c.state, 4.25f);
        motion.m_Yaw = c.yaw;
        Run(motion, 30);
        EXPECT_NEAR(legs->m_Yaw, c.turn, 1e-4f);
        EXPECT_FLOAT_EQ(animator->GetFloat("Turn"), legs->m_Yaw);
    }
    // A full second of turning reaches 1; once the view stops the legs settle twice as fast.
    Motion turning = Moving(MotionState::Idle, 4.25f);
    turning.m_Yaw = 3;
    Run(turning, 60);
    EXPECT_FLOAT_EQ(legs->m_Yaw, 1.0f);
    Run(Moving(MotionState::Idle, 4.25f), 10);
    EXPECT_NEAR(legs->m_Yaw, 1.0f - 10 * kFrame * 3, 1e-4f);
}

TEST_F(LegsAnimatorTest, AFallCrossFadesToFlyingAndTheFirstMovingFrameAfterItToLanding) {
    Run(Moving(MotionState::Walking, 4.25f), 5);
    Run(Moving(MotionState::Flying, 4.25f), 1);
    EXPECT_TRUE(legs->m_IsFlying);
    EXPECT_TRUE(FadingTo("Flying", 0.1f));
    Run(Moving(MotionState::Flying, 4.25f), 30);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Flying"));
    // Landed and standing still: still flying as far as the legs know.
    Run(Moving(MotionState::Idle, 4.25f), 10);
    EXPECT_TRUE(legs->m_IsFlying);
    Run(Moving(MotionState::Walking, 4.25f), 1);
    EXPECT_FALSE(legs->m_IsFlying);
    EXPECT_TRUE(FadingTo("Landing", 0.1f));
}

TEST_F(LegsAnimatorTest, OnALadderTheLegsHideAndKeepTheirLastParameters) {
    animator->keepAnimatorStateOnDisable = true;  // as the player's legs model has it
    Run(Moving(MotionState::Running, 9.5625f, {0.5f, 1}), 20);
    const float running = animator->GetFloat("Running"), vertical = animator->GetFloat("Vertical");
    ASSERT_GT(running, 0.5f);
    Run(Moving(MotionState::Climbing, 3.5f, {0, 1}), 1);
    EXPECT_FALSE(model->activeSelf());
    model->SetActive(true);  // to read them
    EXPECT_FLOAT_EQ(animator->GetFloat("Running"), running);
    EXPECT_FLOAT_EQ(animator->GetFloat("Vertical"), vertical);
    model->SetActive(false);
    Run(Moving(MotionState::Climbing, 3.5f, {0, 1}), 10);
    EXPECT_FALSE(model->activeSelf());
    EXPECT_LT(legs->m_Running, running) << "its own values go on easing";
    Run(Moving(MotionState::Walking, 4.25f), 1);
    EXPECT_TRUE(model->activeSelf());
}

TEST_F(LegsAnimatorTest, EachEventCrossFadesToItsStateExceptWhileTheModelIsHidden) {
    // Plain functions rather than pointers to members: GCC 12's UBSan build at -O1 checks a stale `this` on one
    // path of a call through a pointer to a member and reports a misaligned access that is not there.
    struct EventCase {
        const char* state;
        float seconds;
        void (*raise)(LegsAnimator&);
    };
    for (const EventCase& c : {EventCase{"Jumping", 0.1f, [](LegsAnimator& l) { l.JumpEvent(); }},
                               EventCase{"Sliding", 0.1f, [](LegsAnimator& l) { l.SlidingEvent(); }},
                               EventCase{"Vaulting", 0.3f, [](LegsAnimator& l) { l.VaultingEvent(); }}}) {
        SCOPED_TRACE(c.state);
        animator->Play("Locomotion");
        Step(kFrame);
        c.raise(*legs);
        Step(kFrame);
        EXPECT_TRUE(FadingTo(c.state, c.seconds));
    }
    animator->Play("Locomotion");
    Step(kFrame);
    legs->LandingEvent(12.5f);
    Step(kFrame);
    EXPECT_TRUE(FadingTo("Landing", 0.1f));

    animator->Play("Locomotion");
    Step(kFrame);
    model->SetActive(false);
    legs->JumpEvent();
    model->SetActive(true);
    Step(kFrame);
    EXPECT_FALSE(animator->IsInTransition(0)) << "a hidden model plays nothing";
}

TEST_F(LegsAnimatorTest, WithoutItsReferencesItSaysSoOnceAndDoesNothing) {
    LogCapture log;
    auto* lonely = Make("Lonely Legs")->AddComponent<LegsAnimator>();
    for (int i = 0; i < 10; ++i) Step(kFrame);
    lonely->JumpEvent();
    EXPECT_EQ(log.Count("LegsAnimator on \"Lonely Legs\": m_FPController was not assigned; the legs stay still"), 1);
}

}  // namespace
