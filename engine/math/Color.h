// Linear RGBA colours with components nominally in [0, 1] (a = 1 is opaque), and their blending.
// Plain value type; arithmetic is per component and does not clamp.
#pragma once

#include "engine/math/Mathf.h"
#include "engine/math/Vector.h"

namespace engine {

// Holds a colour as four floats and blends, scales and compares it by value. Alpha goes through
// the same arithmetic as the other components, while grayscale and maxColorComponent leave it out.
// Equality converts both sides to Vector4 and is approximate, so it is not transitive and does not
// suit exact lookups.
struct Color {
    // A default colour is opaque black, not transparent like clear().
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }  // a warm, legible yellow
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color grey() { return gray(); }
    static constexpr Color clear() { return {0, 0, 0, 0}; }  // transparent black
    static constexpr Color cyan() { return {0, 1, 1, 1}; }
    static constexpr Color magenta() { return {1, 0, 1, 1}; }

    // t clamped to [0, 1].
    static constexpr Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
    // A t outside [0, 1] extrapolates: from 0.2 to 0.6 at t = 1.5 gives 0.8.
    static constexpr Color LerpUnclamped(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    // Perceived brightness (Rec. 601 weights).
    constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }

    // An index other than 0, 1 or 2 reads alpha, so a bad index goes unnoticed.
    float operator[](int i) const { return i == 0 ? r : i == 1 ? g : i == 2 ? b : a; }
    float& operator[](int i) { return i == 0 ? r : i == 1 ? g : i == 2 ? b : a; }

    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Alpha is scaled too: white times 0.5 is also half transparent. To dim a colour and keep its
    // opacity, restore a afterwards.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
    Color& operator+=(Color o) { return *this = *this + o; }
    Color& operator-=(Color o) { return *this = *this - o; }
    Color& operator*=(Color o) { return *this = *this * o; }
    Color& operator*=(float s) { return *this = *this * s; }
    // Approximate equality, like the vectors (squared distance below 1e-10).
    bool operator==(Color o) const { return Vector4(*this) == Vector4(o); }

    // Explicit in both directions, so a colour never turns into a vector unasked; components are
    // copied unclamped in the order r, g, b, a.
    explicit constexpr operator Vector4() const { return {r, g, b, a}; }
    explicit constexpr Color(Vector4 v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
};
constexpr Color operator*(float s, Color c) { return c * s; }

}  // namespace engine
