#include "Paint.h"

#include <algorithm>
#include <cmath>

namespace modelgen {

std::array<float, 4> Painter::operator()(Vector3 p, Vector3 normal) const {
    const float scale = 1.0f / std::max(m_Base.featureSize, 1e-4f);
    const float shade = 0.5f + 0.5f * sdf::Fractal(p * scale, m_Base.seed, 3);
    const float spots = sdf::Fractal(p * (scale * 1.7f), m_Base.seed + 17, 2);
    Rgb color = Vector3::LerpUnclamped(m_Base.dark, m_Base.light, std::clamp(shade * 1.3f - 0.15f, 0.0f, 1.0f));
    const float blotch = std::clamp((spots - (1 - 2 * m_Base.blotchAmount)) * 2.5f, 0.0f, 1.0f);
    color = Vector3::LerpUnclamped(color, m_Base.blotch, blotch * 0.8f);
    // Grime: a fine noise that darkens a little everywhere, so that no region reads as flat paint.
    const float grime = 0.85f + 0.15f * sdf::Noise(p * (scale * 4.0f), m_Base.seed + 31);
    for (const PaintRegion& region : m_Regions) {
        const float d = sdf::Evaluate(region.volume, p);
        if (d >= region.soft) continue;
        const float t = std::clamp((region.soft - d) / (2 * region.soft), 0.0f, 1.0f);
        const Rgb painted = region.color * (1 - region.grime + region.grime * (0.6f + 0.8f * shade));
        color = Vector3::LerpUnclamped(color, painted, t);
    }
    color = color * grime;
    if (m_Occluder) {
        // Out along the normal the field should grow as fast as the step; where it grows slower, something is near.
        float hidden = 0;
        const float steps[3] = {0.2f, 0.5f, 1.0f}, weights[3] = {0.5f, 0.3f, 0.2f};
        for (int i = 0; i < 3; ++i) {
            const float d = steps[i] * m_Reach;
            hidden += weights[i] * std::clamp((d - sdf::Evaluate(m_Occluder, p + normal * d)) / d, 0.0f, 1.0f);
        }
        color = color * (1 - 0.65f * hidden);
    }
    return {std::clamp(color.x, 0.0f, 1.0f), std::clamp(color.y, 0.0f, 1.0f), std::clamp(color.z, 0.0f, 1.0f), 1.0f};
}

}  // namespace modelgen
