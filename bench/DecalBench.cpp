// Projecting one bullet mark onto a 20,000-triangle mesh, as the bullet-mark manager does on every hit: a wavy
// wall of 100 × 100 quads, marks of 0.25 across at random places. The projection through the mesh's triangle
// tree is measured beside the full scan of every triangle, and the tree's one-time build beside both.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/render/Material.h"
#include "game/core/decal/Decal.h"
#include "game/core/decal/MeshTriangleTree.h"
#include "support/WavySheet.h"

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

void ProjectOneMark(benchmark::State& state, bool useTree) {
    Range range(useTree);
    std::size_t next = 0;
    std::size_t vertices = 0;
    // The mark faces the wall (the wall's normals point to +z).
    const Quaternion facing = Quaternion::LookRotation(Vector3::back());
    for (auto _ : state) {
        range.mark->transform().SetPositionAndRotation(range.places[next], facing);
        next = (next + 1) % range.places.size();
        range.mark->Calculate(range.presets, range.wall);
        vertices += range.mark->GetComponent<MeshFilter>()->sharedMesh->vertices.size();
    }
    state.counters["mark vertices"] = benchmark::Counter(static_cast<double>(vertices) / state.iterations());
}

void BM_DecalProjectOneMarkTree20k(benchmark::State& state) { ProjectOneMark(state, true); }
void BM_DecalProjectOneMarkFullScan20k(benchmark::State& state) { ProjectOneMark(state, false); }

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
BENCHMARK(BM_DecalTriangleTreeBuild20k)->Unit(benchmark::kMillisecond);
