// The test range's slow-motion pads, as the scene file wires them: walking onto the first slows the game to 0.3
// for 3 s of real time, through the trigger's event list and the scene's request queue; walking onto the second
// switches on the aim button's slow motion, in which the player himself moves at 0.3 of his speed, and fades in
// a hint that says so.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/ui/CanvasGroup.h"
#include "game/effects/SlowMotionTq3.h"
#include "game/scripting/EnableObj.h"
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

TEST_F(TestRangeTest, AfterTheBulletTimePadAimingSlowsThePlayerForTwoGameSecondsOrUntilLetGo) {
    Enter("Spot Bullet Time Pad");
    ASSERT_FALSE(HasFatalFailure());
    engine::GameObject* bulletTime = world.Find("Bullet Time");
    ASSERT_NE(bulletTime, nullptr);
    auto* slow = bulletTime->GetComponent<SlowMotionTq3>();
    auto* sound = bulletTime->GetComponent<engine::AudioSource>();
    ASSERT_TRUE(slow && sound && slow->sloAud.get() == sound);
    ASSERT_NE(sound->clip, nullptr) << "the slow motion's sound is the build's";
    EXPECT_GT(sound->clip->length(), 1.0f);
    EXPECT_FALSE(slow->enabled()) << "aiming slows nothing before the pad";
    engine::GameObject* zone = world.Find("Bullet Time Zone");
    ASSERT_TRUE(zone && zone->GetComponent<EnableObj>());
    engine::GameObject* hint = zone->GetComponent<EnableObj>()->turnOn.get();  // hidden, so not found by name
    ASSERT_TRUE(hint && hint->name == "Bullet Time Hint");
    auto* hintGroup = hint->GetComponent<engine::CanvasGroup>();
    ASSERT_NE(hintGroup, nullptr);
    EXPECT_FALSE(hint->activeSelf());
    Hold("w");
    ASSERT_TRUE(Until([&] { return slow->enabled(); }, 4.0f)) << "the player never reached the pad";
    Release("w");
    // The hint at the top of the screen fades in half a second after the pad, over 2.5 s, and goes at 6 s.
    EXPECT_TRUE(hint->activeSelf()) << "the pad shows its hint";
    EXPECT_FLOAT_EQ(hintGroup->alpha, 0.0f);
    Seconds(1.75f);
    EXPECT_NEAR(hintGroup->alpha, 0.5f, 0.05f);
    Seconds(1.5f);
    EXPECT_FLOAT_EQ(hintGroup->alpha, 1.0f);
    Seconds(3.0f);
    EXPECT_FALSE(hint->activeSelf()) << "the hint hides itself";
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);

    // Held on: 2 s of game time at 0.3 is 6.7 s of real time. Let go after 1 s: it ends then.
    struct Case {
        const char* what;
        float holdSeconds;
        float slowSeconds;  // real time
    };
    for (const Case& c : {Case{"held on", 8.0f, 2.0f / 0.3f}, Case{"let go", 1.0f, 1.0f}}) {
        SCOPED_TRACE(c.what);
        Hold("mouse 1");
        Step(kFrame);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.3f);
        EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f * 0.3f);
        int slowFrames = 1;
        for (float held = kFrame; held < c.holdSeconds - kFrame * 0.5f; held += kFrame) {
            Step(kFrame);
            if (engine::Time::timeScale() == 0.3f) ++slowFrames;
        }
        Release("mouse 1");
        Step(kFrame);
        EXPECT_NEAR(static_cast<float>(slowFrames) * kFrame, c.slowSeconds, 2 * kFrame);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
        EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f);
        Seconds(2.5f);  // the early press's routine ends in a stop too
    }

    // A second of real time walking (back, away from the range's edge) while aiming: slowed, and once the two
    // game seconds are over, with the button still held, at full speed.
    const auto walk = [&] {
        Hold("s");
        Seconds(0.5f);
        Hold("mouse 1");  // held already the second time
        const engine::Vector3 start = Position();
        Seconds(1.0f);
        const float walked = (Position() - start).magnitude();
        Release("s");
        return walked;
    };
    const float slowed = walk();
    ASSERT_TRUE(Until([] { return engine::Time::timeScale() == 1.0f; }, 7.0f));
    const float normal = walk();
    Release("mouse 1");
    EXPECT_GT(normal, 2.0f);
    EXPECT_NEAR(slowed / normal, 0.3f, 0.08f) << slowed << " slowed against " << normal;
}

}  // namespace
