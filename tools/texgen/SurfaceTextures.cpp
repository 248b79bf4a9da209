// The ground and wall materials of the levels: concrete, wood planks, brushed metal plates and dirt. Greyish
// albedo near white, so a material's colour gives the final tint; detail stays subtle at a distance.
#include <cmath>

#include "Image.h"

namespace texgen {
namespace {

Rgba Grey(float value) { return {value, value, value, 1}; }

Rgba Concrete(float u, float v) {
    float base = 0.78f + 0.14f * (Fractal(u, v, 4, 5, 11) - 0.5f);
    float pits = Fractal(u, v, 32, 2, 12) > 0.72f ? -0.12f : 0.0f;
    // Formwork seams every half tile.
    float seam = (std::fmod(v * 2.0f, 1.0f) < 0.012f) ? -0.15f : 0.0f;
    return Grey(base + pits + seam);
}

Rgba Wood(float u, float v) {
    const int planks = 4;
    const float across = u * planks;
    const int plank = static_cast<int>(across);
    const float grain = Fractal(u * 0.25f + static_cast<float>(plank) * 0.37f, v, 8, 3, 21 + plank);
    const float rings = 0.5f + 0.5f * std::sin((v * 24.0f + grain * 6.0f + static_cast<float>(plank) * 1.7f) * 3.14159f);
    const float edge = across - static_cast<float>(plank) < 0.03f ? 0.55f : 1.0f;
    const float shade = (0.78f + 0.12f * rings - 0.1f * grain) * edge;
    return {shade, shade * 0.82f, shade * 0.62f, 1};
}

Rgba Metal(float u, float v) {
    const float brushed = 0.82f + 0.08f * (TileNoise(u * 0.05f, v, 128, 31) - 0.5f) + 0.04f * (Fractal(u, v, 4, 3, 32) - 0.5f);
    // Plates with a darker seam and rivets at their corners.
    const float pu = std::fmod(u * 2.0f, 1.0f), pv = std::fmod(v * 2.0f, 1.0f);
    float shade = brushed;
    if (pu < 0.015f || pv < 0.015f) shade *= 0.6f;
    for (float cu : {0.06f, 0.94f})
        for (float cv : {0.06f, 0.94f})
            if ((pu - cu) * (pu - cu) + (pv - cv) * (pv - cv) < 0.0006f) shade *= 1.15f;
    return {shade * 0.96f, shade * 0.98f, shade, 1};
}

Rgba Dirt(float u, float v) {
    const float clumps = Fractal(u, v, 6, 5, 41);
    const float stones = TileNoise(u, v, 48, 42) > 0.8f ? 0.1f : 0.0f;
    const float shade = 0.62f + 0.3f * clumps + stones;
    return {shade, shade * 0.86f, shade * 0.7f, 1};
}

const bool kRegistered = RegisterTextures({
    {"surfaces", "concrete", 256, 256, Concrete},
    {"surfaces", "wood", 256, 256, Wood},
    {"surfaces", "metal", 256, 256, Metal},
    {"surfaces", "dirt", 256, 256, Dirt},
});

}  // namespace
}  // namespace texgen
