// Textures of the full-screen blood overlay: the blood itself (colour, and in alpha the blood amount at which
// each point gets covered: the edges first, the middle last) and the normal map of its clotted surface, made
// from the same noise so the bumps sit where the blood is thick.
#include <algorithm>
#include <cmath>

#include "Image.h"

namespace texgen {
namespace {

constexpr std::uint32_t kClotSeed = 77;

// The clotted relief of the blood, [0, 1].
float Clots(float u, float v) { return Fractal(u, v, 6, 4, kClotSeed); }

// Where blood appears first: 1 at the corners of the screen, low in the middle, broken up by splashes.
float Coverage(float u, float v) {
    const float du = (u - 0.5f) * 2.0f, dv = (v - 0.5f) * 2.0f;
    const float edge = std::clamp(std::sqrt(du * du + dv * dv) / std::sqrt(2.0f), 0.0f, 1.0f);
    const float splash = Fractal(u, v, 5, 3, 19) - 0.5f;
    return std::clamp(0.12f + 0.95f * std::pow(edge, 1.2f) + 0.45f * splash, 0.02f, 1.0f);
}

Rgba Blood(float u, float v) {
    const float depth = Clots(u, v);
    return {0.38f + 0.3f * depth, 0.015f + 0.02f * depth, 0.02f + 0.015f * depth, Coverage(u, v)};
}

// Tangent-space normals of the clots' relief, encoded as n × 0.5 + 0.5.
Rgba BloodNormal(float u, float v) {
    constexpr float kStep = 1.0f / 256.0f, kRelief = 6.0f;
    const float dx = (Clots(u + kStep, v) - Clots(u - kStep, v)) / (2 * kStep) * kStep * kRelief * 64;
    const float dy = (Clots(u, v + kStep) - Clots(u, v - kStep)) / (2 * kStep) * kStep * kRelief * 64;
    float nx = -dx, ny = -dy, nz = 1.0f;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= length;
    ny /= length;
    nz /= length;
    return {nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, nz * 0.5f + 0.5f, 1};
}

const bool kRegistered = RegisterTextures({
    {"screen", "blood", 256, 256, Blood},
    {"screen", "blood_normal", 256, 256, BloodNormal},
});

}  // namespace
}  // namespace texgen
