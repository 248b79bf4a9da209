/*
 * Computes the vector operations too long for the header: normalising, interpolating, stepping,
 * measuring angles, projecting and damping. Nothing is kept between calls; the one output besides
 * return values is the velocity SmoothDamp updates through its reference. Input without a usable
 * direction gets a fallback: normalising gives zero, angles give 0, and Slerp blends linearly.
 * Larger operations build on smaller ones, so a change to LerpUnclamped, normalized or
 * ClampMagnitude for Vector3 also reaches Lerp, Slerp or SmoothDamp.
 */
#include "engine/math/Vector.h"

#include <algorithm>

#include "engine/math/Mathf.h"

namespace engine {

namespace {
// Lengths up to this normalise to zero, and Slerp treats shorter vectors as having no direction to
// turn.
constexpr float kNormalizeEpsilon = 1e-5f;
// Below this squared length a vector has no usable direction (angles come out 0).
constexpr float kAngleEpsilonSqr = 1e-15f;

// Length of a vector whose squared length overflowed: divide by the largest component first.
template <typename V>
float SafeLength(const V& v, float largest) {
    // Scaling by the largest component keeps the squares at or below 1. For (3e20, 4e20) the plain
    // squares overflow a float, but the scaled vector (0.75, 1) has length 1.25, which gives 5e20.
    return largest * (v * (1.0f / largest)).magnitude();
}
}  // namespace

// ---------------------------------------------------------------- Vector2

Vector2 Vector2::normalized() const {
    float len = magnitude();
    if (std::isinf(len)) len = SafeLength(*this, std::max(std::fabs(x), std::fabs(y)));
    // An infinite component makes SafeLength return NaN; the comparison is then false, so the
    // result is zero rather than NaN.
    return len > kNormalizeEpsilon ? *this / len : zero();
}

float Vector2::Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }

Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) {
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
    const Vector2 d = target - current;
    const float sqr = d.sqrMagnitude();
    // The zero test keeps the division below from being 0/0. A negative delta moves away from the
    // target, so it must skip the arrival test, where its square would look like a positive reach.
    // From (0, 0) to (3, 4) a delta of 2 gives (1.2, 1.6), and 5 or more gives the target itself.
    if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + d / std::sqrt(sqr) * maxDistanceDelta;
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
    const float sqr = v.sqrMagnitude();
    // Past this test sqr is above a square, hence above zero, so the division is defined. (3, 4)
    // limited to 2 is scaled by 2/5 to (1.2, 1.6).
    if (sqr <= maxLength * maxLength) return v;
    return v * (maxLength / std::sqrt(sqr));
}

float Vector2::Angle(Vector2 from, Vector2 to) {
    const float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < kAngleEpsilonSqr) return 0.0f;
    // atan2 of cross and dot keeps full precision near 0 and 180 degrees.
    const float cross = from.x * to.y - from.y * to.x;
    // Cross and dot both carry the product of the two lengths, so the inputs need no normalising:
    // (1, 0) and (0, 2) give atan2(2, 0), which is 90 degrees.
    return std::atan2(std::fabs(cross), Dot(from, to)) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
    const float angle = Angle(from, to);
    // A zero cross product counts as positive, so opposite vectors give 180 and not -180.
    return from.x * to.y - from.y * to.x >= 0.0f ? angle : -angle;
}

// ---------------------------------------------------------------- Vector3

