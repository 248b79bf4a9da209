/*
 * Tests 4x4 transforms by comparing them with independent routes to the same result. One table of
 * translation, Euler angles and scale feeds both TRS tests, which multiply by the inverse and
 * compare with separately composed matrices. The projection and view tests push chosen points
 * through the matrix and check where they land. Matrices act on column vectors, so the right-hand
 * factor applies first, and both view and clip depth grow along +z.
 */
#include <gtest/gtest.h>

#include "MathTestUtil.h"

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;
using mathtest::Near;

namespace {

::testing::AssertionResult IsIdentity(const Matrix4x4& m, float tolerance = 1e-5f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(m(r, c) - (r == c ? 1.0f : 0.0f)) > tolerance)
                return ::testing::AssertionFailure() << "element (" << r << ", " << c << ") = " << m(r, c);
    return ::testing::AssertionSuccess();
}

struct TrsCase {
    Vector3 t;
    Vector3 euler;
    Vector3 s;
};

const TrsCase kTrsCases[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{1, 2, 3}, {0, 90, 0}, {1, 1, 1}},
    {{-5, 0.5f, 12}, {30, -45, 60}, {2, 0.5f, 3}},
    {{100, -200, 300}, {89, 10, 170}, {0.01f, 10, 1}},
    {{0, 0, 0}, {0, 0, 0}, {-1, 1, 1}},  // mirrored
};

TEST(MatrixTrs, TimesInverseIsIdentity) {
    for (const TrsCase& c : kTrsCases) {
        SCOPED_TRACE(::testing::Message() << "t " << c.t << " r " << c.euler << " s " << c.s);
        const Matrix4x4 m = Matrix4x4::TRS(c.t, Quaternion::Euler(c.euler), c.s);
        // Both orders are tried, so an inverse that works from one side alone is caught.
        EXPECT_TRUE(IsIdentity(m * m.inverse(), 1e-4f));
        EXPECT_TRUE(IsIdentity(m.inverse() * m, 1e-4f));
    }
}

TEST(MatrixTrs, MatchesTranslateRotateScale) {
    for (const TrsCase& c : kTrsCases) {
        SCOPED_TRACE(::testing::Message() << "t " << c.t << " r " << c.euler << " s " << c.s);
        const Quaternion q = Quaternion::Euler(c.euler);
        const Matrix4x4 m = Matrix4x4::TRS(c.t, q, c.s);
        const Matrix4x4 composed = Matrix4x4::Translate(c.t) * Matrix4x4::Rotate(q) * Matrix4x4::Scale(c.s);
        const Vector3 p{0.3f, -2, 5};
        // The point is scaled, then rotated, then moved; MultiplyVector below must give the same
        // without the final move, because a direction has no position.
        EXPECT_TRUE(Near(m.MultiplyPoint(p), q * Vector3::Scale(c.s, p) + c.t, 1e-4f));
        EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), composed.MultiplyPoint3x4(p), 1e-4f));
        EXPECT_TRUE(Near(m.MultiplyVector(p), q * Vector3::Scale(c.s, p), 1e-4f));
        EXPECT_TRUE(Near(m.GetPosition(), c.t));
        if (c.s.x > 0) {  // a mirror is not a rotation
            EXPECT_TRUE(mathtest::SameRotation(m.rotation(), q, 1e-2f));
            // The determinant is the volume factor, for example 2 × 0.5 × 3 = 3. The tolerance is
            // relative because the cases range from 0.1 to 3.
            EXPECT_NEAR(m.determinant(), c.s.x * c.s.y * c.s.z, 1e-3f * std::fabs(c.s.x * c.s.y * c.s.z));
        }
        // The sign of a mirrored axis is not recovered: a scale of -1 on x reads back as 1.
        EXPECT_TRUE(Near(m.lossyScale(), {std::fabs(c.s.x), c.s.y, c.s.z}, 1e-4f));
    }
}

