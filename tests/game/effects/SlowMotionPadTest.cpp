// The test range's slow-motion pad: walking onto it slows the game to 0.3 for 3 s of real time, through the
// trigger's event list and the scene's request queue, as the scene file wires them.
#include <gtest/gtest.h>

#include "game/player/TestRangeFixture.h"

namespace {

using testing_support::TestRangeTest;

TEST_F(TestRangeTest, WalkingOntoTheSlowMotionPadSlowsTheGameForThreeRealSeconds) {
    Enter("Spot Slow Motion Pad");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    Hold("w");
    ASSERT_TRUE(Until([] { return engine::Time::timeScale() < 1.0f; }, 4.0f)) << "the player never reached the pad";
    Release("w");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.3f);
    const float slowedAt = engine::Time::realtimeSinceStartup();
    ASSERT_TRUE(Until([] { return engine::Time::timeScale() == 1.0f; }, 5.0f));
    EXPECT_NEAR(engine::Time::realtimeSinceStartup() - slowedAt, 3.0f, 2 * kFrame);
}

}  // namespace
