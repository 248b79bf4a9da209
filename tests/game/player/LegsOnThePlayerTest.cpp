// The player's legs in the test range, on the real character controller: a standing jump, its landing, a vault,
// a slide and a fall each cross-fade the legs to their states as the controller raises its events, the blend
// values follow walking and running, and on the ladder the legs are hidden until the player steps off.
#include <gtest/gtest.h>

#include <string>

#include "game/core/managers/GameplaySettings.h"
#include "game/core/player/LegsAnimator.h"
#include "game/player/TestRangeFixture.h"

namespace {

using Tarrow::Core::Managers::ActionMode;
using Tarrow::Core::Player::LegsAnimator;
using Tarrow::Core::Player::MotionState;

class LegsOnThePlayer : public testing_support::TestRangeTest {
protected:
    LegsAnimator* legs = nullptr;
    engine::Animator* animator = nullptr;

    void EnterAt(const std::string& spot) {
        Enter(spot);
        ASSERT_FALSE(HasFatalFailure());
        legs = player->GetComponent<LegsAnimator>();
        ASSERT_NE(legs, nullptr);
        animator = legs->m_Animator.get();
        ASSERT_NE(animator, nullptr);
    }
    // The legs are blending into (or playing) the state.
    bool Into(const char* state) {
        return (animator->IsInTransition(0) && animator->GetNextAnimatorStateInfo(0).IsName(state)) ||
               animator->GetCurrentAnimatorStateInfo(0).IsName(state);
    }
    // Steps until the legs blend into the state, at most `seconds`.
    bool Reaches(const char* state, float seconds) {
        return Until([&] { return Into(state); }, seconds);
    }
};

TEST_F(LegsOnThePlayer, WalkingAndRunningDriveTheBlendValuesAndSpeed) {
    EnterAt("Spot Open Ground");
    Hold("w");
    Seconds(1.0f);
    ASSERT_EQ(player->State(), MotionState::Walking);
    EXPECT_NEAR(animator->speed, player->CurrentTargetForce() / 4, 1e-4f);
    EXPECT_NEAR(animator->speed, 1.0625f, 1e-3f) << "the walking speed of 4.25";
    EXPECT_FLOAT_EQ(animator->GetFloat("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Running"), 0.0f);
    EXPECT_TRUE(Into("Walk"));
    Settings().m_SprintStyle = ActionMode::Hold;
    Hold("left shift");
    Seconds(1.0f);
    ASSERT_EQ(player->State(), MotionState::Running);
    EXPECT_NEAR(animator->speed, player->CurrentTargetForce() / 10, 1e-4f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Running"), 1.0f);
    EXPECT_TRUE(Into("Run"));
    Release("left shift");
    Release("w");
    Seconds(1.0f);
    ASSERT_EQ(player->State(), MotionState::Idle);
    EXPECT_FLOAT_EQ(animator->speed, 1.0f);
    EXPECT_TRUE(Into("Idle"));
}

TEST_F(LegsOnThePlayer, AStandingJumpAndItsLandingCrossFadeTheLegs) {
    EnterAt("Spot Open Ground");
    Tap("space");
    Step(kFrame);
    ASSERT_EQ(preJumps, 1);
    Step(kFrame);
    EXPECT_TRUE(Into("Jumping"));
    ASSERT_TRUE(Until([&] { return !landings.empty(); }, 2.0f));
    Step(kFrame);
    EXPECT_TRUE(Into("Landing"));
}

TEST_F(LegsOnThePlayer, AVaultCrossFadesToVaulting) {
    EnterAt("Spot Vault Box 1");
    Hold("w");
    Seconds(1.2f);
    ASSERT_TRUE(player->CanVault());
    Tap("space");
    Step(kFrame);
    ASSERT_EQ(vaultFrames.size(), 1u);
    Step(kFrame);
    EXPECT_TRUE(Into("Vaulting"));
    EXPECT_NEAR(animator->GetAnimatorTransitionInfo(0).duration, 0.3f, 1e-5f);
}

TEST_F(LegsOnThePlayer, ASlideCrossFadesToSliding) {
    EnterAt("Spot Slide Lane");
    Settings().m_SprintStyle = ActionMode::Hold;
    Hold("w");
    Hold("left shift");
    Seconds(1.5f);
    ASSERT_EQ(player->State(), MotionState::Running);
    Tap("left ctrl");
    ASSERT_TRUE(Until([&] { return !slideStartFrames.empty(); }, 0.5f));
    Step(kFrame);
    EXPECT_TRUE(Into("Sliding"));
}

TEST_F(LegsOnThePlayer, AFallPlaysFlyingAndTheFirstStepAfterItLanding) {
    EnterAt("Spot Tower");
    Hold("d");  // off the tower's side
    ASSERT_TRUE(Reaches("Flying", 3.0f)) << "the legs never fell";
    EXPECT_TRUE(legs->m_IsFlying);
    ASSERT_TRUE(Until([&] { return !landings.empty(); }, 3.0f));
    Seconds(0.5f);
    EXPECT_FALSE(legs->m_IsFlying) << "moving on after the fall";
}

TEST_F(LegsOnThePlayer, OnTheLadderTheLegsAreHidden) {
    EnterAt("Spot Ladder");
    engine::GameObject& model = animator->gameObject();
    EXPECT_TRUE(model.activeSelf());
    LookUp(3.0f);
    for (int i = 0; i < 5; ++i) Step(kFrame);
    LookUp(0.0f);
    Hold("w");
    ASSERT_TRUE(Until([&] { return player->State() == MotionState::Climbing; }, 4.0f));
    Step(kFrame);
    EXPECT_FALSE(model.activeSelf());
    // A jump on the ladder plays nothing.
    Tap("space");
    Seconds(0.2f);
    EXPECT_FALSE(model.activeSelf());
    Release("w");
    Hold("d");
    ASSERT_TRUE(Until([&] { return player->State() != MotionState::Climbing; }, 3.0f));
    Step(kFrame);
    EXPECT_TRUE(model.activeSelf()) << "back on the ground, the legs show again";
}

}  // namespace
