/*
 * Pins down the scalar maths helpers: rounding, wrapping, angles, blending, comparison and damped
 * motion. The rounding, wrapping and angle tests loop over tables of inputs with results worked
 * out by hand, then add the edge cases that do not fit the table. Exact comparison is used where
 * the expected float is representable, a tolerance where rounding may creep in. The damping test
 * feeds value and velocity back into each call, since that pair is the whole state of the motion.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/math/Mathf.h"

using engine::Mathf;

namespace {

TEST(MathfRound, HalvesGoToEven) {
    struct Case {
        float in, out;
    };
    const Case cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-0.5f, -0.0f}, {-1.5f, -2},
                          {-2.5f, -2}, {0.49f, 0}, {2.51f, 3}, {-2.6f, -3}, {59.0f, 59}};
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::Round(c.in), c.out) << c.in;
        EXPECT_EQ(Mathf::RoundToInt(c.in), static_cast<int>(c.out)) << c.in;
    }
    // EXPECT_EQ holds 0 and -0 equal, so the table above cannot see the sign of the zero; signbit
    // can.
    EXPECT_TRUE(std::signbit(Mathf::Round(-0.5f)));
    // The fall-damage example: 3 × 9.81 × 2 = 58.86.
    EXPECT_EQ(Mathf::RoundToInt(3 * 9.81f * 2), 59);
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::CeilToInt(1.01f), 2);
    // Beyond the int range the conversion saturates instead of being undefined.
    EXPECT_EQ(Mathf::RoundToInt(1e10f), INT_MAX);
    EXPECT_EQ(Mathf::FloorToInt(-1e10f), INT_MIN);
    EXPECT_EQ(Mathf::RoundToInt(std::nanf("")), 0);
    // This float is exactly INT_MIN, the last value that still fits, so the saturation must not
    // shift it.
    EXPECT_EQ(Mathf::RoundToInt(-2147483648.0f), INT_MIN);
}

TEST(MathfRepeat, WrapsNegativesFromTheTop) {
    struct Case {
        float t, length, repeat, pingPong;
    };
    // For -4 over 3, Repeat adds 3 twice and gives 2. PingPong has a period of 6, so -4 becomes 2,
    // still on the rising half, and gives 2.
    const Case cases[] = {
        {0, 3, 0, 0},    {1, 3, 1, 1},   {3, 3, 0, 3},    {4, 3, 1, 2},   {7, 3, 1, 1},
        {-1, 3, 2, 1},   {-3, 3, 0, 3},  {-4, 3, 2, 2},   {6, 3, 0, 0},   {-0.5f, 2, 1.5f, 0.5f},
        {10.25f, 1, 0.25f, 0.25f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.repeat, 1e-5f) << c.t << " over " << c.length;
        EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.pingPong, 1e-5f) << c.t << " over " << c.length;
    }
    // A zero length has nothing to wrap into: 0, not NaN.
    EXPECT_EQ(Mathf::Repeat(5, 0), 0.0f);
    EXPECT_EQ(Mathf::PingPong(5, 0), 0.0f);
}

TEST(MathfAngles, TakeTheShortWayRound) {
    struct Case {
        float current, target, delta;
    };
    // A half turn is ambiguous and is expected as +180, even for 0 to -180.
    const Case cases[] = {{350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {0, -180, 180},
                          {720, 45, 45}, {-90, 90, 180}, {30, 30, 0}};
    for (const Case& c : cases) EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.delta, 1e-4f);
    // The result is not wrapped into 0..360: 350 plus half of the 20 degree difference is 360.
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 5), 370.0f, 1e-4f);  // t clamped
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f, 1e-4f);
    // A step larger than the gap returns the target as given, 10, whereas LerpAngle above ends at
    // 370 for the same pair.
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 50), 10.0f, 1e-4f);
}

TEST(MathfBlend, ClampsWhereDocumented) {
    EXPECT_EQ(Mathf::Lerp(2, 4, 0.5f), 3);
    EXPECT_EQ(Mathf::Lerp(2, 4, 3), 4);
    EXPECT_EQ(Mathf::Lerp(2, 4, -1), 2);
    EXPECT_EQ(Mathf::LerpUnclamped(2, 4, 3), 8);
    EXPECT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
    EXPECT_EQ(Mathf::InverseLerp(2, 4, 10), 1);
    EXPECT_EQ(Mathf::InverseLerp(2, 2, 10), 0);  // no division by zero
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp(-1.5f, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    EXPECT_EQ(Mathf::MoveTowards(0, -10, 3), -3);
    EXPECT_EQ(Mathf::MoveTowards(0, 1, 3), 1);
    EXPECT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5);
    EXPECT_EQ(Mathf::SmoothStep(0, 10, 2), 10);
    // 3t² - 2t³ at 0.25 is 0.1875 - 0.03125 = 0.15625.
    EXPECT_NEAR(Mathf::SmoothStep(0, 1, 0.25f), 0.15625f, 1e-6f);
}

TEST(MathfBasics, SignEpsilonAndApproximately) {
    EXPECT_EQ(Mathf::Sign(0), 1);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1);
    EXPECT_EQ(Mathf::Sign(-2), -1);
    EXPECT_EQ(Mathf::Epsilon, 1.401298e-45f);
    // Epsilon is a subnormal float, so this fails if the processor is set to treat subnormals as
    // zero.
    EXPECT_GT(Mathf::Epsilon, 0.0f);
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, Mathf::Epsilon));
    // The tolerance grows with the operands: 0.5 is negligible beside a million, while 1e-6 beside
    // zero is not.
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-6f));
    EXPECT_NEAR(Mathf::PI * Mathf::Rad2Deg, 180.0f, 1e-4f);
    EXPECT_EQ(Mathf::Max({3.0f, -1.0f, 7.0f}), 7.0f);
    EXPECT_EQ(Mathf::Min({3.0f, -1.0f, 7.0f}), -1.0f);
    EXPECT_EQ(Mathf::NextPowerOfTwo(33), 64);
    EXPECT_TRUE(Mathf::IsPowerOfTwo(64));
    EXPECT_FALSE(Mathf::IsPowerOfTwo(0));
}

TEST(MathfSmoothDamp, SettlesWithoutOvershoot) {
    float value = 0;
    float velocity = 0;
    for (int frame = 0; frame < 300; ++frame) {
        // 300 frames of 1/60 s make 5 seconds, twenty smooth times, which leaves ample room to
        // settle.
        value = Mathf::SmoothDamp(value, 1.0f, velocity, 0.25f, Mathf::Infinity, 1.0f / 60.0f);
        ASSERT_LE(value, 1.0f);
    }
    EXPECT_NEAR(value, 1.0f, 1e-4f);
    // The speed limit holds.
    value = 0;
    velocity = 0;
    // At a speed of 2 for half a second the value may move 1 at most, however far away the target
    // is.
    value = Mathf::SmoothDamp(value, 100, velocity, 0.1f, 2.0f, 0.5f);
    EXPECT_LE(value, 1.0f + 1e-4f);
    // A zero step leaves everything where it was.
    velocity = 3;
    EXPECT_EQ(Mathf::SmoothDamp(4, 10, velocity, 0.2f, Mathf::Infinity, 0.0f), 4);
    EXPECT_FALSE(std::isnan(velocity));
}

}  // namespace
