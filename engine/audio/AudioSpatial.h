// How far-off and off-centre sounds are heard: distance roll-off and the blend between flat and positional.
// Pure arithmetic, shared by audio sources and their one-shots.
#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace engine {

enum class AudioRolloffMode {
    Logarithmic,  // full volume up to the minimum distance, then minDistance / distance, held past the maximum
    Linear,       // full volume up to the minimum distance, falling in a straight line to silence at the maximum
};

// Gain in [0, 1] of a sound `distance` away.
float DistanceAttenuation(AudioRolloffMode mode, float distance, float minDistance, float maxDistance);

struct SpatialMix {
    float gain = 1;     // roll-off, blended by the spatial blend
    Vector3 direction;  // from the listener, in the listener's space; zero = centred
};

// spatialBlend 0 is flat (full volume, centred), 1 fully positional; between, both gain and direction blend.
SpatialMix MixSpatial(Vector3 sourcePosition, Vector3 listenerPosition, Quaternion listenerRotation, float spatialBlend,
                      AudioRolloffMode mode, float minDistance, float maxDistance);

}  // namespace engine
