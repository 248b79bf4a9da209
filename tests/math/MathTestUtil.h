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

// Same rotation (q and -q are one), within `degrees`.
inline ::testing::AssertionResult SameRotation(engine::Quaternion a, engine::Quaternion b, float degrees = 1e-3f) {
    // Computed here in double rather than with Quaternion::Angle, which is under test itself: the angle
    // of the relative rotation conj(a)·b, by atan2 so that small angles keep their precision.
    const double ax = -a.x, ay = -a.y, az = -a.z, aw = a.w, bx = b.x, by = b.y, bz = b.z, bw = b.w;
    const double rx = aw * bx + ax * bw + ay * bz - az * by;
    const double ry = aw * by + ay * bw + az * bx - ax * bz;
    const double rz = aw * bz + az * bw + ax * by - ay * bx;
    const double rw = aw * bw - ax * bx - ay * by - az * bz;
    const double angle = 2.0 * std::atan2(std::sqrt(rx * rx + ry * ry + rz * rz), std::fabs(rw)) * 57.29577951308232;
    if (angle <= degrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " and " << b << " differ by " << angle << " degrees";
}

}  // namespace mathtest
