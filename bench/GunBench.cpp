// One full-automatic bullet end to end, as the gun fires it: the spread, the ray from the camera onto a
// 20,000-triangle wall, the fall-off, the penetration checks, the mark projected by the bullet-mark manager
// and the impact effect from the simple pool. The camera is moved to a new random spot before each shot, so
// marks land all over the wall and the manager keeps its usual number of them; the world steps every 50 shots.
// The gun's own share (rays, fall-off, delivery) is measured alone beside it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <utility>

#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/particles/Particles.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"
#include "game/core/decal/MeshTriangleTree.h"
#include "game/core/input/InputBindings.h"
#include "game/core/input/InputManager.h"
#include "game/core/managers/BulletDecalsManager.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/core/surface/SurfaceIdentifier.h"
#include "game/core/weapons/Gun.h"
#include "game/pooling/PoolManager.h"
#include "support/WavySheet.h"
#include "FrameNowAndThen.h"

namespace {

using namespace engine;
using Tarrow::Core::Weapons::Gun;
using Tarrow::Core::Weapons::GunData;

constexpr float kWallSize = testing_support::kBenchWallSize;
constexpr int kPlaces = 1024;

struct Range {
    World world;
    std::shared_ptr<Mesh> mesh = testing_support::BenchWall();
    std::shared_ptr<Material> material = std::make_shared<Material>("Concrete Bullet Hole", "Decal");
    std::shared_ptr<Tarrow::Core::Surface::SurfaceType> concrete = std::make_shared<Tarrow::Core::Surface::SurfaceType>();
    std::shared_ptr<GunData> data = std::make_shared<GunData>();
    std::shared_ptr<Tarrow::Core::Input::InputBindings> bindings = std::make_shared<Tarrow::Core::Input::InputBindings>();
    Gun* gun = nullptr;
    Transform* camera = nullptr;
    std::vector<Vector3> places;

    Range(bool manager, bool marks) {
        for (auto [button, key] : {std::pair{"Fire", "mouse 0"}, {"Aim", "mouse 1"}, {"Reload", "r"}, {"Melee", "v"},
                                   {"Fire Mode", "b"}})
            bindings->AddButton(button, key);
        world.AddAsset(bindings);
        if (manager) world.CreateGameObject("Managers")->AddComponent<Tarrow::Core::Managers::BulletDecalsManager>();
        world.CreateGameObject("Pools")->AddComponent<PoolManager>();
        GameObject* impact = world.CreateGameObject("ConcreteImpact");
        impact->AddComponent<ParticleSystem>()->loop = false;
        impact->SetActive(false);
        concrete->m_BulletImpactMaterial = {material.get()};
        concrete->m_BulletImpactParticle = {impact};

        GameObject* wall = world.CreateGameObject("Wall");
        wall->AddComponent<MeshFilter>()->sharedMesh = mesh.get();
        wall->AddComponent<MeshCollider>()->sharedMesh = mesh.get();
        auto* surface = wall->AddComponent<Tarrow::Core::Surface::SurfaceIdentifier>();
        // Penetrable, so every bullet also looks for what lies behind the wall.
        surface->m_SurfaceList = {{concrete.get(), marks, true, 1}};
        MeshTriangleTree::Of(*mesh);  // built once per mesh, before the shots

        data->m_DamageMode = GunData::DamageMode::DecreaseByDistance;
        data->m_Range = 50;
        world.AddAsset(data);
        GameObject* root = world.CreateGameObject("Player");
        root->SetActive(false);
        auto* controller = root->AddComponent<Tarrow::Core::Player::FirstPersonCharacterController>();
        controller->SetEnabled(false);
        GameObject* cameraObject = world.CreateGameObject("Camera");
        cameraObject->transform().SetParent(&root->transform(), false);
        camera = &cameraObject->transform();
        GameObject* gunObject = world.CreateGameObject("Gun");
        gunObject->transform().SetParent(camera, false);
        gun = gunObject->AddComponent<Gun>();
        gun->m_GunData = data.get();
        gun->m_CameraTransformReference = camera;
        gun->m_FPController = controller;
        root->SetActive(true);
        world.Step(1.0f / 60.0f);

        std::mt19937 random(5);
        std::uniform_real_distribution<float> across(-0.4f * kWallSize, 0.4f * kWallSize);
        for (int i = 0; i < kPlaces; ++i) places.push_back({across(random), across(random), 5.0f});
        camera->SetRotation(Quaternion::LookRotation(Vector3::back()));  // facing the wall's front
    }
};

void FireBullets(benchmark::State& state, bool manager, bool marks) {
    Range range(manager, marks);
    std::size_t next = 0, shots = 0;
    range.gun->m_Accuracy = range.data->m_BaseAccuracy;  // full-auto fire: the base accuracy
    for (auto _ : state) {
        range.camera->SetPosition(range.places[next]);
        next = (next + 1) % range.places.size();
        range.gun->m_NextShootDirection = range.gun->GetBulletSpread();
        range.gun->Shot();
        bench_support::FrameEveryFiftyShots(state, range.world, shots);
    }
    auto* decals = Tarrow::Core::Managers::BulletDecalsManager::Instance();
    state.counters["marks kept"] = static_cast<double>(decals ? decals->m_DecalList.size() : 0);
}

// The whole bullet, marks and impacts included.
void BM_GunFullAutoBulletEndToEnd20k(benchmark::State& state) { FireBullets(state, true, true); }
// The same with marks not allowed on the wall: the impact effect and sound only.
void BM_GunBulletImpactOnly20k(benchmark::State& state) { FireBullets(state, true, false); }
// The gun's own share: spread, the three rays, fall-off and delivery, without a bullet-mark manager.
void BM_GunBulletRaysOnly20k(benchmark::State& state) { FireBullets(state, false, false); }

}  // namespace

BENCHMARK(BM_GunFullAutoBulletEndToEnd20k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GunBulletImpactOnly20k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GunBulletRaysOnly20k)->Unit(benchmark::kMicrosecond);