Vector3 Vector3::normalized() const {
    float len = magnitude();
    if (std::isinf(len)) len = SafeLength(*this, std::max({std::fabs(x), std::fabs(y), std::fabs(z)}));
    return len > kNormalizeEpsilon ? *this / len : zero();
}

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector3 Vector3::LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// Turns the direction and blends the length, so a slerp between two unit vectors stays on the sphere.
Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    const float lenA = a.magnitude();
    const float lenB = b.magnitude();
    // Without a direction on one side there is no arc to follow, and dividing by the length would
    // blow up.
    if (lenA < kNormalizeEpsilon || lenB < kNormalizeEpsilon) return LerpUnclamped(a, b, t);
    const Vector3 dirA = a / lenA;
    const Vector3 dirB = b / lenB;
    const float length = lenA + (lenB - lenA) * t;
    Vector3 axis = Cross(dirA, dirB);
    const float sinAngle = axis.magnitude();
    const float cosAngle = Dot(dirA, dirB);
    // Parallel directions leave the cross product too short to serve as an axis. If they point the
    // same way, a normalised linear blend is accurate enough.
    if (sinAngle < 1e-6f) {
        if (cosAngle > 0.0f) return LerpUnclamped(dirA, dirB, t).normalized() * length;
        // Opposite directions: any perpendicular axis is a shortest way round.
        axis = Cross(dirA, std::fabs(dirA.x) < 0.9f ? right() : up());
    }
    // The cross product is only as long as the sine of the angle, while the rotation formula needs
    // a unit axis.
    axis = axis.normalized();
    // Halfway from (1, 0, 0) to (0, 0, 3) the angle is 45 degrees and the length 2, giving about
    // (1.41, 0, 1.41).
    const float angle = std::atan2(sinAngle, cosAngle) * t;
    // Rodrigues' rotation of dirA about the axis (perpendicular to dirA).
    const Vector3 rotated = dirA * std::cos(angle) + Cross(axis, dirA) * std::sin(angle);
    return rotated * length;
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    const Vector3 d = target - current;
    const float sqr = d.sqrMagnitude();
    if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + d / std::sqrt(sqr) * maxDistanceDelta;
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    const float sqr = v.sqrMagnitude();
    if (sqr <= maxLength * maxLength) return v;
    return v * (maxLength / std::sqrt(sqr));
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
    const float sqr = onNormal.sqrMagnitude();
    if (sqr < Mathf::Epsilon) return zero();
    // Dividing by the squared length lets onNormal have any usable length: (2, 3, 0) onto (0, 2,
    // 0) is scaled by 6/4 and gives (0, 3, 0).
    return onNormal * (Dot(v, onNormal) / sqr);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
    const float sqr = planeNormal.sqrMagnitude();
    // With no usable normal nothing can be removed, so v comes back whole, where Project returns
    // zero.
    if (sqr < Mathf::Epsilon) return v;
    return v - planeNormal * (Dot(v, planeNormal) / sqr);
}

Vector3 Vector3::Reflect(Vector3 direction, Vector3 normal) {
    return direction - normal * (2.0f * Dot(normal, direction));
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    if (std::sqrt(from.sqrMagnitude() * to.sqrMagnitude()) < kAngleEpsilonSqr) return 0.0f;
    // atan2 of |cross| and dot never leaves acos's domain and keeps full precision near 0 and 180.
    return std::atan2(Cross(from, to).magnitude(), Dot(from, to)) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    const float angle = Angle(from, to);
    // Only the side of the axis matters, not its length. From forward to right about up the cross
    // product points up, so the angle is +90.
    return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
}

Vector3 Vector3::Min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vector3 Vector3::Max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

// The scalar spring of Mathf::SmoothDamp, with the step length (not each axis) limited by maxSpeed.
Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    // The floor keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A rational approximation of exp(-x) that stays between 0 and 1 for x >= 0; at x = 1 it gives
    // 1/2.715, about 0.368.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vector3 originalTarget = target;
    // Shortening the gap limits the speed. The target is then moved to match, so originalTarget
    // must be saved first for the overshoot test.
    const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    target = current - change;
    // Uses the velocity from before this step, so it has to come before the next line overwrites
    // it.
    const Vector3 temp = (currentVelocity + change * omega) * deltaTime;
    currentVelocity = (currentVelocity - temp * omega) * decay;
    Vector3 output = target + (change + temp) * decay;
    // Never overshoot the real target.
    if (Dot(originalTarget - current, output - originalTarget) > 0.0f) {
        // A positive dot product means the output lies beyond the target as seen from current.
        // Clearing the velocity stops the next call from carrying on past it.
        output = originalTarget;
        currentVelocity = zero();
    }
    return output;
}

// ---------------------------------------------------------------- Vector4

Vector4 Vector4::normalized() const {
    float len = magnitude();
    if (std::isinf(len)) len = SafeLength(*this, std::max({std::fabs(x), std::fabs(y), std::fabs(z), std::fabs(w)}));
    // As with the smaller vectors, a NaN length fails the comparison and yields zero.
    return len > kNormalizeEpsilon ? *this * (1.0f / len) : Vector4{};
}

Vector4 Vector4::Lerp(Vector4 a, Vector4 b, float t) {
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

}  // namespace engine
