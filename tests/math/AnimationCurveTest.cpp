#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Mathf.h"

using engine::AnimationCurve;
using engine::Keyframe;
using engine::Mathf;

namespace {

struct Sample {
    float time;
    float value;
};

// The gun's damage fall-off: full damage to 40 % of the range, half damage from 60 %, eased between.
class DamageFallOff : public ::testing::Test {
protected:
    AnimationCurve curve{{0, 1}, {0.4f, 1}, {0.6f, 0.5f}, {1, 0.5f}};
};

TEST_F(DamageFallOff, HoldsPlateausAndEasesBetween) {
    const Sample samples[] = {{-1, 1}, {0, 1}, {0.3f, 1}, {0.4f, 1}, {0.5f, 0.75f}, {0.6f, 0.5f},
                              {0.8f, 0.5f}, {1, 0.5f}, {1.5f, 0.5f}, {100, 0.5f}};
    for (const Sample& s : samples) EXPECT_NEAR(curve.Evaluate(s.time), s.value, 1e-6f) << "at " << s.time;
}

TEST_F(DamageFallOff, TransitionIsHermiteEased) {
    for (float t = 0.4f; t <= 0.6f; t += 0.01f) {
        const float s = (t - 0.4f) / 0.2f;
        EXPECT_NEAR(curve.Evaluate(t), 1.0f - 0.5f * Mathf::SmoothStep(0, 1, s), 1e-5f) << "at " << t;
    }
    // Eased, not linear: a quarter of the way in it has dropped by less than a quarter.
    EXPECT_GT(curve.Evaluate(0.45f), 0.875f);
}

TEST(AnimationCurveVault, FlatEndsAreASmoothStep) {
    const AnimationCurve vault = AnimationCurve::EaseInOut(0, 0, 1, 1);
    for (float s = 0; s <= 1.0f; s += 0.05f) EXPECT_NEAR(vault.Evaluate(s), 3 * s * s - 2 * s * s * s, 1e-6f) << s;
}

TEST(AnimationCurveEvaluate, FewKeysAndTangents) {
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
    EXPECT_EQ(AnimationCurve{Keyframe(2, 7)}.Evaluate(-5), 7.0f);
    EXPECT_EQ(AnimationCurve{Keyframe(2, 7)}.Evaluate(5), 7.0f);

    const AnimationCurve line = AnimationCurve::Linear(1, 10, 3, 20);
    const Sample lineSamples[] = {{0, 10}, {1, 10}, {1.5f, 12.5f}, {2, 15}, {3, 20}, {9, 20}};
    for (const Sample& s : lineSamples) EXPECT_NEAR(line.Evaluate(s.time), s.value, 1e-5f) << s.time;

    // Tangents are slopes per unit time: a 2-long segment with slope 1 at both ends is a straight line.
    const AnimationCurve sloped{{0, 0, 1, 1}, {2, 2, 1, 1}};
    EXPECT_NEAR(sloped.Evaluate(0.5f), 0.5f, 1e-6f);

    // An infinite tangent is a step: the left value holds until the next key.
    const AnimationCurve step{{0, 1, 0, Mathf::Infinity}, {1, 5, 0, 0}};
    EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 5.0f);
    const AnimationCurve stepIn{{0, 1, 0, 0}, {1, 5, Mathf::Infinity, 0}};
    EXPECT_EQ(stepIn.Evaluate(0.5f), 1.0f);

    const AnimationCurve constant = AnimationCurve::Constant(0, 1, 3);
    EXPECT_EQ(constant.Evaluate(0.37f), 3.0f);
    EXPECT_EQ(constant.Evaluate(std::nanf("")), 3.0f);
}

TEST(AnimationCurveKeys, StaySortedAndUnique) {
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(1, 10), 0);
    EXPECT_EQ(curve.AddKey(0, 0), 0);
    EXPECT_EQ(curve.AddKey(0.5f, 5), 1);
    EXPECT_EQ(curve.AddKey(0.5f, 99), -1);  // a key at that time already exists
    ASSERT_EQ(curve.length(), 3);
    EXPECT_EQ(curve[1].value, 5.0f);
    EXPECT_EQ(curve.MoveKey(0, Keyframe(2, 20)), 2);
    EXPECT_EQ(curve[0].time, 0.5f);
    EXPECT_EQ(curve.MoveKey(0, Keyframe(1, 0)), -1);  // clash: unchanged
    EXPECT_EQ(curve[0].time, 0.5f);
    EXPECT_EQ(curve.length(), 3);
    curve.RemoveKey(7);  // ignored
    curve.RemoveKey(0);
    EXPECT_EQ(curve.length(), 2);

    const AnimationCurve unsorted{{1, 1}, {0, 0}};
    EXPECT_EQ(unsorted[0].time, 0.0f);
    EXPECT_EQ(unsorted, (AnimationCurve{{0, 0}, {1, 1}}));
}

}  // namespace