TEST(MatrixInverse, GeneralAndSingular) {
    Matrix4x4 general;
    // Read by rows or by columns, these values do not give a last row of 0, 0, 0, 1, so an inverse
    // that takes the affine form for granted would fail.
    const float values[16] = {2, 0, 1, 3, -1, 4, 0, 0.5f, 0, 1, 3, -2, 1, 2, 0, 1};  // not affine
    for (int i = 0; i < 16; ++i) general.m[i] = values[i];
    EXPECT_TRUE(IsIdentity(general * general.inverse(), 1e-5f));

    // Flattening y makes the determinant zero. The expected answer is a matrix of zeros, not
    // infinities or NaN.
    Matrix4x4 singular = Matrix4x4::Scale({1, 0, 1});
    for (float v : singular.inverse().m) EXPECT_EQ(v, 0.0f);
}

TEST(MatrixProduct, IsAssociativeWithPoints) {
    const Matrix4x4 a = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {1, 2, 1});
    const Matrix4x4 b = Matrix4x4::TRS({-3, 0, 1}, Quaternion::Euler(-40, 5, 0), {0.5f, 1, 1});
    const Vector3 p{1, -1, 2};
    // The product applies b to the point first and a second.
    EXPECT_TRUE(Near((a * b).MultiplyPoint(p), a.MultiplyPoint(b.MultiplyPoint(p)), 1e-4f));
    const Matrix4x4 t = a.transpose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t(r, c), a(c, r));
    // The translation sits in the last column, and an affine matrix keeps 0, 0, 0, 1 as its last
    // row.
    EXPECT_EQ(a.GetColumn(3), Vector4(1, 2, 3, 1));
    EXPECT_EQ(a.GetRow(3), Vector4(0, 0, 0, 1));
}

TEST(MatrixProjection, PerspectiveMapsFrustumToClipCube) {
    // The field of view is vertical, the aspect ratio 2, and the near and far planes lie at 0.5
    // and 100.
    const Matrix4x4 p = Matrix4x4::Perspective(90, 2.0f, 0.5f, 100);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, 0.5f}).z, -1.0f, 1e-5f);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, 100}).z, 1.0f, 1e-4f);
    // 45° above the axis is the top edge; the width is twice the height.
    EXPECT_TRUE(Near(p.MultiplyPoint({0, 10, 10}), {0, 1, p.MultiplyPoint({0, 0, 10}).z}, 1e-5f));
    // At depth 10 the half height is 10 × tan 45° = 10, so the half width is 20 and x = 20 lands
    // on the right edge.
    EXPECT_NEAR(p.MultiplyPoint({20, 0, 10}).x, 1.0f, 1e-5f);
    // Points behind the viewer have a negative w.
    EXPECT_LT((p * Vector4{0, 0, -1, 1}).w, 0.0f);
}

TEST(MatrixProjection, OrthoMapsBoxToClipCube) {
    const Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -2, 2, 1, 11);
    EXPECT_TRUE(Near(o.MultiplyPoint({-4, -2, 1}), {-1, -1, -1}));
    EXPECT_TRUE(Near(o.MultiplyPoint({4, 2, 11}), {1, 1, 1}));
    // Depth is linear here, so the middle of 1 and 11 maps to 0.
    EXPECT_TRUE(Near(o.MultiplyPoint({0, 0, 6}), {0, 0, 0}));
}

TEST(MatrixLookAt, PutsTheTargetOnTheViewAxis) {
    const Vector3 eye{3, 2, -5};
    const Vector3 target{-1, 4, 7};
    const Matrix4x4 view = Matrix4x4::LookAt(eye, target, Vector3::up());
    EXPECT_TRUE(Near(view.MultiplyPoint(eye), Vector3::zero(), 1e-4f));
    // The distance survives the transform: the offset (-4, 2, 12) has length √164, about 12.8.
    EXPECT_TRUE(Near(view.MultiplyPoint(target), {0, 0, (target - eye).magnitude()}, 1e-4f));
    // Up in the world stays up-ish in the view (positive y, no sideways lean).
    const Vector3 up = view.MultiplyVector(Vector3::up());
    EXPECT_GT(up.y, 0.0f);
    EXPECT_NEAR(up.x, 0.0f, 1e-5f);
    // The view matrix is the inverse of placing the viewer at the eye, turned to the target and
    // unscaled.
    EXPECT_TRUE(IsIdentity(view * Matrix4x4::TRS(eye, Quaternion::LookRotation(target - eye), Vector3::one()), 1e-4f));
}

}  // namespace
