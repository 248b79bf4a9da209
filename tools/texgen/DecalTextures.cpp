// Bullet marks, drawn over the surface they were projected on: a hole with a chipped rim in concrete, a crater in
// dirt, a bright dent in metal, splinters in wood and a wound in flesh; two of each. A mark is opaque at its
// centre and fades to clear well inside its square, so the box's edge never shows, and it tiles (a mark's texture
// coordinates run over [-1, 0], read with repeat wrapping).
#include <algorithm>
#include <cmath>
#include <functional>

#include "Image.h"

namespace texgen {
namespace {

constexpr float kPi = 3.14159265358979f;

// Where a pixel lies relative to the mark's centre: distance (1 at the edge of the square's inscribed circle) and
// angle in [0, 1).
struct Polar {
    float distance;
    float angle;
};

Polar PolarOf(float u, float v) {
    const float du = (u - 0.5f) * 2.0f, dv = (v - 0.5f) * 2.0f;
    float angle = std::atan2(dv, du) / (2.0f * kPi);
    if (angle < 0) angle += 1.0f;
    return {std::sqrt(du * du + dv * dv), angle};
}

float Smooth(float edge0, float edge1, float x) {
    // A ragged outer radius may fall inside the inner one; the fade then stays a short one rather than flipping.
    edge1 = std::max(edge1, edge0 + 0.05f);
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A ragged radius: `base` wobbled by noise around the circle (periodic in the angle, so there is no seam).
float RaggedRadius(float angle, float base, float wobble, std::uint32_t seed) {
    return base * (1.0f + wobble * (TileNoise(angle, 0.5f, 12, seed) - 0.5f) * 2.0f);
}

Rgba Over(Rgba colour, float alpha) { return {colour.r, colour.g, colour.b, std::clamp(alpha, 0.0f, 1.0f)}; }

// A hole with a dark core, a chipped lighter rim and dust thrown around it.
Rgba ConcreteHole(float u, float v, std::uint32_t seed, float size) {
    const Polar p = PolarOf(u, v);
    const float hole = RaggedRadius(p.angle, 0.22f * size, 0.35f, seed);
    const float rim = RaggedRadius(p.angle, 0.55f * size, 0.4f, seed + 1);
    const float grain = Fractal(u, v, 16, 3, seed + 2);
    if (p.distance < hole) return Over({0.05f, 0.05f, 0.05f}, 1.0f);
    if (p.distance < rim) {
        const float t = (p.distance - hole) / (rim - hole);
        const float shade = 0.14f + 0.3f * t + 0.15f * (grain - 0.5f);
        return Over({shade, shade, shade * 0.97f}, 1.0f - 0.3f * t);
    }
    // Dust: a soft grey ring fading out before the square's edge.
    const float dust = (1.0f - Smooth(rim, 0.9f, p.distance)) * (0.35f + 0.4f * grain);
    return Over({0.3f, 0.29f, 0.28f}, dust * 0.7f);
}

// A shallow crater: dark damp centre, a lighter ring of thrown earth, clumps.
Rgba DirtCrater(float u, float v, std::uint32_t seed, float size) {
    const Polar p = PolarOf(u, v);
    const float pit = RaggedRadius(p.angle, 0.36f * size, 0.3f, seed);
    const float spray = RaggedRadius(p.angle, 0.7f * size, 0.4f, seed + 1);
    const float clumps = Fractal(u, v, 12, 3, seed + 2);
    if (p.distance < pit) {
        const float shade = 0.08f + 0.12f * (p.distance / pit);
        return Over({shade * 1.2f, shade, shade * 0.75f}, 1.0f);
    }
    const float alpha = (1.0f - Smooth(pit, std::min(spray, 0.92f), p.distance)) * (0.55f + 0.45f * clumps);
    const float shade = 0.22f + 0.15f * clumps;
    return Over({shade * 1.15f, shade, shade * 0.7f}, alpha);
}

// A dent: a dark pit in a scorched ring, its lip scraped bright where the slope catches the light.
Rgba MetalDent(float u, float v, std::uint32_t seed, float size) {
    const Polar p = PolarOf(u, v);
    const float pit = RaggedRadius(p.angle, 0.16f * size, 0.2f, seed);
    const float lip = RaggedRadius(p.angle, 0.3f * size, 0.25f, seed + 1);
    const float soot = RaggedRadius(p.angle, 0.62f * size, 0.4f, seed + 2);
    if (p.distance < pit) return Over({0.06f, 0.06f, 0.07f}, 1.0f);
    if (p.distance < lip) {
        const float light = 0.45f + 0.4f * std::cos((p.angle - 0.125f) * 2.0f * kPi);
        return Over({light, light, light * 1.03f}, 1.0f);
    }
    const float streaks = TileNoise(p.angle, 0.5f, 24, seed + 3);
    const float alpha = (1.0f - Smooth(lip, soot, p.distance)) * (0.55f + 0.45f * streaks);
    return Over({0.08f, 0.08f, 0.09f}, alpha * 0.85f);
}

// Splinters: a dark hole with pale torn fibres running along the grain (v), so the mark looks stretched.
Rgba WoodSplinter(float u, float v, std::uint32_t seed, float size) {
    const float du = (u - 0.5f) * 2.0f, dv = (v - 0.5f) * 2.0f;
    // Along the grain the mark reaches twice as far.
    const float stretched = std::sqrt(du * du + dv * dv * 0.25f);
    float angle = std::atan2(dv, du) / (2.0f * kPi);
    if (angle < 0) angle += 1.0f;
    const float hole = RaggedRadius(angle, 0.18f * size, 0.3f, seed);
    const float torn = RaggedRadius(angle, 0.4f * size, 0.5f, seed + 1);
    const float fibres = TileNoise(u, 0.5f, 64, seed + 2);
    if (stretched < hole) return Over({0.07f, 0.04f, 0.02f}, 1.0f);
    if (stretched < torn) {
        // Torn fibres, paler than the planks, with the dark of the hole between them.
        const float shade = 0.3f + 0.45f * fibres;
        return Over({shade, shade * 0.78f, shade * 0.55f}, 0.95f);
    }
    const float alpha = (1.0f - Smooth(torn, 0.9f, stretched)) * fibres;
    return Over({0.25f, 0.16f, 0.09f}, alpha * 0.5f);
}

// A wound: a dark red hole, wet blood around it with a few drops.
Rgba FleshWound(float u, float v, std::uint32_t seed, float size) {
    const Polar p = PolarOf(u, v);
    const float hole = RaggedRadius(p.angle, 0.16f * size, 0.25f, seed);
    const float blood = RaggedRadius(p.angle, 0.45f * size, 0.4f, seed + 1);
    const float wet = Fractal(u, v, 8, 3, seed + 2);
    if (p.distance < hole) return Over({0.12f, 0.01f, 0.01f}, 1.0f);
    if (p.distance < blood) {
        const float shade = 0.35f + 0.2f * wet;
        return Over({shade, 0.03f, 0.03f}, 0.95f);
    }
    const float drops = TileNoise(u, v, 20, seed + 3) > 0.72f ? 0.8f : 0.0f;
    const float alpha = std::max(1.0f - Smooth(blood, blood + 0.08f, p.distance), drops * (1.0f - Smooth(0.6f, 0.85f, p.distance)));
    return Over({0.3f, 0.02f, 0.02f}, alpha);
}

using Mark = Rgba (*)(float, float, std::uint32_t, float);

std::function<Rgba(float, float)> Variant(Mark mark, std::uint32_t seed, float size) {
    return [mark, seed, size](float u, float v) {
        // Whatever a mark draws fades out before its square's edge, so the box that carries it never shows.
        Rgba colour = mark(u, v, seed, size);
        colour.a *= 1.0f - Smooth(0.86f, 0.98f, PolarOf(u, v).distance);
        return colour;
    };
}

const bool kRegistered = RegisterTextures({
    {"decals", "concrete_mark_1", 128, 128, Variant(ConcreteHole, 101, 1.0f)},
    {"decals", "concrete_mark_2", 128, 128, Variant(ConcreteHole, 111, 0.85f)},
    {"decals", "dirt_mark_1", 128, 128, Variant(DirtCrater, 201, 1.0f)},
    {"decals", "dirt_mark_2", 128, 128, Variant(DirtCrater, 211, 0.85f)},
    {"decals", "metal_mark_1", 128, 128, Variant(MetalDent, 301, 1.0f)},
    {"decals", "metal_mark_2", 128, 128, Variant(MetalDent, 311, 0.85f)},
    {"decals", "wood_mark_1", 128, 128, Variant(WoodSplinter, 401, 1.0f)},
    {"decals", "wood_mark_2", 128, 128, Variant(WoodSplinter, 411, 0.85f)},
    {"decals", "flesh_mark_1", 128, 128, Variant(FleshWound, 501, 1.0f)},
    {"decals", "flesh_mark_2", 128, 128, Variant(FleshWound, 511, 0.85f)},
});

}  // namespace
}  // namespace texgen
