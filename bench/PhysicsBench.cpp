// Physics figures: ray casts against a 20,000-triangle level mesh through our query path versus
// Bullet's own rayTest on the same world, and 500 boxes falling onto a floor for 600 steps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

constexpr int kRays = 100000;

// A rolling 100 × 100 grid: 20,000 triangles over 100 × 100 units.
std::shared_ptr<Mesh> LevelMesh() {
    auto mesh = std::make_shared<Mesh>("level");
    const int cells = 100;
    // Vertices go row by row with x running fastest, so (x, z) is at index z * 101 + x; the
    // triangle indices below rely on this order. Heights stay between -2 and 2.
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            mesh->vertices.push_back({static_cast<float>(x), 2.0f * std::sin(x * 0.3f) * std::cos(z * 0.2f),
                                      static_cast<float>(z)});
    std::vector<int> triangles;
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // a is the cell's near corner, b the next along x, c the next along z and d the one
            // opposite a. The first cell has a = 0, b = 1, c = 101, d = 102 and gives triangles
            // (0, 101, 102) and (0, 102, 1).
            int a = z * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
            // Wound to face up.
            triangles.insert(triangles.end(), {a, c, d, a, d, b});
        }
    mesh->SetTriangles(std::move(triangles));
    return mesh;
}

struct Ray {
    Vector3 origin, direction;
};

std::vector<Ray> Rays() {
    // The fixed seed gives each run of the same build the same rays, so figures and hit counts can
    // be compared.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(0.0f, 100.0f), tilt(-0.5f, 0.5f);
    std::vector<Ray> rays(kRays);
    for (Ray& r : rays) {
        r.origin = {across(random), 15.0f, across(random)};
        // Each ray starts at least 13 units above the surface and leans at most 0.5 sideways per
        // unit down, on each axis. Down to the lowest point, 17 units below, it drifts up to 8.5
        // units per axis over a path of about 21, well within the 100 cast. Rays near the border
        // can pass outside the mesh and miss.
        r.direction = Vector3(tilt(random), -1.0f, tilt(random)).normalized();
    }
    return rays;
}

// One world holding the level; shared by the ray benchmarks so they cast into the same scene.
struct Level {
    World world;
    std::shared_ptr<Mesh> mesh = LevelMesh();
    std::vector<Ray> rays = Rays();
    Level() {
        // The collider is given only a raw pointer, so the world is handed a share of the mesh to
        // keep it alive alongside.
        world.AddAsset(mesh);
        GameObject* level = world.CreateGameObject("level");
        level->AddComponent<MeshCollider>()->sharedMesh = mesh.get();
        // Brings the new collider into the physics scene now: the benchmarks that query the scene
        // directly go past the component layer, and set-up should not fall on a timed ray.
        Physics::SyncTransforms();
    }
};

Level& TheLevel() {
    static Level level;
    return level;
}

