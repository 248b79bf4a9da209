// Gore for the simple pool, and what the ranged undead throw. The chunks burst from where the pool places them
// (a hit zone's place), tumble out and down, and shrink away before they could land wrong: the pool places gore
// at any height, so no chunk may pretend to know where the ground is.
#include <cmath>

#include "Paint.h"
#include "Props.h"

namespace modelgen {

namespace {

using namespace sdf;

const Rgb kFlesh{0.52f, 0.08f, 0.07f}, kFleshDark{0.22f, 0.02f, 0.02f}, kFat{0.78f, 0.62f, 0.45f};
const Rgb kBoneWhite{0.84f, 0.8f, 0.68f}, kRotSkin{0.48f, 0.54f, 0.42f};

// A small deterministic sequence for the chunks' shapes and flights.
float Hashed(int i, int salt) {
    const float v = std::sin(static_cast<float>(i * 127 + salt * 311) * 12.9898f) * 43758.5453f;
    return v - std::floor(v);
}

}  // namespace

PropModel GoreChunks() {
    PropModel out = StartProp("GoreChunks", {{"Gore", 1, 1, 1, 0.0f, 0.3f, "Dissolve"}}, true);
    ModelSpec& m = out.model;
    constexpr int kChunks = 8;
    ClipSpec burst("Burst", 1.0f, false, {});
    for (int i = 0; i < kChunks; ++i) {
        const float size = 0.025f + 0.03f * Hashed(i, 1);
        Shape chunk;
        Mottle base{kFlesh, kFleshDark, kFat, 0.015f, 0.3f, static_cast<std::uint32_t>(100 + i)};
        Painter paint(base);
        if (i == 2) {
            // A shard of bone with meat still on it.
            const Shape bone = Capsule({-size * 1.6f, 0, 0}, {size * 1.6f, 0, 0}, size * 0.28f, size * 0.22f);
            const Shape meat = Ellipsoid({size * 0.4f, 0, 0}, Vector3(size * 0.9f, size * 0.6f, size * 0.6f));
            chunk = Union(bone, Displace(meat, size * 0.15f, size * 0.5f, 300));
            paint.Add({Offset(bone, size * 0.02f), kBoneWhite, size * 0.05f, 0.2f});
        } else if (i == 5) {
            // A flap of rotten skin, the flesh underneath.
            chunk = Displace(Ellipsoid({}, Vector3(size * 1.5f, size * 0.35f, size * 1.2f)), size * 0.12f, size * 0.6f, 301);
            paint.Add({HalfSpace({0, size * 0.05f, 0}, {0, -1, 0}), kRotSkin, size * 0.1f, 0.4f});
        } else {
            std::vector<Shape> lumps;
            for (int l = 0; l < 3; ++l)
                lumps.push_back(Sphere(Vector3(Hashed(i, 10 + l) - 0.5f, Hashed(i, 20 + l) - 0.5f, Hashed(i, 30 + l) - 0.5f) * size,
                                       size * (0.55f + 0.3f * Hashed(i, 40 + l))));
            chunk = Displace(SmoothUnion(lumps, size * 0.4f), size * 0.12f, size * 0.45f, static_cast<std::uint32_t>(310 + i));
        }
        const std::string name = "Chunk" + std::to_string(i + 1);
        NodeSpec node(name, "GoreChunks", Vector3(Hashed(i, 50) - 0.5f, Hashed(i, 51) - 0.5f, Hashed(i, 52) - 0.5f) * 0.06f);
        node.meshes.push_back(SolidMesh(chunk, size * 0.16f, 160, paint.function(), 0));
        m.nodes.push_back(std::move(node));

        // Out and up at a few metres a second, then down under gravity, tumbling; gone by the end.
        const float angle = (static_cast<float>(i) + Hashed(i, 60)) / kChunks * 6.2831853f;
        const float out = 1.2f + 1.6f * Hashed(i, 61);
        const Vector3 velocity(std::cos(angle) * out, 1.0f + 2.2f * Hashed(i, 62), std::sin(angle) * out);
        const Vector3 spin = Vector3(Hashed(i, 63) - 0.5f, Hashed(i, 64) - 0.5f, Hashed(i, 65) - 0.5f) * 1400.0f;
        Track track{name, {}};
        for (int k = 0; k <= 20; ++k) {
            const float t = static_cast<float>(k) / 20.0f;
            const float shrink = t < 0.55f ? 1.0f : std::max(0.0f, 1.0f - (t - 0.55f) / 0.4f);
            track.keys.emplace_back(t, velocity * t + Vector3(0, -4.9f * t * t, 0), spin * t, shrink);
        }
        burst.tracks.push_back(std::move(track));
    }
    m.clips.push_back(std::move(burst));
    ControllerSpec controller;
    controller.defaultState = "Burst";
    controller.states = {{"Burst", false, {}}};
    out.controller = controller;
    return out;
}

PropModel EnemyProjectile() {
    PropModel out = StartProp("EnemyProjectile", {{"Bile", 1, 1, 1, 0.0f, 0.25f}}, false);
    ModelSpec& m = out.model;
    // A fist-sized glob of bile and rot, about 0.16 m across, its centre at the origin (where the body's collider goes).
    const Shape glob = Displace(SmoothUnion({Sphere({}, 0.07f), Sphere({0.03f, 0.02f, -0.02f}, 0.05f), Sphere({-0.03f, -0.02f, 0.03f}, 0.045f)}, 0.03f),
                                0.01f, 0.03f, 401);
    Painter paint({{0.55f, 0.62f, 0.18f}, {0.22f, 0.28f, 0.06f}, {0.5f, 0.12f, 0.08f}, 0.03f, 0.3f, 402});
    NodeSpec node("Glob", "EnemyProjectile");
    node.meshes.push_back(SolidMesh(glob, 0.005f, 600, paint.function(), 0));
    m.nodes.push_back(std::move(node));
    return out;
}

}  // namespace modelgen
