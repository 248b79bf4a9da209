// 4×4 matrices, column vectors: a point p maps to M·p. Stored column-major (OpenGL's order).
#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace engine {

struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // m[column * 4 + row]

    float operator()(int row, int column) const { return m[column * 4 + row]; }
    float& operator()(int row, int column) { return m[column * 4 + row]; }

    static Matrix4x4 identity() { return {}; }
    static Matrix4x4 Translate(Vector3 t);
    static Matrix4x4 Rotate(Quaternion q);
    static Matrix4x4 Scale(Vector3 s);
    static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
    // Left-handed projections (view space looks down +z), clip depth in [-1, 1].
    static Matrix4x4 Perspective(float fieldOfViewDegrees, float aspect, float near, float far);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float near, float far);
    // The view matrix (world → view space) of a viewer at `from` looking at `to`, its up near `up`.
    static Matrix4x4 LookAt(Vector3 from, Vector3 to, Vector3 up);

    Matrix4x4 inverse() const;  // all zeros for a singular matrix
    Matrix4x4 transpose() const;
    Vector4 GetColumn(int i) const { return {m[i * 4], m[i * 4 + 1], m[i * 4 + 2], m[i * 4 + 3]}; }
    Vector4 GetRow(int i) const { return {m[i], m[4 + i], m[8 + i], m[12 + i]}; }
    Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
    float determinant() const;
    // For a TRS matrix: the rotation (scale removed) and the length of each axis.
    Quaternion rotation() const;
    Vector3 lossyScale() const;

    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector4 operator*(Vector4 v) const;
    Vector3 MultiplyPoint(Vector3 p) const;      // with the projective divide (skipped when w = 0)
    Vector3 MultiplyPoint3x4(Vector3 p) const;   // affine part only
    Vector3 MultiplyVector(Vector3 v) const;     // rotation and scale only
};

}  // namespace engine
