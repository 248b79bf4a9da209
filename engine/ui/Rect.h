// The interface's plane geometry: a rectangle (a raw image's uv rectangle, a rectangle's extent in its own space)
// and the affine map that carries a rectangle's own space to screen pixels (rotation, scale, position).
#pragma once

#include <cmath>

#include "engine/math/Vector.h"

namespace engine {

// A rectangle by its lower-left corner and size; y grows upwards.
struct Rect {
    static constexpr const char* kReflectedStruct = "Rect";
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
    static constexpr Rect MinMax(float xMin, float yMin, float xMax, float yMax) {
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 min() const { return {x, y}; }
    constexpr Vector2 max() const { return {x + width, y + height}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included.
    constexpr bool Contains(Vector2 point) const {
        return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
    }
    bool operator==(const Rect&) const = default;
};

// x' = a·x + c·y + tx, y' = b·x + d·y + ty: the columns (a, b) and (c, d) are where the unit axes go.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr Vector2 operator()(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    constexpr Vector2 Direction(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    constexpr Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    constexpr float determinant() const { return a * d - b * c; }
    // Only a scale and a move: the axes stay on the screen's axes (text then lands on whole pixels).
    constexpr bool axisAligned() const { return b == 0 && c == 0; }
    // The inverse map, or false when the map squashes the plane (a zero scale).
    bool Invert(Affine2& inverse) const {
        const float det = determinant();
        if (!(std::fabs(det) > 1e-12f)) return false;
        const float r = 1.0f / det;
        inverse = {d * r, -b * r, -c * r, a * r, (c * ty - d * tx) * r, (b * tx - a * ty) * r};
        return true;
    }
    static constexpr Affine2 Translation(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static constexpr Affine2 Scale(float s) { return {s, 0, 0, s, 0, 0}; }
};

}  // namespace engine
