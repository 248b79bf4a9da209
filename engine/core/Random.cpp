#include "engine/core/Random.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "engine/math/Mathf.h"

namespace engine {

namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Spreads a seed over the 128 bits of state; similar seeds give unrelated sequences.
Random::State StateFromSeed(std::uint64_t seed) {
    Random::State st;
    const std::uint64_t a = SplitMix64(seed);
    const std::uint64_t b = SplitMix64(seed);
    st.s[0] = static_cast<std::uint32_t>(a);
    st.s[1] = static_cast<std::uint32_t>(a >> 32);
    st.s[2] = static_cast<std::uint32_t>(b);
    st.s[3] = static_cast<std::uint32_t>(b >> 32);
    if ((st.s[0] | st.s[1] | st.s[2] | st.s[3]) == 0) st.s[0] = 1;
    return st;
}

Random::State EntropyState() {
    std::uint64_t seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
        std::random_device device;
        seed ^= (static_cast<std::uint64_t>(device()) << 32) | device();
    } catch (...) {
        // No entropy device: the clock alone still varies from run to run.
    }
    return StateFromSeed(seed);
}

// Constant-initialised, so a draw during another file's static initialisation is still valid (it
// just sees this fixed state); replaced by an entropy seed when this file's initialisers run. A plain
// global keeps the guard of a function-local static out of every draw.
Random::State g_state{{0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x85A308D3u}};
const bool g_seeded = (g_state = EntropyState(), true);

Random::State& GlobalState() { return g_state; }

constexpr std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// Uniform in [0, range) by Lemire's multiply-and-reject: no modulo bias, rarely a second draw.
std::uint32_t Bounded(std::uint32_t range) {
    std::uint64_t m = static_cast<std::uint64_t>(Random::NextUInt()) * range;
    auto low = static_cast<std::uint32_t>(m);
    if (low < range) {
        const std::uint32_t threshold = (0u - range) % range;
        while (low < threshold) {
            m = static_cast<std::uint64_t>(Random::NextUInt()) * range;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<std::uint32_t>(m >> 32);
}

// Uniform in [-1, 1].
float Signed() { return Random::value() * 2.0f - 1.0f; }

}  // namespace

void Random::InitState(int seed) {
    GlobalState() = StateFromSeed(static_cast<std::uint32_t>(seed));
}

Random::State Random::state() { return GlobalState(); }

void Random::SetState(const State& state) {
    GlobalState() = (state.s[0] | state.s[1] | state.s[2] | state.s[3]) == 0 ? StateFromSeed(0) : state;
}

std::uint32_t Random::NextUInt() {
    std::uint32_t* s = GlobalState().s;
    const std::uint32_t result = Rotl(s[1] * 5, 7) * 9;
    const std::uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

int Random::Range(int min, int max) {
    // In 64 bits, so that the span of the whole int range does not overflow.
    if (max > min) {
        const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
        return static_cast<int>(static_cast<std::int64_t>(min) + Bounded(span));
    }
    if (max < min) {
        const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(min) - max);
        return static_cast<int>(static_cast<std::int64_t>(min) - Bounded(span));
    }
    return min;
}

float Random::Range(float min, float max) {
    const float t = value();
    // Weighted sum: exactly min at t = 0 and exactly max at t = 1; the clamp absorbs rounding between.
    const float r = min * (1.0f - t) + max * t;
    return min <= max ? std::clamp(r, min, max) : std::clamp(r, max, min);
}

float Random::value() {
    // The top 24 bits over 2^24 - 1: 0 and 1 are both reachable, and every value is exact in float.
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

Vector3 Random::insideUnitSphere() {
    // Rejection from the cube keeps the density uniform (about 1.9 tries on average).
    for (;;) {
        const Vector3 p{Signed(), Signed(), Signed()};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        const Vector2 p{Signed(), Signed()};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 Random::onUnitSphere() {
    // Archimedes: z uniform in [-1, 1] and a uniform longitude give a uniform surface density.
    const float z = Signed();
    const float longitude = value() * 2.0f * Mathf::PI;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(longitude), r * std::sin(longitude), z};
}

Quaternion Random::rotation() {
    // Shoemake's subgroup algorithm.
    const float u1 = value();
    const float a = value() * 2.0f * Mathf::PI;
    const float b = value() * 2.0f * Mathf::PI;
    const float s1 = std::sqrt(1.0f - u1);
    const float s2 = std::sqrt(u1);
    return Quaternion::Normalize({s1 * std::sin(a), s1 * std::cos(a), s2 * std::sin(b), s2 * std::cos(b)});
}

}  // namespace engine
