/*
 * Tests quaternion rotations: building them from angles, axes and directions, reading them back,
 * and interpolating between them. The checks mostly compare what a rotation does, by turning known
 * vectors or by measuring the angle between two rotations, because q and -q have different
 * components but the same effect. The Euler tests build on each other: known directions fix the
 * sign and order of the angles, the product of axis turns confirms them, and the read-back tests
 * then rely on Euler to rebuild the rotation. Degenerate input, such as zero vectors, opposite
 * directions and gimbal lock, must still give a rotation without NaN.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"

using engine::Quaternion;
using engine::Vector3;
using mathtest::Near;
using mathtest::SameRotation;

namespace {

// One row says that turning input by the Euler angles gives expected. The angles are pitch in x,
// yaw in y and roll in z.
struct EulerCase {
    Vector3 degrees;
    Vector3 input;
    Vector3 expected;
};

// Positive yaw turns forward to the right, positive pitch turns it down, positive roll turns right to up.
const EulerCase kEulerCases[] = {
    {{0, 90, 0}, Vector3::forward(), Vector3::right()},
    {{0, -90, 0}, Vector3::forward(), Vector3::left()},
    {{90, 0, 0}, Vector3::forward(), Vector3::down()},
    {{-90, 0, 0}, Vector3::forward(), Vector3::up()},
    {{0, 0, 90}, Vector3::right(), Vector3::up()},
    {{0, 180, 0}, Vector3::forward(), Vector3::back()},
    // Order Z, then X, then Y: the roll moves right onto up, which the yaw leaves alone.
    {{0, 90, 90}, Vector3::right(), Vector3::up()},
    // The pitch moves up onto forward, and the yaw then turns that to the right.
    {{90, 90, 0}, Vector3::up(), Vector3::right()},
    // All three: roll right→up, pitch up→forward, yaw forward→right.
    {{90, 90, 90}, Vector3::right(), Vector3::right()},
};

TEST(QuaternionEuler, RotatesKnownDirections) {
    for (const EulerCase& c : kEulerCases) {
        SCOPED_TRACE(::testing::Message() << "Euler" << c.degrees);
        EXPECT_TRUE(Near(Quaternion::Euler(c.degrees) * c.input, c.expected));
    }
}

TEST(QuaternionEuler, IsYawTimesPitchTimesRoll) {
    const Vector3 angles[] = {{10, 20, 30}, {-45, 170, 5}, {80, -60, 120}, {33, 0, -77}};
    for (Vector3 a : angles) {
        SCOPED_TRACE(::testing::Message() << "Euler" << a);
        // The rightmost factor acts first, so the order is roll, pitch, yaw. Swapping factors
        // would still pass for single-axis angles, which is why most of these triples mix axes.
        const Quaternion expected = Quaternion::AngleAxis(a.y, Vector3::up()) *
                                    Quaternion::AngleAxis(a.x, Vector3::right()) *
                                    Quaternion::AngleAxis(a.z, Vector3::forward());
        EXPECT_TRUE(SameRotation(Quaternion::Euler(a), expected, 1e-3f));
    }
}

// Angles fed to Euler, and the canonical triple that eulerAngles should return for the same
// rotation.
struct EulerReadBack {
    Vector3 in;
    Vector3 out;
};

// Pitch is read back in [-90, 90] (as [0, 90] ∪ [270, 360)), so angles beyond that come back as an
// equivalent triple.
const EulerReadBack kReadBacks[] = {
    {{0, 0, 0}, {0, 0, 0}},
    {{10, 20, 30}, {10, 20, 30}},
    {{-10, -20, -30}, {350, 340, 330}},
    {{0, 359.5f, 0}, {0, 359.5f, 0}},
    {{0, 720 + 45, 0}, {0, 45, 0}},
    {{89, 30, 40}, {89, 30, 40}},
    {{-89.5f, 200, 10}, {270.5f, 200, 10}},
    {{120, 0, 0}, {60, 180, 180}},
    {{0, 0, -180}, {0, 0, 180}},
};

TEST(QuaternionEuler, ReadsBackCanonicalAngles) {
    for (const EulerReadBack& c : kReadBacks) {
        SCOPED_TRACE(::testing::Message() << "Euler" << c.in);
        const Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        // Components are compared one by one, which works because each row has a single canonical
        // answer away from the poles.
        for (int i = 0; i < 3; ++i) {
            // Compare on the circle: 359.999 and 0 are the same angle.
            EXPECT_NEAR(engine::Mathf::DeltaAngle(e[i], c.out[i]), 0.0f, 1e-3f) << "axis " << i << " got " << e;
        }
    }
}

// At pitch ±90 yaw and roll turn about the same axis; the read-back must still be the same rotation.
TEST(QuaternionEuler, GimbalLockReadsBackSameRotation) {
    // The set holds exact poles and angles just short of them, where the switch between the
    // ordinary and the pole formula is most likely to lose precision.
    const Vector3 angles[] = {{90, 30, 20},     {-90, 30, 20},      {90, 0, 0},          {270, 10, -50},
                              {89.99f, 45, 10}, {-89.995f, 100, 80}, {89.9999f, 200, 300}, {-89.98f, 270, 94}};
    for (Vector3 a : angles) {
        SCOPED_TRACE(::testing::Message() << "Euler" << a);
        const Quaternion q = Quaternion::Euler(a);
        const Vector3 e = q.eulerAngles();
        EXPECT_FALSE(std::isnan(e.x) || std::isnan(e.y) || std::isnan(e.z));
        // The angles themselves cannot be compared, since only a combination of yaw and roll is
        // defined here. At pitch 90 it is yaw minus roll, so (90, 30, 20) and (90, 10, 0) are the
        // same rotation.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q, 1e-3f)) << "read back " << e;
    }
}

TEST(QuaternionEuler, RoundTripsAndStaysInRange) {
    // A deterministic sweep over the whole sphere of rotations, including tiny negative angles that
    // would round to 360.
    for (int i = 0; i < 2000; ++i) {
        // Each component lies in [-360, 360). The three strides differ so that the angles drift
        // apart and mix; i = 1 gives about (-322.3, -268.7, -346.9).
        const Vector3 a{std::fmod(i * 37.7f, 720.0f) - 360.0f, std::fmod(i * 91.3f, 720.0f) - 360.0f,
                        std::fmod(i * 13.1f, 720.0f) - 360.0f};
        const Quaternion q = Quaternion::Euler(a);
        const Vector3 e = q.eulerAngles();
        for (int k = 0; k < 3; ++k) {
            // The range is half open: 0 is allowed and 360 is not. ASSERT ends the test at the
            // first bad sample instead of reporting up to 2000 of them.
            ASSERT_GE(e[k], 0.0f) << a;
            ASSERT_LT(e[k], 360.0f) << a;
        }
        ASSERT_TRUE(SameRotation(Quaternion::Euler(e), q, 1e-3f)) << a << " read back " << e;
    }
    // Adding 360 to -1e-6 gives exactly 360 in float, where neighbouring values lie about 3e-5
    // apart, so a plain wrap would break the upper bound.
    const Vector3 tiny = Quaternion::Euler(-1e-6f, -1e-6f, -1e-6f).eulerAngles();
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(tiny[k], 0.0f);
        EXPECT_LT(tiny[k], 360.0f);
    }
}

TEST(QuaternionEuler, ReadsBackUnnormalisedQuaternion) {
    const Quaternion q = Quaternion::Euler(20, 40, 60);
    // Scaling all four components keeps the rotation but multiplies their products by 9, so the
    // read-back has to allow for the length.
    const Quaternion scaled{q.x * 3, q.y * 3, q.z * 3, q.w * 3};
    EXPECT_TRUE(Near(scaled.eulerAngles(), {20, 40, 60}, 1e-3f));
}

// The requested directions need not be unit length or perpendicular. Forward is met exactly and up
// as closely as forward permits.
struct LookCase {
    Vector3 forward;
    Vector3 up;
    Vector3 expectedForward;  // where +z goes
    Vector3 expectedUp;       // where +y goes
};

// For forward (1, 1, 0) and up (0, 1, 0), taking away the part of up along forward leaves (-0.5,
// 0.5, 0), which normalises to the expected up.
const LookCase kLookCases[] = {
    {Vector3::forward(), Vector3::up(), Vector3::forward(), Vector3::up()},
    {Vector3::right(), Vector3::up(), Vector3::right(), Vector3::up()},
    {{0, 0, -5}, Vector3::up(), Vector3::back(), Vector3::up()},
    // An up that is not perpendicular is straightened.
    {Vector3::forward(), {0, 1, 1}, Vector3::forward(), Vector3::up()},
    {{1, 1, 0}, Vector3::up(), Vector3{1, 1, 0}.normalized(), Vector3{-1, 1, 0}.normalized()},
    // Rolled: up points left.
    {Vector3::forward(), Vector3::left(), Vector3::forward(), Vector3::left()},
};

TEST(QuaternionLookRotation, AlignsForwardAndUp) {
    for (const LookCase& c : kLookCases) {
        SCOPED_TRACE(::testing::Message() << "forward " << c.forward << " up " << c.up);
        const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        // Dot of q with itself is the squared length, so its root must be 1 for a unit quaternion.
        EXPECT_NEAR(std::sqrt(Quaternion::Dot(q, q)), 1.0f, 1e-6f);
        EXPECT_TRUE(Near(q * Vector3::forward(), c.expectedForward));
        EXPECT_TRUE(Near(q * Vector3::up(), c.expectedUp));
    }
}

TEST(QuaternionLookRotation, MatchesYaw) {
    // Called without an up vector, it must match a plain yaw, which keeps world up.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0)));
}

TEST(QuaternionLookRotation, DegenerateInputsGiveUsableRotations) {
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity()));
    // A forward of length 1e-7 counts as zero and gives no direction, so it too yields the
    // identity.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation({1e-7f, 0, 0}), Quaternion::identity()));
    // Forward along up (looking straight up or down), or a zero up: still faces forward, no NaN.
    const Vector3 forwards[] = {Vector3::up(), Vector3::down(), {0, 3, 0}};
    for (Vector3 f : forwards) {
        const Quaternion q = Quaternion::LookRotation(f, Vector3::up());
        // With up parallel to forward the roll is undefined, so only the facing direction is
        // checked.
        EXPECT_TRUE(Near(q * Vector3::forward(), f.normalized())) << f;
    }
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::right(), Vector3::zero()) * Vector3::forward(),
                     Vector3::right()));
}

TEST(QuaternionFromTo, TurnsFromOntoTo) {
    // Opposite vectors have a zero cross product and hence no unique turning axis. The last row is
    // almost opposite, where the cross product is tiny but not zero; the fourth row needs no turn
    // at all.
    const std::pair<Vector3, Vector3> cases[] = {
        {Vector3::forward(), Vector3::right()}, {Vector3::up(), Vector3::down()},
        {Vector3::right(), Vector3::left()},    {{1, 2, 3}, {1, 2, 3}},
        {{1, 2, 3}, {-3, 0.5f, 2}},             {{0, 0, 2}, {0, 1e-3f, -1}},
        {{1, 0, 0}, {-1, 1e-4f, 0}},
    };
    for (auto [from, to] : cases) {
        SCOPED_TRACE(::testing::Message() << from << " → " << to);
        const Quaternion q = Quaternion::FromToRotation(from, to);
        EXPECT_NEAR(std::sqrt(Quaternion::Dot(q, q)), 1.0f, 1e-5f);
        // A rotation keeps length, so both sides are normalised before comparing; (0, 0, 2) could
        // not otherwise reach a vector of about length 1.
        EXPECT_TRUE(Near(q * from.normalized(), to.normalized(), 1e-4f));
    }
    // A zero vector has no direction to turn from.
    EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity()));
}

TEST(QuaternionAngle, MeasuresTheRelativeTurn) {
    const Quaternion a = Quaternion::Euler(10, 20, 30);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90.0f, 1e-4f);
    // Multiplying on the right by a 135 degree turn makes that turn the whole difference, whatever
    // a is. The axis (1, 1, 0) is not unit length, so this also needs AngleAxis to normalise it.
    EXPECT_NEAR(Quaternion::Angle(a, a * Quaternion::AngleAxis(135, {1, 1, 0})), 135.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(a, a), 0.0f, 1e-6f);
    // q and -q are one rotation.
    EXPECT_NEAR(Quaternion::Angle(a, {-a.x, -a.y, -a.z, -a.w}), 0.0f, 1e-6f);
    // Small angles stay exact (acos of the dot product would lose them in float).
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0.01f, 0, 0)), 0.01f, 1e-5f);
    // A half turn is the largest angle two rotations can differ by.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 180, 0)), 180.0f, 1e-4f);
}

TEST(QuaternionSlerp, InterpolatesAlongTheShortestArc) {
    const Quaternion yaw90 = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::identity(), yaw90, 0.5f), Quaternion::Euler(0, 45, 0),
                             1e-3f));
    // Away from the middle, a normalised linear blend would miss 22.5 degrees; the steady turning
    // rate of Slerp hits it.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::identity(), yaw90, 0.25f),
                             Quaternion::Euler(0, 22.5f, 0), 1e-3f));
    // t is clamped.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::identity(), yaw90, 2.0f), yaw90));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::identity(), yaw90, -1.0f), Quaternion::identity()));
    // Without the clamp a factor of 2 carries on along the same arc, from 90 to 180 degrees.
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(Quaternion::identity(), yaw90, 2.0f),
                             Quaternion::Euler(0, 180, 0), 1e-3f));
    // 10° and 350° meet at 0°, not at 180°.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0), 0.5f),
                             Quaternion::identity(), 1e-3f));
    // Nearly equal inputs give a unit result.
    const Quaternion q = Quaternion::Slerp(yaw90, Quaternion::Euler(0, 90.001f, 0), 0.5f);
    EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-6f);
}

TEST(QuaternionLerp, IsNormalisedAndShortest) {
    const Quaternion q = Quaternion::Lerp(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 0.5f);
    EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-6f);
    EXPECT_TRUE(SameRotation(q, Quaternion::Euler(0, 45, 0), 1e-3f));  // symmetric, so exact at the middle
    // The half angles are 5 and 175 degrees: the w parts, 0.996 and -0.996, would cancel in a
    // plain average and leave a 180 degree turn about y. One input has to be negated first.
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0), 0.5f),
                             Quaternion::identity(), 1e-3f));
}

TEST(QuaternionRotateTowards, StepsWithoutOvershoot) {
    const Quaternion target = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::identity(), target, 30), Quaternion::Euler(0, 30, 0),
                             1e-3f));
    // The step of 100 exceeds the 90 degrees left and must end on the target.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::identity(), target, 100), target));
    // With no angle left, a step computed as 5 divided by the angle would divide by zero.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(target, target, 5), target));
}

TEST(QuaternionAngleAxis, RoundTripsAndInverts) {
    const Quaternion q = Quaternion::AngleAxis(75, {1, 2, -2});
    float degrees = 0;
    Vector3 axis;
    q.ToAngleAxis(degrees, axis);
    EXPECT_NEAR(degrees, 75.0f, 1e-3f);
    // The axis went in with length 3 and comes back as a unit vector.
    EXPECT_TRUE(Near(axis, Vector3{1, 2, -2}.normalized()));
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity()));
    // Undoing the turn must restore the vector itself, length included.
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * Vector3{3, -1, 2}), {3, -1, 2}));
    // A zero axis names no direction, so the 40 degrees are dropped.
    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(40, Vector3::zero()), Quaternion::identity()));
    // The identity has no particular axis, so the test asks for an angle of zero and an axis that
    // is not NaN, without fixing its direction.
    Quaternion::identity().ToAngleAxis(degrees, axis);
    EXPECT_EQ(degrees, 0.0f);
    EXPECT_FALSE(std::isnan(axis.x));
}

TEST(QuaternionEquality, QAndMinusQAreOneRotation) {
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    EXPECT_TRUE(q == Quaternion(-q.x, -q.y, -q.z, -q.w));
    // Equality is approximate: a difference of 0.01 degrees still counts as equal, a whole degree
    // does not.
    EXPECT_TRUE(q == Quaternion::Euler(10, 20, 30.01f));
    EXPECT_FALSE(q == Quaternion::Euler(10, 20, 31));
}

TEST(QuaternionNormalize, DegenerateGivesIdentity) {
    EXPECT_TRUE(SameRotation(Quaternion::Normalize({0, 0, 0, 0}), Quaternion::identity()));
    // Only y is set, so normalising must divide by the length 2 and keep the half turn about y.
    const Quaternion n = Quaternion::Normalize({0, 2, 0, 0});
    EXPECT_FLOAT_EQ(n.y, 1.0f);
}

}  // namespace
