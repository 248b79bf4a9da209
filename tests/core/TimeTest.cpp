/*
 * Checks how frame time turns into physics steps and clock values under a time scale, and that
 * Time refuses settings out of range. StepCounter records the fixed steps it receives.
 */
#include "engine/core/Core.h"
#include "engine/core/Reflection.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {
class StepCounter : public Behaviour {
public:
    int fixedSteps = 0;
    float fixedDelta = 0;
    void FixedUpdate() override {
        ++fixedSteps;
        // Inside FixedUpdate deltaTime reads as the fixed step, not the frame's length.
        fixedDelta = Time::deltaTime();
    }
};
}  // namespace
TARROW_REFLECT(StepCounter, engine::Behaviour, [](auto&) {});

class Times : public testing_support::WorldTest {};

// Below the frame cap, expectedSteps is frames * frame * timeScale / 0.02: 20 frames of 0.05 s at
// scale 1 give 50.
struct FixedCase {
    float timeScale;
    float frame;
    int frames;
    int expectedSteps;
};

class FixedSteps : public Times, public ::testing::WithParamInterface<FixedCase> {};

TEST_P(FixedSteps, PhysicsStepsFollowScaledTime) {
    auto* counter = Make("c")->AddComponent<StepCounter>();
    Time::SetTimeScale(GetParam().timeScale);
    Frames(GetParam().frames, GetParam().frame);
    EXPECT_EQ(counter->fixedSteps, GetParam().expectedSteps);
    // At scale 0 no step runs and fixedDelta keeps its initial 0.
    if (counter->fixedSteps > 0) {
        EXPECT_FLOAT_EQ(counter->fixedDelta, 0.02f);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, FixedSteps,
                         ::testing::Values(FixedCase{1.0f, 0.02f, 50, 50}, FixedCase{1.0f, 0.05f, 20, 50},
                                           FixedCase{0.5f, 0.02f, 100, 50}, FixedCase{0.0f, 0.02f, 100, 0},
                                           // a long frame is capped at the largest allowed frame time
                                           FixedCase{1.0f, 2.0f, 1, 16}));

TEST_F(Times, FrameValuesAndRefusedSettings) {
    Time::SetTimeScale(0.5f);
    Frames(4, 0.1f);
    EXPECT_NEAR(Time::time(), 0.2f, 1e-5f);
    EXPECT_NEAR(Time::unscaledTime(), 0.4f, 1e-5f);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.4f, 1e-5f);
    EXPECT_NEAR(Time::deltaTime(), 0.05f, 1e-6f);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 0.1f, 1e-6f);
    EXPECT_EQ(Time::frameCount(), 4);
    LogCapture log;
    // Each refused setter logs one error and leaves the value as it was.
    Time::SetTimeScale(-1.0f);
    Time::SetFixedDeltaTime(0.0f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 2);
}
