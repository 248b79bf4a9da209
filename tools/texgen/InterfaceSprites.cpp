// The interface's pictures: one sheet, textures/ui/hud, with the heads-up display's crosshair arm, the icons of
// the five guns, of bare arms, the grenade and the adrenaline shot, the stamina bar, the radar's dot, the damage
// arrow, buttons and panels (nine-sliced), and the touch controls' stick, knob and round button; and the compass
// strip, textures/ui/compass, a texture of its own because it repeats as it scrolls. White shapes with a dark
// rim, so a tint colours them and they read on any background.
#include <algorithm>
#include <cmath>

#include "Image.h"

namespace texgen {
namespace {

struct Point {
    float x, y;
};

// Signed distances in pixels: negative inside.
float Box(Point p, float cx, float cy, float halfWidth, float halfHeight, float radius = 0) {
    const float qx = std::fabs(p.x - cx) - halfWidth + radius, qy = std::fabs(p.y - cy) - halfHeight + radius;
    const float outside = std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// A box from (x0, y0) to (x1, y1), corners rounded.
float Span(Point p, float x0, float y0, float x1, float y1, float radius = 0) {
    return Box(p, (x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f, radius);
}

float Circle(Point p, float cx, float cy, float radius) { return std::hypot(p.x - cx, p.y - cy) - radius; }

float Segment(Point p, Point a, Point b, float halfThickness) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / std::max(dx * dx + dy * dy, 1e-6f), 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + dx * t), p.y - (a.y + dy * t)) - halfThickness;
}

float Union(float a, float b) { return std::min(a, b); }
float Subtract(float a, float b) { return std::max(a, -b); }

float Cover(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

// White inside the shape, a dark rim `rim` pixels wide around it, transparent beyond.
std::function<Rgba(float, float)> Shape(int width, int height, std::function<float(Point)> distance, float rim = 1.5f,
                                        float fill = 1.0f) {
    return [=](float u, float v) {
        const float d = distance({u * static_cast<float>(width), v * static_cast<float>(height)});
        const float inner = Cover(d), outer = Cover(d - rim);
        if (outer <= 0) return Rgba{1, 1, 1, 0};
        const float white = inner / outer;
        const float shade = 0.08f + 0.92f * white;
        return Rgba{shade, shade, shade, outer * (white * fill + (1 - white) * 0.85f)};
    };
}

float PistolIcon(Point p) {
    float d = Span(p, 38, 27, 104, 38, 2);                               // slide
    d = Union(d, Segment(p, {50, 28}, {42, 7}, 7));                      // grip
    d = Union(d, Subtract(Circle(p, 62, 22, 7), Circle(p, 62, 22, 4)));  // trigger guard
    return d;
}

float AssaultRifleIcon(Point p) {
    float d = Span(p, 24, 21, 98, 33, 2);                      // receiver
    d = Union(d, Span(p, 98, 25, 124, 29));                    // barrel
    d = Union(d, Span(p, 4, 17, 26, 31, 3));                   // stock
    d = Union(d, Segment(p, {66, 21}, {60, 5}, 5));            // magazine
    d = Union(d, Segment(p, {46, 21}, {42, 9}, 4));            // grip
    d = Union(d, Span(p, 52, 33, 80, 37, 1));                  // rail and sight
    return d;
}

float ShotgunIcon(Point p) {
    float d = Span(p, 30, 28, 124, 32, 1);          // barrel
    d = Union(d, Span(p, 52, 22, 110, 26, 1));      // magazine tube
    d = Union(d, Span(p, 72, 19, 96, 27, 3));       // pump
    d = Union(d, Span(p, 30, 22, 54, 33, 2));       // receiver
    d = Union(d, Segment(p, {30, 26}, {6, 16}, 6)); // stock
    return d;
}

float SubmachineGunIcon(Point p) {
    float d = Span(p, 40, 22, 96, 35, 3);            // body
    d = Union(d, Span(p, 96, 27, 114, 31));          // barrel
    d = Union(d, Span(p, 60, 4, 68, 22, 1));         // magazine
    d = Union(d, Segment(p, {48, 22}, {44, 10}, 4)); // grip
    d = Union(d, Span(p, 16, 26, 40, 30));           // folded stock
    d = Union(d, Span(p, 14, 18, 18, 30));
    return d;
}

float SniperRifleIcon(Point p) {
    float d = Span(p, 40, 26, 126, 29);               // barrel
    d = Union(d, Span(p, 30, 21, 82, 31, 2));         // receiver
    d = Union(d, Span(p, 44, 34, 80, 40, 3));         // scope
    d = Union(d, Span(p, 56, 31, 60, 34));
    d = Union(d, Span(p, 66, 31, 70, 34));
    d = Union(d, Segment(p, {32, 25}, {5, 18}, 6));   // stock
    d = Union(d, Segment(p, {40, 21}, {37, 10}, 4));  // grip
    return d;
}

float ArmsIcon(Point p) {
    float d = Span(p, 14, 18, 50, 46, 7);  // the fist
    for (int finger = 0; finger < 3; ++finger)
        d = Subtract(d, Span(p, 23 + 9 * static_cast<float>(finger), 34, 24 + 9 * static_cast<float>(finger), 46));
    d = Union(d, Span(p, 20, 4, 42, 20, 3));  // wrist
    return d;
}

float GrenadeIcon(Point p) {
    float d = Circle(p, 24, 20, 15);
    d = Union(d, Span(p, 19, 33, 29, 40, 1));             // fuse head
    d = Union(d, Segment(p, {29, 38}, {38, 26}, 2));      // lever
    d = Union(d, Subtract(Circle(p, 15, 40, 5), Circle(p, 15, 40, 3)));  // ring
    return d;
}

float AdrenalineIcon(Point p) {
    float d = Segment(p, {12, 12}, {32, 32}, 6);           // barrel
    d = Union(d, Segment(p, {32, 32}, {40, 40}, 2));       // plunger
    d = Union(d, Segment(p, {36, 44}, {44, 36}, 2));       // thumb rest
    d = Union(d, Segment(p, {12, 12}, {4, 4}, 1));         // needle
    return d;
}

const bool kSheet = RegisterSpriteSheet({
    "ui",
    "hud",
    512,
    512,
    {
        {"CrosshairArm", 6, 24, Shape(6, 24, [](Point p) { return Span(p, 1.5f, 1.5f, 4.5f, 22.5f); }, 1.0f)},
        {"Pistol", 128, 48, Shape(128, 48, PistolIcon)},
        {"AssaultRifle", 128, 48, Shape(128, 48, AssaultRifleIcon)},
        {"Shotgun", 128, 48, Shape(128, 48, ShotgunIcon)},
        {"SubmachineGun", 128, 48, Shape(128, 48, SubmachineGunIcon)},
        {"SniperRifle", 128, 48, Shape(128, 48, SniperRifleIcon)},
        {"Arms", 64, 52, Shape(64, 52, ArmsIcon)},
        {"Grenade", 48, 48, Shape(48, 48, GrenadeIcon)},
        {"Adrenaline", 48, 48, Shape(48, 48, AdrenalineIcon)},
        {"StaminaBar", 64, 16, Shape(64, 16, [](Point p) { return Span(p, 2, 2, 62, 14, 5); }), {7, 7, 7, 7}},
        {"RadarDot", 16, 16, Shape(16, 16, [](Point p) { return Circle(p, 8, 8, 5.5f); })},
        {"DamageArrow", 64, 32,
         Shape(64, 32, [](Point p) { return Union(Segment(p, {6, 6}, {32, 26}, 3), Segment(p, {32, 26}, {58, 6}, 3)); })},
        {"Button", 64, 64, Shape(64, 64, [](Point p) { return Span(p, 2, 2, 62, 62, 12); }, 1.5f), {20, 20, 20, 20}},
        {"Panel", 32, 32, Shape(32, 32, [](Point p) { return Span(p, 0.5f, 0.5f, 31.5f, 31.5f, 8); }, 0.0f), {10, 10, 10, 10}},
        {"StickBase", 192, 192,
         Shape(192, 192, [](Point p) { return Subtract(Circle(p, 96, 96, 92), Circle(p, 96, 96, 84)); })},
        {"StickKnob", 96, 96, Shape(96, 96, [](Point p) { return Circle(p, 48, 48, 44); })},
        {"TouchButton", 128, 128,
         Shape(128, 128, [](Point p) { return Subtract(Circle(p, 64, 64, 60), Circle(p, 64, 64, 54)); })},
    },
});

// The compass strip: a full turn over its width, north in the middle (so a heading of 0 shows north at the
// strip's centre when its uv rectangle starts at 0), east at three quarters, south at the ends, west at a
// quarter. Ticks every 15°, taller every 45°, and the four letters drawn as strokes.
float Letter(Point p, char letter, float cx, float base, float height) {
    const float w = height * 0.6f, h = height, t = 1.6f;
    const Point bl{cx - w / 2, base}, br{cx + w / 2, base}, tl{cx - w / 2, base + h}, tr{cx + w / 2, base + h};
    const Point ml{cx - w / 2, base + h / 2}, mr{cx + w / 2, base + h / 2};
    switch (letter) {
        case 'N': return Union(Union(Segment(p, bl, tl, t), Segment(p, tl, br, t)), Segment(p, br, tr, t));
        case 'E':
            return Union(Union(Segment(p, bl, tl, t), Segment(p, tl, tr, t)),
                         Union(Segment(p, ml, {mr.x - w * 0.2f, mr.y}, t), Segment(p, bl, br, t)));
        case 'W':
            return Union(Union(Segment(p, tl, {cx - w / 4, base}, t), Segment(p, {cx - w / 4, base}, {cx, base + h * 0.6f}, t)),
                         Union(Segment(p, {cx, base + h * 0.6f}, {cx + w / 4, base}, t), Segment(p, {cx + w / 4, base}, tr, t)));
        case 'S':
            return Union(Union(Segment(p, tr, tl, t), Segment(p, tl, ml, t)),
                         Union(Union(Segment(p, ml, mr, t), Segment(p, mr, br, t)), Segment(p, br, bl, t)));
        default: return 1e9f;
    }
}

Rgba CompassStrip(float u, float v) {
    constexpr float kWidth = 1440, kHeight = 64;  // four pixels a degree
    const Point p{u * kWidth, (1 - v) * kHeight};  // recipes' v runs down the picture; the strip's shapes up
    float d = 1e9f;
    for (int degree = 0; degree <= 360; degree += 15) {
        const float x = static_cast<float>(degree) * 4.0f;
        const bool major = degree % 45 == 0;
        d = Union(d, Span(p, x - 1, 0, x + 1, major ? 20.0f : 10.0f));
    }
    // Letters by the heading they stand for: u = 0.5 + heading / 360 (repeating).
    const std::pair<char, float> letters[] = {{'S', 0}, {'W', 0.25f}, {'N', 0.5f}, {'E', 0.75f}, {'S', 1}};
    for (const auto& [letter, at] : letters) d = Union(d, Letter(p, letter, at * kWidth, 30, 24));
    const float inner = Cover(d), outer = Cover(d - 1.5f);
    if (outer <= 0) return {1, 1, 1, 0};
    const float shade = 0.08f + 0.92f * inner / outer;
    return {shade, shade, shade, outer};
}

const bool kCompass = RegisterTextures({{"ui", "compass", 1440, 64, CompassStrip}});

}  // namespace
}  // namespace texgen
