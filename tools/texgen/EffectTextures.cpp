// Textures that shaders read for effects rather than surfaces: the dissolve's noise and the soft round spot
// particles and tracers are drawn with.
#include <algorithm>
#include <cmath>

#include "Image.h"

namespace texgen {
namespace {

Rgba DissolveNoise(float u, float v) {
    const float n = Fractal(u, v, 8, 4, 51);
    // Stretch the middle of the range so the dissolve moves evenly from 0 to 1.
    const float spread = std::clamp((n - 0.5f) * 1.8f + 0.5f, 0.0f, 1.0f);
    return {spread, spread, spread, 1};
}

Rgba SoftSpot(float u, float v) {
    const float du = u - 0.5f, dv = v - 0.5f;
    const float distance = std::sqrt(du * du + dv * dv) * 2.0f;
    const float alpha = std::pow(std::clamp(1.0f - distance, 0.0f, 1.0f), 1.5f);
    return {1, 1, 1, alpha};
}

const bool kRegistered = RegisterTextures({
    {"noise", "dissolve", 128, 128, DissolveNoise},
    {"particles", "soft_spot", 64, 64, SoftSpot},
});

}  // namespace
}  // namespace texgen
