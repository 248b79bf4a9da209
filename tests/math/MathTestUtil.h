// Comparisons for the maths tests: vectors within a tolerance, quaternions as rotations (q ≡ -q).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/math/Math.h"

namespace engine {
inline std::ostream& operator<<(std::ostream& os, Vector2 v) { return os << "(" << v.x << ", " << v.y << ")"; }
inline std::ostream& operator<<(std::ostream& os, Vector3 v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline std::ostream& operator<<(std::ostream& os, Quaternion q) {
    return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
}  // namespace engine

namespace mathtest {

inline ::testing::AssertionResult Near(engine::Vector3 a, engine::Vector3 b, float tolerance = 1e-5f) {
    if ((a - b).magnitude() <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " differs from " << b << " by " << (a - b).magnitude();
}

// Same rotation: |dot| of the unit quaternions within tolerance of 1.
inline ::testing::AssertionResult SameRotation(engine::Quaternion a, engine::Quaternion b, float degrees = 1e-2f) {
    // Computed here in double rather than with Quaternion::Angle, which is under test itself.
    const double na = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z + double(a.w) * a.w);
    const double nb = std::sqrt(double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z + double(b.w) * b.w);
    const double dot = (double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w) / (na * nb);
    const double angle = 2.0 * std::acos(std::min(1.0, std::fabs(dot))) * 180.0 / 3.14159265358979;
    if (angle <= degrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " and " << b << " differ by " << angle << " degrees";
}

}  // namespace mathtest
