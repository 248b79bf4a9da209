// Uniform random numbers for gameplay from one global, seedable generator (xoshiro128**).
// Main thread only. The same seed gives the same sequence on every platform.
#pragma once

#include <cstdint>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace engine {

class Random {
public:
    // The generator's whole state, to save and restore a sequence (e.g. around a replay).
    struct State {
        std::uint32_t s[4];
        bool operator==(const State&) const = default;
    };

    // Restarts the sequence from a seed. Until the first call the generator is seeded from the
    // system's entropy, so runs differ.
    static void InitState(int seed);
    static State state();
    static void SetState(const State& state);  // an all-zero state (which would stick at 0) is reseeded

    // Uniform integer in [min, max); min when max == min. With max < min the range is mirrored:
    // a value in (max, min]. The whole int range is allowed, and there is no modulo bias.
    static int Range(int min, int max);
    // Uniform float between min and max, both ends included (either order).
    static float Range(float min, float max);
    // Uniform in [0, 1], both ends included (2^24 evenly spaced values).
    static float value();

    static Vector3 insideUnitSphere();  // uniform over the ball's volume
    static Vector2 insideUnitCircle();  // uniform over the disc's area
    static Vector3 onUnitSphere();      // uniform over the sphere's surface, unit length
    static Quaternion rotation();       // uniform over all rotations, unit length
    static Quaternion rotationUniform() { return rotation(); }

    // The next raw 32 random bits.
    static std::uint32_t NextUInt();
};

}  // namespace engine
