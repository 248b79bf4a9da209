// One bullet mark left through the bullet-mark manager on a level's stair, as the test range builds it: a box
// collider whose look is a child cube stretched to 3 × 0.1 × 0.2, so the mark is projected through the child on
// an unevenly scaled mesh. The manager keeps its usual 250 marks, so every shot past the first 250 also removes
// the oldest; the world steps once every 50 shots to let the removed marks go.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/PrimitiveMeshes.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "game/core/managers/BulletDecalsManager.h"
#include "game/core/surface/SurfaceIdentifier.h"
#include "game/core/surface/SurfaceType.h"
#include "FrameNowAndThen.h"

namespace {

using namespace engine;
using Tarrow::Core::Managers::BulletDecalsManager;

constexpr int kPlaces = 512;

void BM_BulletMarkOnAStairThroughTheManager(benchmark::State& state) {
    World world;
    std::shared_ptr<Mesh> cube(CreatePrimitiveMesh(PrimitiveType::Cube));
    Material material("Mark", "Decal");
    auto wood = std::make_shared<Tarrow::Core::Surface::SurfaceType>();
    wood->m_DecalSize = {0.75f, 1.5f};
    wood->m_BulletImpactMaterial = {&material};

    auto* manager = world.CreateGameObject("Managers")->AddComponent<BulletDecalsManager>();
    GameObject* stair = world.CreateGameObject("Stair 5");
    stair->transform().SetPosition({0, 0.25f, 3.9f});
    auto* collider = stair->AddComponent<BoxCollider>();
    collider->size = {3, 0.5f, 0.2f};
    auto* surface = stair->AddComponent<Tarrow::Core::Surface::SurfaceIdentifier>();
    surface->m_SurfaceList = {{wood.get(), true, false, 1}};
    GameObject* look = world.CreateGameObject("Stair 5 Visual");
    look->transform().SetParent(&stair->transform());
    look->transform().SetLocalPosition({0, 0, 0});
    look->transform().SetLocalScale({3, 0.5f, 0.2f});
    look->AddComponent<MeshFilter>()->sharedMesh = cube.get();
    world.Step(1.0f / 60.0f);

    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(-1.4f, 1.4f), along(3.81f, 3.99f);
    std::vector<RaycastHit> hits(kPlaces);
    for (RaycastHit& hit : hits) {
        hit.collider = collider;
        hit.point = {across(random), 0.5f, along(random)};
        hit.normal = Vector3::up();
    }
    std::size_t next = 0, shots = 0;
    for (auto _ : state) {
        manager->CreateBulletDecal(surface, hits[next]);
        next = (next + 1) % hits.size();
        bench_support::FrameEveryFiftyShots(state, world, shots);
    }
    state.counters["marks kept"] = static_cast<double>(manager->m_DecalList.size());
}

}  // namespace

BENCHMARK(BM_BulletMarkOnAStairThroughTheManager)->Unit(benchmark::kMicrosecond);
