/*
 * Tests the vector types for direction, angle, projection and movement, mostly in three dimensions
 * with spot checks in two and four. Results are compared through Near, which takes Vector3, so 2D
 * results are converted first and gain a z of 0. Much of the effort goes into input without a
 * usable direction: zero or tiny vectors, parallel and opposite pairs, and zero normals, each with
 * a defined result instead of NaN. The damping test keeps position and velocity between calls, as
 * a caller does each frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using mathtest::Near;

namespace {

TEST(VectorNormalize, TinyVectorsBecomeZero) {
    struct Case {
        Vector3 in;
        Vector3 out;
        Vector2 outXY;  // the same for Vector2(in.x, in.y)
    };
    // A length of 1e-5 still counts as zero and 2e-5 does not. In the fifth row the 2D version
    // sees only (0, -3) and so gives (0, -1). The last row squares to 1e60, far beyond the float
    // maximum of about 3.4e38.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0}},
        {{1e-6f, 0, 0}, {0, 0, 0}, {0, 0}},
        {{1e-5f, 0, 0}, {0, 0, 0}, {0, 0}},
        {{2e-5f, 0, 0}, {1, 0, 0}, {1, 0}},
        {{0, -3, 4}, {0, -0.6f, 0.8f}, {0, -1}},
        {{1e30f, 0, 0}, {1, 0, 0}, {1, 0}},  // the squared length overflows
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(c.in.normalized(), c.out)) << c.in;
        EXPECT_TRUE(Near(Vector3(Vector2(c.in.x, c.in.y).normalized()), Vector3(c.outXY))) << c.in;
    }
    EXPECT_EQ(Vector4(1e-6f, 0, 0, 0).normalized(), Vector4());
    Vector3 v{3, 0, 4};
    // Normalize changes the vector in place, unlike normalized(), which leaves it alone and
    // returns the result.
    v.Normalize();
    EXPECT_FLOAT_EQ(v.magnitude(), 1.0f);
}

TEST(VectorAngle, DegreesWithoutNaN) {
    struct Case {
        Vector3 from, to;
        float degrees;
    };
    // For the tiny angle the cosine differs from 1 by 5e-9, which float rounds away, so acos would
    // return 0 instead of 0.0057 degrees. Pairs with a zero or nearly zero vector are defined as
    // 0.
    const Case cases[] = {
        {Vector3::right(), Vector3::up(), 90},
        {Vector3::right(), Vector3::left(), 180},
        {Vector3::right(), {5, 0, 0}, 0},
        {{1, 0, 0}, {1, 1, 0}, 45},
        {{1, 0, 0}, {1, 1e-4f, 0}, 1e-4f * 57.29578f},  // precise near 0
        {{3, 3, 3}, {3, 3, 3}, 0},                       // dot/|a||b| rounds above 1
        {{0.1f, 0.7f, 0.3f}, {-0.1f, -0.7f, -0.3f}, 180},
        {Vector3::zero(), Vector3::up(), 0},
        {{1e-20f, 0, 0}, Vector3::up(), 0},
    };
    for (const Case& c : cases) {
        const float a = Vector3::Angle(c.from, c.to);
        EXPECT_FALSE(std::isnan(a));
        EXPECT_NEAR(a, c.degrees, 1e-4f) << c.from << " " << c.to;
    }
    EXPECT_NEAR(Vector2::Angle({1, 0}, {0, -1}), 90.0f, 1e-4f);
    EXPECT_EQ(Vector2::Angle({0, 0}, {0, -1}), 0.0f);
}

TEST(VectorAngle, SignFollowsTheAxis) {
    // Forward × right is up, which agrees with the axis, so the angle is positive. Reversing
    // either the turn or the axis flips the sign.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::down()), -90.0f, 1e-4f);
    // In the plane, counter-clockwise from x towards y is positive.
    EXPECT_NEAR(Vector2::SignedAngle({1, 0}, {0, 1}), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle({1, 0}, {0, -1}), -90.0f, 1e-4f);
}

TEST(VectorProjection, ProjectsReflectsAndHandlesZeroNormals) {
    // The vector projected onto has length 5, so its squared length must be divided out: 15 / 25 ×
    // 5 = 3.
    EXPECT_TRUE(Near(Vector3::Project({2, 3, 4}, {0, 5, 0}), {0, 3, 0}));
    EXPECT_TRUE(Near(Vector3::Project({2, 3, 4}, Vector3::zero()), Vector3::zero()));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane({2, 3, 4}, {0, 5, 0}), {2, 0, 4}));
    // A zero normal defines no plane, so nothing is taken away and the vector comes back
    // unchanged.
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane({2, 3, 4}, Vector3::zero()), {2, 3, 4}));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane({1, 1, 0}, {1, 1, 0}), Vector3::zero()));
    // With v - 2(v·n)n the dot product is -1, so (0, 2, 0) is added and (1, 1, 0) results.
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, Vector3::up()), {1, 1, 0}));
    EXPECT_TRUE(Near(Vector3::Reflect({0, 0, 2}, Vector3::back()), {0, 0, -2}));
}

TEST(VectorMoveTowards, StepsAndStopsAtTheTarget) {
    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0}));
    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0}));
    // Start and target coincide, so the direction between them must not be computed by dividing by
    // the distance.
    EXPECT_TRUE(Near(Vector3::MoveTowards({1, 1, 1}, {1, 1, 1}, 3), {1, 1, 1}));
    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, -1), {-1, 0, 0}));  // negative moves away
    EXPECT_TRUE(Near(Vector3(Vector2::MoveTowards({0, 0}, {0, 4}, 1)), {0, 1, 0}));
}

TEST(VectorClampMagnitude, ShortensOnlyLongVectors) {
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 10, 0}, 2), {0, 2, 0}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 1, 0}, 2), {0, 1, 0}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({3, 4, 0}, 0), Vector3::zero()));
    // The length is 5 and the limit 1, so each component is divided by 5; the next vector has
    // length 0.5 and stays as it is.
    EXPECT_TRUE(Near(Vector3(Vector2::ClampMagnitude({3, 4}, 1)), {0.6f, 0.8f, 0}));
    EXPECT_TRUE(Near(Vector3(Vector2::ClampMagnitude({0.3f, 0.4f}, 1)), {0.3f, 0.4f, 0}));
}

TEST(VectorSlerp, TurnsDirectionAndBlendsLength) {
    EXPECT_TRUE(Near(Vector3::Slerp(Vector3::right(), Vector3::forward(), 0.5f), Vector3{1, 0, 1}.normalized()));
    // Direction and length blend separately: halfway between lengths 2 and 4 is 3, at half of the
    // right angle.
    const Vector3 mid = Vector3::Slerp(Vector3::right() * 2, Vector3::forward() * 4, 0.5f);
    EXPECT_NEAR(mid.magnitude(), 3.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Angle(mid, Vector3::right()), 45.0f, 1e-3f);
    // Opposite directions pass through some perpendicular direction.
    const Vector3 half = Vector3::Slerp(Vector3::up(), Vector3::down(), 0.5f);
    // A straight blend of these two would be the zero vector. Which perpendicular is taken is left
    // open, so only length and right angle are checked.
    EXPECT_NEAR(half.magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(half, Vector3::up()), 0.0f, 1e-5f);
    EXPECT_TRUE(Near(Vector3::Slerp(Vector3::right(), Vector3::forward(), 7), Vector3::forward()));
    // A zero start has no direction to turn from, so the result is the straight blend, half of
    // forward.
    EXPECT_TRUE(Near(Vector3::Slerp(Vector3::zero(), Vector3::forward(), 0.5f), {0, 0, 0.5f}));
}

TEST(VectorLerp, ClampsUnlessUnclamped) {
    EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {2, 4, 6}, 0.5f), {1, 2, 3}));
    EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {2, 4, 6}, 2), {2, 4, 6}));
    EXPECT_TRUE(Near(Vector3::LerpUnclamped({0, 0, 0}, {2, 4, 6}, 2), {4, 8, 12}));
    EXPECT_TRUE(Near(Vector3(Vector2::Lerp({0, 0}, {2, 4}, -1)), Vector3::zero()));
    EXPECT_EQ(Vector4::Lerp({0, 0, 0, 0}, {2, 4, 6, 8}, 0.5f), Vector4(1, 2, 3, 4));
}

TEST(VectorSmoothDamp, ApproachesWithoutOvershootAndRespectsMaxSpeed) {
    Vector3 position{0, 0, 0};
    Vector3 velocity;
    const Vector3 target{10, 0, 0};
    float fastest = 0;
    // 600 frames are 10 seconds. At 5 units per second the 10 units need at least 2, so there is
    // time left to settle.
    for (int frame = 0; frame < 600; ++frame) {
        const Vector3 before = position;
        position = Vector3::SmoothDamp(position, target, velocity, 0.3f, 5.0f, 1.0f / 60.0f);
        ASSERT_LE(position.x, target.x) << "overshoot at frame " << frame;
        // The distance covered in one frame times 60 is the actual speed, measured from positions
        // and not from the velocity the function reports.
        fastest = std::max(fastest, (position - before).magnitude() * 60.0f);
    }
    EXPECT_TRUE(Near(position, target, 1e-3f));
    // The 1% margin covers rounding when a small difference of positions is multiplied by 60.
    EXPECT_LE(fastest, 5.0f * 1.01f);

    // Without a speed limit it settles in a few smooth times; a zero step changes nothing.
    position = {0, 0, 0};
    // The velocity left from the first run would carry into this one, so it is cleared along with
    // the position.
    velocity = {};
    for (int frame = 0; frame < 120; ++frame)
        position = Vector3::SmoothDamp(position, target, velocity, 0.2f, engine::Mathf::Infinity, 1.0f / 60.0f);
    // 120 frames are 2 seconds, ten smooth times of 0.2.
    EXPECT_TRUE(Near(position, target, 1e-2f));
    Vector3 v{1, 2, 3};
    EXPECT_TRUE(Near(Vector3::SmoothDamp({1, 1, 1}, target, v, 0.2f, 10, 0), {1, 1, 1}));
    EXPECT_FALSE(std::isnan(v.x));
}

TEST(VectorMinMax, PerComponent) {
    // Each component is chosen on its own, so the result can mix both inputs and equal neither.
    EXPECT_TRUE(Near(Vector3::Min({1, 5, -2}, {3, 0, -1}), {1, 0, -2}));
    EXPECT_TRUE(Near(Vector3::Max({1, 5, -2}, {3, 0, -1}), {3, 5, -1}));
}

}  // namespace
