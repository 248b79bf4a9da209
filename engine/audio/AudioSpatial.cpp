/*
 * Turns positions into a gain and a listener-space direction, with MixSpatial blending the
 * roll-off from DistanceAttenuation toward flat sound.
 */
#include "engine/audio/AudioSpatial.h"

#include <algorithm>
#include <cmath>

namespace engine {

float DistanceAttenuation(AudioRolloffMode mode, float distance, float minDistance, float maxDistance) {
    float minD = std::max(0.0f, minDistance);
    // Raising the maximum to at least the minimum keeps the linear divisor below from being zero
    // or negative.
    float maxD = std::max(minD, maxDistance);
    if (!(distance > minD)) return 1.0f;  // also NaN
    // With a range of 1 to 500, logarithmic gain is 1/4 at distance 4 and stays at 1/500 from 500
    // on.
    if (distance >= maxD) return mode == AudioRolloffMode::Linear || maxD <= minD ? 0.0f : minD / maxD;
    if (mode == AudioRolloffMode::Linear) return 1.0f - (distance - minD) / (maxD - minD);
    return minD > 0 ? minD / distance : 0.0f;
}

SpatialMix MixSpatial(Vector3 sourcePosition, Vector3 listenerPosition, Quaternion listenerRotation, float spatialBlend,
                      AudioRolloffMode mode, float minDistance, float maxDistance) {
    float blend = std::isfinite(spatialBlend) ? std::clamp(spatialBlend, 0.0f, 1.0f) : 0.0f;
    SpatialMix mix;
    if (blend == 0.0f) return mix;
    Vector3 offset = sourcePosition - listenerPosition;
    float distance = offset.magnitude();
    float attenuation = DistanceAttenuation(mode, distance, minDistance, maxDistance);
    // Blend 0.5 with attenuation 0.2 gives 0.6.
    mix.gain = 1.0f - blend + blend * attenuation;
    // Too close to normalise, the sound stays centred.
    if (distance > 1e-5f) {
        Vector3 local = Quaternion::Inverse(listenerRotation) * (offset / distance);
        // Slide from straight ahead (centred) toward the true direction as the blend grows.
        mix.direction = Vector3::forward() * (1.0f - blend) + local * blend;
    }
    return mix;
}

}  // namespace engine
