#include "engine/math/Quaternion.h"

#include <algorithm>

#include "engine/math/Mathf.h"

namespace engine {

namespace {

// An angle from atan2, in degrees within [-180, 180], moved into [0, 360) (never -0, nor 360 from rounding).
float Wrap360(float degrees) {
    if (degrees < 0.0f) degrees += 360.0f;
    if (degrees >= 360.0f) degrees -= 360.0f;
    return degrees == 0.0f ? 0.0f : degrees;
}

// The rotation whose columns are the orthonormal axes right, up and forward (Shepperd's method:
// divide by the largest of the four candidates so that nothing is lost to cancellation).
Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f) {
    const float m00 = r.x, m10 = r.y, m20 = r.z;
    const float m01 = u.x, m11 = u.y, m21 = u.z;
    const float m02 = f.x, m12 = f.y, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quaternion::Normalize(q);
}

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
    const float hx = x * Mathf::Deg2Rad * 0.5f, hy = y * Mathf::Deg2Rad * 0.5f, hz = z * Mathf::Deg2Rad * 0.5f;
    const float sx = std::sin(hx), cx = std::cos(hx);
    const float sy = std::sin(hy), cy = std::cos(hy);
    const float sz = std::sin(hz), cz = std::cos(hz);
    // qY * qX * qZ written out.
    return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
}

// Reads the angles back from the rotation matrix R = Ry·Rx·Rz: R12 = -sin x, R02/R22 give y, R10/R11 give z.
// Worked in double: close to pitch ±90 the y and z terms shrink with cos x, and float rounding of the
// matrix would turn a twentieth of a degree into noise there.
Vector3 Quaternion::eulerAngles() const {
    const double qx = x, qy = y, qz = z, qw = w;
    const double n = qx * qx + qy * qy + qz * qz + qw * qw;
    if (n < 1e-30) return Vector3::zero();
    const double s = 2.0 / n;  // works for quaternions that are not quite unit
    const double r00 = 1.0 - s * (qy * qy + qz * qz), r01 = s * (qx * qy - qw * qz), r02 = s * (qx * qz + qw * qy);
    const double r10 = s * (qx * qy + qw * qz), r11 = 1.0 - s * (qx * qx + qz * qz), r12 = s * (qy * qz - qw * qx);
    const double r22 = 1.0 - s * (qx * qx + qy * qy);
    const double sinX = -r12;
    const double cosX = std::sqrt(r02 * r02 + r22 * r22);
    const double ax = std::atan2(sinX, cosX);
    double ay, az;
    // Below this cos x the y and z terms are rounding noise; treating the pitch as exactly ±90 there
    // is off by at most 1e-7 radians.
    if (cosX > 1e-7) {
        ay = std::atan2(r02, r22);
        az = std::atan2(r10, r11);
    } else {
        // Gimbal lock: y and z turn about the same axis; put the whole turn into y.
        ay = sinX > 0.0 ? std::atan2(r01, r00) : std::atan2(-r01, r00);
        az = 0.0;
    }
    constexpr double kRad2Deg = 57.295779513082320876798;
    return {Wrap360(static_cast<float>(ax * kRad2Deg)), Wrap360(static_cast<float>(ay * kRad2Deg)),
            Wrap360(static_cast<float>(az * kRad2Deg))};
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    const float len = axis.magnitude();
    if (len < 1e-6f) return identity();
    const float half = degrees * Mathf::Deg2Rad * 0.5f;
    const Vector3 v = axis * (std::sin(half) / len);
    return {v.x, v.y, v.z, std::cos(half)};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
    const Quaternion q = Normalize(*this);
    const float sinHalf = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (sinHalf < 1e-7f) {
        degrees = 0.0f;
        axis = Vector3::right();
        return;
    }
    degrees = 2.0f * std::atan2(sinHalf, q.w) * Mathf::Rad2Deg;  // [0, 360]
    axis = Vector3{q.x, q.y, q.z} / sinHalf;
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
    const Vector3 f = forward.normalized();
    if (f == Vector3::zero()) return identity();
    Vector3 r = Vector3::Cross(upwards, f);
    if (r.sqrMagnitude() < 1e-12f) {
        // Forward along up (or no up): no roll is preferred, so turn +z straight onto forward.
        return FromToRotation(Vector3::forward(), f);
    }
    r = r.normalized();
    const Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

// Worked in double: near opposite directions the float rounding of |from||to| + from·to would turn
// the axis by a visible fraction of a degree.
Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    const double fx = from.x, fy = from.y, fz = from.z, tx = to.x, ty = to.y, tz = to.z;
    const double lengths = std::sqrt((fx * fx + fy * fy + fz * fz) * (tx * tx + ty * ty + tz * tz));
    if (lengths < 1e-12) return identity();
    const double d = fx * tx + fy * ty + fz * tz;
    const double cx = fy * tz - fz * ty, cy = fz * tx - fx * tz, cz = fx * ty - fy * tx;
    const double crossSqr = cx * cx + cy * cy + cz * cz;
    if (crossSqr <= 1e-24 * lengths * lengths) {
        if (d > 0.0) return identity();
        // Opposite: half a turn about any axis perpendicular to from.
        const Vector3 a = from.normalized();
        const Vector3 axis = Vector3::Cross(a, std::fabs(a.x) < 0.9f ? Vector3::right() : Vector3::up()).normalized();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    // The half-way quaternion: (from × to, |from||to| + from·to), normalised.
    const double w = lengths + d;
    const double inv = 1.0 / std::sqrt(crossSqr + w * w);
    return {static_cast<float>(cx * inv), static_cast<float>(cy * inv), static_cast<float>(cz * inv),
            static_cast<float>(w * inv)};
}

Quaternion Quaternion::Inverse(Quaternion q) {
    const float n = Dot(q, q);
    if (n < 1e-30f) return identity();
    const float inv = 1.0f / n;
    return {-q.x * inv, -q.y * inv, -q.z * inv, q.w * inv};
}

Quaternion Quaternion::Normalize(Quaternion q) {
    const float len = std::sqrt(Dot(q, q));
    if (len < 1e-15f) return identity();
    const float inv = 1.0f / len;
    return {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // The angle of the relative rotation a⁻¹·b; atan2 keeps small angles exact where acos(dot) does not.
    const Quaternion r = Quaternion{-a.x, -a.y, -a.z, a.w} * b;
    const float v = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return 2.0f * std::atan2(v, std::fabs(r.w)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float d = Dot(a, b);
    if (d < 0.0f) {  // shortest path: q and -q are the same rotation
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa, wb;
    if (d > 0.9995f) {
        // Nearly equal: a normalised lerp is exact to float precision and avoids dividing by ~0.
        wa = 1.0f - t;
        wb = t;
    } else {
        // sin((1-t)θ)/sin θ expanded to cos tθ - cos θ·sin tθ/sin θ: one acos, one sincos and a sqrt.
        const float theta = std::acos(d);
        const float sinTheta = std::sqrt(1.0f - d * d);
        const float sinT = std::sin(t * theta);
        const float cosT = std::cos(t * theta);
        wb = sinT / sinTheta;
        wa = cosT - d * wb;
    }
    return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    const float s = 1.0f - t;
    return Normalize({a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t, a.w * s + b.w * t});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

}  // namespace engine
