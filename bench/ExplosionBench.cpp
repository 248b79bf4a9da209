// One grenade blast in a crowded spot: N dynamic crates that take explosion damage and deafness, scattered
// within the 15-unit radius around a few static walls, hit by Explosion::CalculateExplosionDamage (overlap,
// five sight lines per crate at most, damage and impulse). Their speed is reset between blasts.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/weapons/Explosion.h"
#include "game/interfaces/Interfaces.h"

namespace {

using namespace engine;

class Crate : public Behaviour, public Tarrow::Interfaces::IExplosionDamageable, public Tarrow::Interfaces::IStunnable {
public:
    float taken = 0;
    int stunned = 0;
    void ExplosionDamage(float damage, Vector3, Vector3) override { taken += damage; }
    void DeafnessEffect(float) override { ++stunned; }
};

void BM_GrenadeBlast(benchmark::State& state) {
    World world;
    const int count = static_cast<int>(state.range(0));
    std::mt19937 random(11);
    std::uniform_real_distribution<float> spread(-10.0f, 10.0f);
    for (int i = 0; i < 4; ++i) {  // walls a few units out, one per side
        GameObject* wall = world.CreateGameObject("Wall");
        wall->isStatic = true;
        const float angle = 1.5708f * static_cast<float>(i);
        wall->transform().SetPosition({4 * std::cos(angle), 1, 4 * std::sin(angle)});
        wall->transform().SetRotation(Quaternion::Euler(0, -57.2958f * angle, 0));
        wall->AddComponent<BoxCollider>()->size = {0.4f, 2, 4};
    }
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < count; ++i) {
        GameObject* crate = world.CreateGameObject("Crate");
        Vector3 at{spread(random), 0.5f, spread(random)};
        crate->transform().SetPosition(at);
        crate->AddComponent<BoxCollider>()->size = {0.8f, 0.8f, 0.8f};
        auto* body = crate->AddComponent<Rigidbody>();
        body->useGravity = false;
        crate->AddComponent<Crate>();
        bodies.push_back(body);
    }
    world.Step(0.02f);
    for (auto _ : state) {
        Tarrow::Core::Weapons::Explosion::CalculateExplosionDamage(15, 35, 120, {0, 0.3f, 0}, false);
        state.PauseTiming();
        for (Rigidbody* body : bodies) body->SetVelocity(Vector3::zero());
        state.ResumeTiming();
    }
    state.counters["crates"] = static_cast<double>(count);
}
BENCHMARK(BM_GrenadeBlast)->Arg(16)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
