// Surface lookups as a gun's bullets make them: GetSurfaceType for random triangles of a 20,000-triangle
// mesh with four materials. The per-hit submesh scan is measured beside it for comparison.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshFilter.h"
#include "game/core/surface/SurfaceIdentifier.h"
#include "game/core/surface/TriangleSubmeshTable.h"

namespace {

using namespace engine;
using namespace Tarrow::Core::Surface;

constexpr int kTriangles = 20000;
constexpr int kSubmeshes = 4;
constexpr int kLookups = 100000;

// Holds all that one benchmark needs. The components get raw pointers to the mesh and surface
// types, so the shared pointers here must live as long as lookups are made. The identifier belongs
// to the object created in the world.
struct Scene {
    World world;
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>("Bench mesh");
    std::vector<std::shared_ptr<SurfaceType>> types;
    SurfaceIdentifier* identifier = nullptr;
    std::vector<int> hits;

    Scene() {
        // A strip of quads: every triangle distinct, spread over the submeshes in blocks.
        int columns = kTriangles / 2 + 1;
        // 20,000 triangles make 10,000 quads, which need 10,001 columns of two vertices. The last
        // quad thus ends at vertex 20,001, the last one pushed.
        for (int i = 0; i < columns; ++i) {
            mesh->vertices.push_back({static_cast<float>(i), 0, 0});
            mesh->vertices.push_back({static_cast<float>(i), 1, 0});
        }
        mesh->SetSubMeshCount(kSubmeshes);
        std::vector<std::vector<int>> lists(kSubmeshes);
        for (int t = 0; t < kTriangles; ++t) {
            // Triangle 5 lies in quad 2, with corners 4, 5, 6 and 7; being odd, it takes 5, 7, 6.
            int q = t / 2, a = 2 * q, b = a + 1, c = a + 2, d = a + 3;
            // Integer division gives blocks of 5,000: triangle 4,999 lands in list 0 and triangle
            // 5,000 in list 1.
            auto& list = lists[t * kSubmeshes / kTriangles];
            if (t % 2 == 0) list.insert(list.end(), {a, b, c});
            else list.insert(list.end(), {b, d, c});
        }
        for (int s = 0; s < kSubmeshes; ++s) mesh->SetTriangles(lists[s], s);
        GameObject* object = world.CreateGameObject("Target");
        object->AddComponent<MeshFilter>()->sharedMesh = mesh.get();
        identifier = object->AddComponent<SurfaceIdentifier>();
        identifier->m_SurfaceList.resize(kSubmeshes);
        for (int s = 0; s < kSubmeshes; ++s) {
            types.push_back(std::make_shared<SurfaceType>());
            identifier->m_SurfaceList[s].m_SurfaceType = types.back().get();
        }
        // The fixed seed gives every scene the same hits, so runs can be compared.
        std::mt19937 random(42);
        std::uniform_int_distribution<int> triangle(0, kTriangles - 1);
        for (int i = 0; i < kLookups; ++i) hits.push_back(triangle(random));
    }
};

void BM_GetSurfaceType100k(benchmark::State& state) {
    Scene scene;
    // Called before the loop so that building the table isn't timed.
    scene.identifier->GetSurfaceType({}, 0);  // the table is made on the first lookup
    for (auto _ : state) {
        for (int t : scene.hits) benchmark::DoNotOptimize(scene.identifier->GetSurfaceType({}, t));
    }
    // Rate and invert together turn the lookup total into seconds per lookup: 1,000,000 lookups in
    // 0.01 s give 1e-8, or 10 ns.
    state.counters["ns_per_lookup"] =
        benchmark::Counter(static_cast<double>(kLookups) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GetSurfaceType100k)->Unit(benchmark::kMillisecond);

// One iteration is a single lookup here, not 100,000, so its time compares with the per-lookup
// counter above. The lists are fetched before timing starts.
void BM_SubmeshScanPerHit(benchmark::State& state) {
    Scene scene;
    std::vector<std::vector<int>> lists;
    for (int s = 0; s < kSubmeshes; ++s) lists.push_back(scene.mesh->GetTriangles(s));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TriangleSubmeshTable::Scan(scene.mesh->triangles(), lists, scene.hits[i]));
        i = (i + 1) % scene.hits.size();
    }
}
BENCHMARK(BM_SubmeshScanPerHit)->Unit(benchmark::kMicrosecond);

// Each iteration builds and destroys a whole table, the cost that the first lookup pays once.
void BM_BuildTable(benchmark::State& state) {
    Scene scene;
    std::vector<std::vector<int>> lists;
    for (int s = 0; s < kSubmeshes; ++s) lists.push_back(scene.mesh->GetTriangles(s));
    for (auto _ : state) benchmark::DoNotOptimize(TriangleSubmeshTable(scene.mesh->triangles(), lists));
}
BENCHMARK(BM_BuildTable)->Unit(benchmark::kMillisecond);

}  // namespace
