/*
 * Builds, inverts, multiplies and applies 4×4 transforms. A new matrix starts as the identity, so
 * most builders write only the entries that differ from it. Products apply the right-hand matrix
 * first, which is why TRS scales, then rotates, then translates. The column-major layout puts the
 * translation in m[12] to m[14], and the hand-written indices below depend on it.
 */
#include "engine/math/Matrix4x4.h"

#include "engine/math/Mathf.h"

namespace engine {

Matrix4x4 Matrix4x4::Translate(Vector3 t) {
    Matrix4x4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

// Takes the same unit quaternion as TRS.
Matrix4x4 Matrix4x4::Rotate(Quaternion q) { return TRS(Vector3::zero(), q, Vector3::one()); }

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
    Matrix4x4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

// T·R·S built directly: the rotation's columns scaled, the translation in the last column.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
    // These formulas hold for a unit quaternion; another length would distort the axes. A 90° turn
    // about y has y = w = 0.7071, so yy = wy = 1 and the third column becomes (1, 0, 0): +z turns
    // to +x.
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    Matrix4x4 r;
    // Each scale factor multiplies a whole column, so it stretches along the object's own axis
    // before the rotation.
    r.m[0] = (1.0f - (yy + zz)) * s.x;
    r.m[1] = (xy + wz) * s.x;
    r.m[2] = (xz - wy) * s.x;
    r.m[3] = 0.0f;
    r.m[4] = (xy - wz) * s.y;
    r.m[5] = (1.0f - (xx + zz)) * s.y;
    r.m[6] = (yz + wx) * s.y;
    r.m[7] = 0.0f;
    r.m[8] = (xz + wy) * s.z;
    r.m[9] = (yz - wx) * s.z;
    r.m[10] = (1.0f - (xx + yy)) * s.z;
    r.m[11] = 0.0f;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    r.m[15] = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fieldOfViewDegrees, float aspect, float near, float far) {
    // Cotangent of half the vertical angle: 90° gives 1, 60° about 1.732. Only x is divided by
    // aspect, so a wider view leaves the height unchanged.
    const float f = 1.0f / std::tan(fieldOfViewDegrees * Mathf::Deg2Rad * 0.5f);
    const float depth = far - near;
    Matrix4x4 r;
    r.m[0] = f / aspect;
    r.m[5] = f;
    // With near 1 and far 3 the two terms are 2 and -3. After the divide, z = 1 gives (2 - 3) / 1
    // = -1 and z = 3 gives (6 - 3) / 3 = 1.
    r(2, 2) = (far + near) / depth;
    r(2, 3) = -2.0f * far * near / depth;
    r(3, 2) = 1.0f;  // w = view z: the divide by depth
    // Clears the identity's 1, which would otherwise make w equal z + 1.
    r(3, 3) = 0.0f;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float near, float far) {
    Matrix4x4 r;
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = 2.0f / (far - near);
    // The offsets bring the middle of each range to 0. For left 0 and right 800 the scale is
    // 0.0025 and the offset -1, so x = 800 lands on 1.
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(far + near) / (far - near);
    return r;
}

Matrix4x4 Matrix4x4::LookAt(Vector3 from, Vector3 to, Vector3 up) {
    const Quaternion q = Quaternion::LookRotation(to - from, up);
    // The view matrix is the inverse of the viewer's placement: transposed rotation, rotated -from.
    const Matrix4x4 placement = Rotate(q);
    // The transpose equals the inverse only because this matrix is a pure rotation. It must come
    // before the translation is written, or that would end up in the bottom row.
    Matrix4x4 r = placement.transpose();
    // A viewer at (0, 0, -5) facing the origin with y up gets t = (0, 0, 5), placing the origin 5
    // units ahead.
    const Vector3 t = r.MultiplyVector(-from);
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

// Cofactor expansion by 2×2 sub-determinants; a singular matrix gives all zeros.
Matrix4x4 Matrix4x4::inverse() const {
    const float* a = m;
    // s0 to s5 take the column pairs 01, 02, 03, 12, 13, 23 of the top rows; c0 to c5 take the
    // same pairs of the bottom rows. The determinant multiplies each s by the c of the two
    // remaining columns, hence s0 with c5.
    const float s0 = a[0] * a[5] - a[4] * a[1];
    const float s1 = a[0] * a[9] - a[8] * a[1];
    const float s2 = a[0] * a[13] - a[12] * a[1];
    const float s3 = a[4] * a[9] - a[8] * a[5];
    const float s4 = a[4] * a[13] - a[12] * a[5];
    const float s5 = a[8] * a[13] - a[12] * a[9];
    const float c5 = a[10] * a[15] - a[14] * a[11];
    const float c4 = a[6] * a[15] - a[14] * a[7];
    const float c3 = a[6] * a[11] - a[10] * a[7];
    const float c2 = a[2] * a[15] - a[14] * a[3];
    const float c1 = a[2] * a[11] - a[10] * a[3];
    const float c0 = a[2] * a[7] - a[6] * a[3];
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    Matrix4x4 r;
    // Only an exact zero counts as singular, so a nearly singular matrix still gets an inverse,
    // with very large entries. The second test catches overflow and NaN.
    if (det == 0.0f || !std::isfinite(det)) {
        // Needed because r starts as the identity, which would pass for a valid inverse.
        for (float& v : r.m) v = 0.0f;
        return r;
    }
    const float inv = 1.0f / det;
    // Indices are column-major: a[c*4+r]. The sub-determinants pair the two top rows (s) with the two
    // bottom rows (c); each entry of the inverse is a signed cofactor over the determinant.
    r.m[0] = (a[5] * c5 - a[9] * c4 + a[13] * c3) * inv;
    r.m[4] = (-a[4] * c5 + a[8] * c4 - a[12] * c3) * inv;
    r.m[8] = (a[7] * s5 - a[11] * s4 + a[15] * s3) * inv;
    r.m[12] = (-a[6] * s5 + a[10] * s4 - a[14] * s3) * inv;
    r.m[1] = (-a[1] * c5 + a[9] * c2 - a[13] * c1) * inv;
    r.m[5] = (a[0] * c5 - a[8] * c2 + a[12] * c1) * inv;
    r.m[9] = (-a[3] * s5 + a[11] * s2 - a[15] * s1) * inv;
    r.m[13] = (a[2] * s5 - a[10] * s2 + a[14] * s1) * inv;
    r.m[2] = (a[1] * c4 - a[5] * c2 + a[13] * c0) * inv;
    r.m[6] = (-a[0] * c4 + a[4] * c2 - a[12] * c0) * inv;
    r.m[10] = (a[3] * s4 - a[7] * s2 + a[15] * s0) * inv;
    r.m[14] = (-a[2] * s4 + a[6] * s2 - a[14] * s0) * inv;
    r.m[3] = (-a[1] * c3 + a[5] * c1 - a[9] * c0) * inv;
    r.m[7] = (a[0] * c3 - a[4] * c1 + a[8] * c0) * inv;
    r.m[11] = (-a[3] * s3 + a[7] * s1 - a[11] * s0) * inv;
    r.m[15] = (a[2] * s3 - a[6] * s1 + a[10] * s0) * inv;
    return r;
}

// Same expansion as in inverse(), so a change to the pairing or signs belongs in both. A negative
// result means the matrix mirrors space.
float Matrix4x4::determinant() const {
    const float* a = m;
    const float s0 = a[0] * a[5] - a[4] * a[1], s1 = a[0] * a[9] - a[8] * a[1], s2 = a[0] * a[13] - a[12] * a[1];
    const float s3 = a[4] * a[9] - a[8] * a[5], s4 = a[4] * a[13] - a[12] * a[5], s5 = a[8] * a[13] - a[12] * a[9];
    const float c5 = a[10] * a[15] - a[14] * a[11], c4 = a[6] * a[15] - a[14] * a[7], c3 = a[6] * a[11] - a[10] * a[7];
    const float c2 = a[2] * a[15] - a[14] * a[3], c1 = a[2] * a[11] - a[10] * a[3], c0 = a[2] * a[7] - a[6] * a[3];
    return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

Quaternion Matrix4x4::rotation() const {
    // The z and y axes fix the rotation whatever the (positive) scale of each.
    return Quaternion::LookRotation(Vector3(GetColumn(2)), Vector3(GetColumn(1)));
}

Vector3 Matrix4x4::lossyScale() const {
    // Lengths carry no sign, so a scale of -2 reads back as 2.
    return {Vector3(GetColumn(0)).magnitude(), Vector3(GetColumn(1)).magnitude(), Vector3(GetColumn(2)).magnitude()};
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) r.m[c * 4 + row] = m[row * 4 + c];
    return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            // Each result column is this matrix applied to the matching column of o. Translate by
            // 1 times Scale by 2 takes x = 1 to 3; the other order gives 4.
            r.m[c * 4 + row] = m[row] * o.m[c * 4] + m[4 + row] * o.m[c * 4 + 1] + m[8 + row] * o.m[c * 4 + 2] +
                               m[12 + row] * o.m[c * 4 + 3];
        }
    }
    return r;
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

// A point at w = 0 after the transform (on the projection's eye plane) is returned undivided.
Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    // Under the near 1, far 3 projection, z = 2 gives clip z = 1 and w = 2, so depth 0.5: depth is
    // not linear in distance.
    const Vector4 r = *this * Vector4{p, 1.0f};
    if (r.w == 0.0f) return {r.x, r.y, r.z};
    const float inv = 1.0f / r.w;
    return {r.x * inv, r.y * inv, r.z * inv};
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    // Ignores the bottom row, so it matches MultiplyPoint only where that row is (0, 0, 0, 1), not
    // for a perspective matrix.
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    // Leaving out the fourth column keeps directions independent of position. Scale still applies,
    // so a unit vector may change length.
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

}  // namespace engine
