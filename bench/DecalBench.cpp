// Projecting one bullet mark onto a 20,000-triangle mesh, as the bullet-mark manager does on every hit: a wavy
// wall of 100 × 100 quads, marks of 0.25 across at random places. The projection through the mesh's triangle
// tree is measured beside the full scan of every triangle, and the tree's one-time build beside both; the same
// mark left through the bullet-mark manager (a new mark object, its place among the kept marks, the oldest
// removed) beside the projection alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "game/core/decal/Decal.h"
#include "game/core/decal/MeshTriangleTree.h"
#include "game/core/managers/BulletDecalsManager.h"
#include "game/core/surface/SurfaceIdentifier.h"
#include "game/core/surface/SurfaceType.h"
#include "support/WavySheet.h"
#include "FrameNowAndThen.h"

namespace {

using namespace engine;

constexpr float kWallSize = testing_support::kBenchWallSize;
constexpr int kPlaces = 1024;

struct Range {
    World world;
    std::shared_ptr<Mesh> mesh = testing_support::BenchWall();
    Material material{"Mark", "Decal"};
    GameObject* wall = nullptr;
    Decal* mark = nullptr;
    DecalPresets presets;
    std::vector<Vector3> places;

    explicit Range(bool useTree) {
        wall = world.CreateGameObject("Wall");
        wall->AddComponent<MeshFilter>()->sharedMesh = mesh.get();
        GameObject* markObject = world.CreateGameObject("BulletMark_Decal");
        markObject->transform().SetLocalScale({0.25f, 0.25f, 0.25f});
        mark = markObject->AddComponent<Decal>();
        mark->m_UseTriangleTree = useTree;
        presets.maxAngle = 60;
        presets.pushDistance = 0.01f;
        presets.material = &material;
        std::mt19937 random(5);
        std::uniform_real_distribution<float> across(-0.45f * kWallSize, 0.45f * kWallSize);
        for (int i = 0; i < kPlaces; ++i) {
            const float u = across(random), v = across(random);
            places.push_back({u, v, 0.05f * std::sin(3.0f * u) * std::cos(2.0f * v)});
        }
        if (useTree) MeshTriangleTree::Of(*mesh);  // built once per mesh version, before the shots
    }
};

// `spun`: each mark turned about its axis by a random angle, as the bullet-mark manager turns its marks.
void ProjectOneMark(benchmark::State& state, bool useTree, bool spun = false) {
    Range range(useTree);
    std::size_t next = 0;
    std::size_t vertices = 0;
    // The mark faces the wall (the wall's normals point to +z).
    const Quaternion facing = Quaternion::LookRotation(Vector3::back());
    std::vector<Quaternion> turns(range.places.size(), facing);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> angle(0.0f, 360.0f);
    if (spun)
        for (Quaternion& turn : turns) turn = facing * Quaternion::AngleAxis(angle(random), Vector3::forward());
    for (auto _ : state) {
        range.mark->transform().SetPositionAndRotation(range.places[next], turns[next]);
        next = (next + 1) % range.places.size();
        range.mark->Calculate(range.presets, range.wall);
        vertices += range.mark->GetComponent<MeshFilter>()->sharedMesh->vertices.size();
    }
    state.counters["mark vertices"] = benchmark::Counter(static_cast<double>(vertices) / state.iterations());
}

void BM_DecalProjectOneMarkTree20k(benchmark::State& state) { ProjectOneMark(state, true); }
void BM_DecalProjectOneMarkFullScan20k(benchmark::State& state) { ProjectOneMark(state, false); }
// The floor of the manager's mark below: the projection alone, of marks turned as the manager turns them.
void BM_DecalProjectOneSpunMarkTree20k(benchmark::State& state) { ProjectOneMark(state, true, true); }

// The manager keeps its usual 250 marks, so every shot past the first 250 also removes the oldest; the world
// steps once every 50 shots, as a game's frames would, to let the removed marks go.
void BM_DecalMarkThroughTheManager20k(benchmark::State& state) {
    Range range(true);
    Object::DestroyImmediate(&range.mark->gameObject());
    auto* manager = range.world.CreateGameObject("Managers")->AddComponent<Tarrow::Core::Managers::BulletDecalsManager>();
    Tarrow::Core::Surface::SurfaceType concrete;
    concrete.m_DecalSize = {1.25f, 1.25f};  // marks of 0.25 across, as above
    concrete.m_BulletImpactMaterial = {&range.material};
    auto* surface = range.wall->AddComponent<Tarrow::Core::Surface::SurfaceIdentifier>();
    surface->m_SurfaceList = {{&concrete, true, false, 1}};
    // A hit needs a collider for its mark; the wall's look is the wall itself.
    auto* collider = range.wall->AddComponent<MeshCollider>();
    collider->sharedMesh = range.mesh.get();
    range.world.Step(1.0f / 60.0f);
    std::vector<RaycastHit> hits(range.places.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
        hits[i].collider = collider;
        hits[i].point = range.places[i];
        hits[i].normal = Vector3::forward();
    }
    std::size_t next = 0, shots = 0;
    for (auto _ : state) {
        manager->CreateBulletDecal(surface, hits[next]);
        next = (next + 1) % hits.size();
        bench_support::FrameEveryFiftyShots(state, range.world, shots);
    }
    state.counters["marks kept"] = static_cast<double>(manager->m_DecalList.size());
}

void BM_DecalTriangleTreeBuild20k(benchmark::State& state) {
    std::shared_ptr<Mesh> mesh = testing_support::BenchWall();
    for (auto _ : state) {
        MeshTriangleTree tree(*mesh);
        benchmark::DoNotOptimize(tree.nodeCount());
    }
}

}  // namespace

BENCHMARK(BM_DecalProjectOneMarkTree20k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecalProjectOneMarkFullScan20k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecalProjectOneSpunMarkTree20k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecalMarkThroughTheManager20k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecalTriangleTreeBuild20k)->Unit(benchmark::kMillisecond);