void BM_Raycast_Ours(benchmark::State& state) {
    Level& level = TheLevel();
    int hits = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter shows the hits of one pass whatever the iteration
        // count.
        hits = 0;
        RaycastHit hit;
        for (const Ray& r : level.rays) hits += Physics::Raycast(r.origin, r.direction, hit, 100.0f);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    // The library multiplies the value by the iterations and divides by the time: passes of 20 ms
    // would show as 5 million rays a second.
    state.counters["rays/s"] = benchmark::Counter(static_cast<double>(kRays), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Raycast_Ours)->Unit(benchmark::kMillisecond);

// The physics scene's query without the component layer (no hit record of components).
void BM_Raycast_Scene(benchmark::State& state) {
    Level& level = TheLevel();
    // Must follow TheLevel(), which creates the world on first use.
    const auto& scene = PhysicsWorld::Current().scene();
    physics::QueryFilter filter;
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        physics::QueryHit hit;
        for (const Ray& r : level.rays) hits += scene.Raycast(r.origin, r.direction, 100.0f, filter, hit);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_Raycast_Scene)->Unit(benchmark::kMillisecond);

void BM_Raycast_BulletRayTest(benchmark::State& state) {
    Level& level = TheLevel();
    const auto& scene = PhysicsWorld::Current().scene();
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        Vector3 point;
        // This query takes two end points, not a direction and a length. The direction has length
        // 1, so the segment is the one the other benchmarks cast and the hit counts can be
        // compared.
        for (const Ray& r : level.rays) hits += scene.RawBulletRaycast(r.origin, r.origin + r.direction * 100.0f, point);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_Raycast_BulletRayTest)->Unit(benchmark::kMillisecond);

// Both paths in one loop over batches of 1,000 rays, so a change in machine load hits both alike.
void BM_Raycast_OursVersusBullet(benchmark::State& state) {
    Level& level = TheLevel();
    const auto& scene = PhysicsWorld::Current().scene();
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, bullet{};
    // Adds up over all passes; it only keeps the results in use and is not reported.
    int hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        Vector3 point;
        // The 100,000 rays make 100 batches, so each path goes first in 50 of them.
        for (size_t first = 0; first < level.rays.size(); first += 1000) {
            const size_t last = std::min(first + 1000, level.rays.size());
            auto runOurs = [&] {
                // The clock is read twice per batch, not per ray, so reading it hardly weighs on
                // the sums.
                auto start = Clock::now();
                for (size_t i = first; i < last; ++i) {
                    const Ray& r = level.rays[i];
                    hits += Physics::Raycast(r.origin, r.direction, hit, 100.0f);
                }
                ours += Clock::now() - start;
            };
            auto runBullet = [&] {
                auto start = Clock::now();
                for (size_t i = first; i < last; ++i) {
                    const Ray& r = level.rays[i];
                    hits += scene.RawBulletRaycast(r.origin, r.origin + r.direction * 100.0f, point);
                }
                bullet += Clock::now() - start;
            };
            // Whoever goes second finds the batch's part of the mesh in the cache: take turns.
            if ((first / 1000) % 2 == 0) {
                runOurs();
                runBullet();
            } else {
                runBullet();
                runOurs();
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    // The sums cover every iteration, so dividing gives milliseconds per pass of all rays. The
    // ratio needs no such division; below 1 means our path was faster.
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = std::chrono::duration<double, std::milli>(ours).count() / n;
    state.counters["bullet_ms"] = std::chrono::duration<double, std::milli>(bullet).count() / n;
    state.counters["ratio"] = std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(bullet).count();
}
BENCHMARK(BM_Raycast_OursVersusBullet)->Unit(benchmark::kMillisecond);

// As BM_Raycast_Ours, with 1,000 more colliders (out of the rays' way) that each query checks for moves.
void BM_Raycast_Ours_1000MoreColliders(benchmark::State& state) {
    Level& level = TheLevel();
    // The library may call this function several times while it settles the iteration count, and
    // the level is shared; without the flag each call would add another 1,000 crates. They stay in
    // the level afterwards, so this benchmark has to come after the other ray casts.
    static bool crowded = false;
    if (!crowded) {
        crowded = true;
        for (int i = 0; i < 1000; ++i) {
            GameObject* box = level.world.CreateGameObject("crate");
            // Ten rows of 100, from x = 1000 on; a ray of 100 units that starts at x = 100 or less
            // cannot get there.
            box->transform().SetPosition({1000.0f + static_cast<float>(i % 100), 0, static_cast<float>(i / 100)});
            box->AddComponent<BoxCollider>();
        }
        Physics::SyncTransforms();
    }
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        RaycastHit hit;
        for (const Ray& r : level.rays) hits += Physics::Raycast(r.origin, r.direction, hit, 100.0f);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_Raycast_Ours_1000MoreColliders)->Unit(benchmark::kMillisecond);

void BM_FallingBoxes(benchmark::State& state) {
    int sleeping = 0;
    for (auto _ : state) {
        // Building the world and, at the end of the inner block, destroying it both happen with
        // the clock stopped; only the steps are timed.
        state.PauseTiming();
        {
            World world;
            GameObject* floor = world.CreateGameObject("floor");
            floor->transform().SetPosition({0, -0.5f, 0});
            floor->AddComponent<BoxCollider>()->size = {100, 1, 100};
            std::vector<Rigidbody*> bodies;
            for (int i = 0; i < 500; ++i) {
                GameObject* box = world.CreateGameObject("box");
                // Five layers of 10 × 10 boxes, 1.5 apart, over a floor whose top is at y = 0. Box
                // 237 is column 7, row 3, layer 2, and so starts at (3.5, 5, -2.5).
                box->transform().SetPosition(
                    {static_cast<float>(i % 10) * 1.5f - 7.0f, 2.0f + static_cast<float>(i / 100) * 1.5f,
                     static_cast<float>((i / 10) % 10) * 1.5f - 7.0f});
                box->AddComponent<BoxCollider>();
                bodies.push_back(box->AddComponent<Rigidbody>());
            }
            PhysicsWorld& physics = world.GetSubsystem<PhysicsWorld>();
            state.ResumeTiming();
            // Steps the physics subsystem directly, not the whole world, so nothing else is in the
            // figure: 600 steps of 0.02 make 12 simulated seconds.
            for (int step = 0; step < 600; ++step) physics.FixedStep(0.02f);
            state.PauseTiming();
            sleeping = 0;
            // Has to be read before the block ends, since the bodies belong to the world. The
            // counter shows the last iteration's number of boxes at rest, out of 500.
            for (Rigidbody* rb : bodies) sleeping += rb->IsSleeping();
        }
        state.ResumeTiming();
    }
    state.counters["sleeping"] = sleeping;
}
BENCHMARK(BM_FallingBoxes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

namespace {
// The horde's physics before its first ray each frame: 2,000 kinematic capsules, every one moved by its agent,
// brought up to date in the physics world by the first query (a ray of a few centimetres in an empty corner,
// so the figure is the bringing up to date).
void BM_FirstQueryAfterTwoThousandKinematicBodiesMoved(benchmark::State& state) {
    World world;
    GameObject* ground = world.CreateGameObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {100, 1, 100};
    std::vector<Transform*> agents;
    std::mt19937 random(42);
    std::uniform_real_distribution<float> spread(-45.0f, 45.0f);
    for (int i = 0; i < 2000; ++i) {
        GameObject* agent = world.CreateGameObject("Agent");
        agent->transform().SetPosition({spread(random), 0, spread(random)});
        auto* capsule = agent->AddComponent<CapsuleCollider>();
        capsule->radius = 0.4f;
        capsule->height = 1.8f;
        capsule->center = {0, 0.9f, 0};
        agent->AddComponent<Rigidbody>()->isKinematic = true;
        agents.push_back(&agent->transform());
    }
    world.Step(1.0f / 60);
    float step = 0;
    RaycastHit hit;
    for (auto _ : state) {
        state.PauseTiming();
        step += 0.1f;  // each agent a tenth of a metre a frame (6 m/s at 60 Hz) along its own heading
        for (std::size_t i = 0; i < agents.size(); ++i) {
            const float heading = static_cast<float>(i) + step * 0.01f;
            agents[i]->SetPosition(agents[i]->position() + Vector3{std::cos(heading), 0, std::sin(heading)} * 0.1f);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(Physics::Raycast({60, 50, 60}, {0, 1, 0}, hit, 0.05f));
    }
    state.counters["bodies"] = 2000;
}
}  // namespace
BENCHMARK(BM_FirstQueryAfterTwoThousandKinematicBodiesMoved)->Unit(benchmark::kMillisecond);
