// The horde: N agents chasing a player who circles the level, each re-planning every half second, with a
// capsule on a kinematic body that follows it through the physics world, while 100 rays a frame are cast from
// the player against the level and the agents (the horde scenario shared with other engines' figures). Reports
// the mean and 95th percentile milliseconds per frame over 600 frames after 60 of warm-up, the shares of
// navigation, physics and rays (all as the thread's processor time), the wall time per frame as the peers
// time it, the re-plans that found the previous one still waiting, the bake's time and the peak memory.
//
// "Tiered" is the engine as the game uses it, the player being the crowd's focus; "Direct" is the same crowd
// without a focus: every agent avoids the others at full quality every step; "Naive" is Direct with Detour's
// sample neighbour range (12 radii), the libraries used as they come. "Enemies" is Tiered with the game's own crowd
// enemy in place of the bare agents: copies of templates/enemies/CrowdRunner.json (EnemyShader, its baked
// animation, navigation agent, body, head and claw colliders) taken from the object pool, a thirtieth of them a
// frame over the first 30 frames, each then sensing the player with two sphere queries and re-planning toward him
// every half second by itself (so staggered as the scenario asks), and striking him within its attack range.
// Measure a release build on one core:
//     taskset -c 2 build-release/bench/tarrow_bench --benchmark_filter=Horde
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/data/Data.h"
#include "engine/nav/Nav.h"
#include "engine/nav/NavigationWorld.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/ClassWide.h"
#include "game/enemies/EnemyShader.h"
#include "game/pooling/ObjectPoolManager.h"

using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 60, kMeasuredFrames = 600;
constexpr int kObstacles = 40, kRays = 100, kReplanFrames = 30;
constexpr float kCircleRadius = 30.0f, kPlayerSpeed = 3.0f, kRayLength = 50.0f;

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}
// The thread's own processor time: what a frame costs on one core, whatever else the machine is running.
double CpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Time stamps around the physics and navigation stages of each step, from subsystems placed between them.
struct StageClock {
    double beforePhysics = 0, afterPhysics = 0, afterNavigation = 0;
    double physics = 0, navigation = 0;
};
StageClock* g_Clock = nullptr;

class BeforePhysicsProbe : public Subsystem {
public:
    static constexpr SubsystemOrder kFrameOrder = static_cast<SubsystemOrder>(350);
    void FixedStep(float) override { g_Clock->beforePhysics = CpuMilliseconds(); }
};
class AfterPhysicsProbe : public Subsystem {
public:
    static constexpr SubsystemOrder kFrameOrder = static_cast<SubsystemOrder>(450);
    void FixedStep(float) override {
        g_Clock->afterPhysics = CpuMilliseconds();
        g_Clock->physics += g_Clock->afterPhysics - g_Clock->beforePhysics;
    }
};
class AfterNavigationProbe : public Subsystem {
public:
    static constexpr SubsystemOrder kFrameOrder = static_cast<SubsystemOrder>(550);
    void FixedStep(float) override {
        g_Clock->afterNavigation = CpuMilliseconds();
        g_Clock->navigation += g_Clock->afterNavigation - g_Clock->afterPhysics;
    }
};

// Moves the player round the circle, re-plans a thirtieth of the horde each step, and casts the rays each frame.
class HordeDirector : public Behaviour {
public:
    std::vector<NavMeshAgent*> agents;
    bool agentsReplanThemselves = false;  // crowd enemies plan their own chase
    Transform* player = nullptr;
    std::mt19937 rayRandom{9};
    double raysMilliseconds = 0;
    int step = 0;
    int hits = 0;
    int replansMissed = 0;  // re-plans asked for while the agent's previous one, 30 steps before, still waited

    void FixedUpdate() override {
        const float angle = kPlayerSpeed / kCircleRadius * Time::fixedTime();
        player->SetPosition({kCircleRadius * std::cos(angle), 0, kCircleRadius * std::sin(angle)});
        for (size_t i = static_cast<size_t>(step % kReplanFrames); !agentsReplanThemselves && i < agents.size();
             i += kReplanFrames) {
            if (agents[i]->pathPending()) ++replansMissed;
            agents[i]->SetDestination(player->position());
        }
        ++step;
    }
    void Update() override {
        const double start = CpuMilliseconds();
        std::normal_distribution<float> axis;
        const Vector3 eye = player->position() + Vector3{0, 1.5f, 0};
        for (int i = 0; i < kRays; ++i) {
            Vector3 direction{axis(rayRandom), axis(rayRandom), axis(rayRandom)};
            RaycastHit hit;
            if (Physics::Raycast(eye, direction.normalized(), hit, kRayLength)) ++hits;
        }
        raysMilliseconds += CpuMilliseconds() - start;
    }
};

long PeakResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

enum class Crowd { Tiered, Direct, Naive, Enemies };

constexpr const char* kEnemyEntry = "CrowdRunner";
constexpr int kPlayerLayer = 8;  // "Body Parts": what the enemies sense

// The pool of crowd enemies, with the scenario's agent and capsule on the shipped template.
ObjectPoolManager* MakeEnemyPool(World& world, int count) {
    Tags::Define("ai");
    Tags::Define("Crawl");
    GameObject* enemy = Assets::LoadTemplate("templates/enemies/CrowdRunner.json");
    if (!enemy) return nullptr;
    auto* capsule = enemy->GetComponent<CapsuleCollider>();
    capsule->radius = 0.4f;
    capsule->height = 1.8f;
    auto* agent = enemy->GetComponent<NavMeshAgent>();
    agent->radius = 0.4f;
    agent->height = 1.8f;
    agent->acceleration = 20.0f;
    auto* pool = world.CreateGameObject("pool1")->AddComponent<ObjectPoolManager>();
    pool->m_poolLibrary.m_nodes.emplace_back(count, kEnemyEntry, enemy);
    return pool;
}

void Horde(benchmark::State& state, Crowd crowd) {
    const bool tiered = crowd == Crowd::Tiered || crowd == Crowd::Enemies;
    const bool enemies = crowd == Crowd::Enemies;
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ResetPeakResident();
        StageClock clock;
        g_Clock = &clock;
        World world;
        world.time().fixedDeltaTime = kFrame;
        world.GetSubsystem<BeforePhysicsProbe>();
        world.GetSubsystem<PhysicsWorld>();
        world.GetSubsystem<AfterPhysicsProbe>();
        NavigationWorld& navigation = world.GetSubsystem<NavigationWorld>();
        world.GetSubsystem<AfterNavigationProbe>();

        GameObject* ground = world.CreateGameObject("Ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {100, 1, 100};
        std::mt19937 obstacleRandom(7);
        std::uniform_real_distribution<float> obstacleSpread(-45.0f, 45.0f);
        std::vector<Vector3> obstacles;
        while (static_cast<int>(obstacles.size()) < kObstacles) {
            const Vector3 centre{obstacleSpread(obstacleRandom), 1, obstacleSpread(obstacleRandom)};
            if (std::hypot(centre.x, centre.z) < 6.0f) continue;
            obstacles.push_back(centre);
            GameObject* box = world.CreateGameObject("Obstacle");
            box->transform().SetPosition(centre);
            box->AddComponent<BoxCollider>()->size = {2, 2, 2};
        }
        NavMeshBuildSettings settings;
        settings.agentRadius = 0.4f;
        settings.agentHeight = 1.8f;
        const auto bakeStart = Clock::now();
        navigation.Bake(settings);
        const double bakeMilliseconds = Since(bakeStart);  // wall time: tiles bake on every core there is

        GameObject* playerObject = world.CreateGameObject("Player");
        ObjectPoolManager* pool = nullptr;
        if (enemies) {
            playerObject->SetTag("Player");
            playerObject->SetLayer(kPlayerLayer);
            auto* body = playerObject->AddComponent<CapsuleCollider>();  // below the rays' origin at 1.5 m
            body->radius = 0.3f;
            body->height = 1.0f;
            body->center = {0, 0.5f, 0};
            playerObject->AddComponent<Rigidbody>()->isKinematic = true;
            // Every enemy of the level chases, as the scenario's agents all do.
            Tarrow::Interfaces::EnemyShader::sightRange = 200.0f;
            pool = MakeEnemyPool(world, count);
            if (!pool) {
                state.SkipWithError("templates/enemies/CrowdRunner.json did not load");
                return;
            }
            world.Step(kFrame);  // the pool fills its entry before its first frame
        }
        auto* director = world.CreateGameObject("Director")->AddComponent<HordeDirector>();
        director->player = &playerObject->transform();
        director->player->SetPosition({kCircleRadius, 0, 0});
        if (tiered) {
            navigation.SetFocus(director->player);
            // Every agent re-plans each half second: the crowd serves at least the thirtieth asking each step.
            navigation.tiers.pathRequestsPerStep = std::max(navigation.tiers.pathRequestsPerStep, (count + kReplanFrames - 1) / kReplanFrames);
        }
        if (crowd == Crowd::Naive) navigation.neighbourRangeRadii = 12.0f;
        std::mt19937 agentRandom(42);
        std::uniform_real_distribution<float> agentSpread(-49.5f, 49.5f);
        const float clearance = 1.0f + settings.agentRadius;
        std::vector<Vector3> starts;
        while (static_cast<int>(starts.size() + director->agents.size()) < count) {
            const Vector3 start{agentSpread(agentRandom), 0, agentSpread(agentRandom)};
            if (std::any_of(obstacles.begin(), obstacles.end(), [&](Vector3 o) {
                    return std::abs(o.x - start.x) < clearance && std::abs(o.z - start.z) < clearance;
                }))
                continue;
            if (enemies) {
                starts.push_back(start);
                continue;
            }
            GameObject* object = world.CreateGameObject("Agent");
            object->transform().SetPosition(start);
            auto* capsule = object->AddComponent<CapsuleCollider>();
            capsule->radius = 0.4f;
            capsule->height = 1.8f;
            capsule->center = {0, 0.9f, 0};
            object->AddComponent<Rigidbody>()->isKinematic = true;
            auto* agent = object->AddComponent<NavMeshAgent>();
            agent->radius = 0.4f;
            agent->height = 1.8f;
            agent->speed = 6.0f;
            agent->acceleration = 20.0f;
            director->agents.push_back(agent);
        }

        director->agentsReplanThemselves = enemies;
        for (int frame = 0; frame < kWarmUpFrames; ++frame) {
            // Enemy i comes out of the pool at frame i mod 30, so it senses and re-plans at those frames after.
            for (size_t i = static_cast<size_t>(frame); frame < kReplanFrames && i < starts.size(); i += kReplanFrames) {
                GameObject* enemy = pool->Acquire(kEnemyEntry, starts[i], Quaternion::identity());
                director->agents.push_back(enemy->GetComponent<NavMeshAgent>());
            }
            world.Step(kFrame);
        }
        clock.physics = clock.navigation = 0;
        director->raysMilliseconds = 0;
        director->replansMissed = 0;
        std::vector<double> frames, wallFrames;
        frames.reserve(kMeasuredFrames);
        wallFrames.reserve(kMeasuredFrames);
        for (int frame = 0; frame < kMeasuredFrames; ++frame) {
            const double start = CpuMilliseconds();
            const auto wallStart = Clock::now();
            world.Step(kFrame);
            frames.push_back(CpuMilliseconds() - start);
            wallFrames.push_back(Since(wallStart));
        }
        double total = 0;
        for (double f : frames) total += f;
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        float near = 0;
        for (NavMeshAgent* agent : director->agents)
            near += Vector3::Distance(agent->transform().position(), director->player->position()) < 5.0f;
        state.counters["mean_ms"] = total / kMeasuredFrames;
        state.counters["p95_ms"] = sorted[static_cast<size_t>(kMeasuredFrames * 95 / 100)];
        double wallTotal = 0;
        for (double f : wallFrames) wallTotal += f;
        std::sort(wallFrames.begin(), wallFrames.end());
        state.counters["wall_mean_ms"] = wallTotal / kMeasuredFrames;
        state.counters["wall_p95_ms"] = wallFrames[static_cast<size_t>(kMeasuredFrames * 95 / 100)];
        state.counters["replans_missed"] = director->replansMissed;
        state.counters["nav_ms"] = clock.navigation / kMeasuredFrames;
        state.counters["physics_ms"] = clock.physics / kMeasuredFrames;
        state.counters["rays_ms"] = director->raysMilliseconds / kMeasuredFrames;
        state.counters["bake_ms"] = bakeMilliseconds;
        state.counters["tiles"] = navigation.tileCount();
        state.counters["peak_rss_MB"] = static_cast<double>(PeakResidentKilobytes()) / 1024.0;
        state.counters["within_5m"] = near;
        g_Clock = nullptr;
        Tarrow::Core::ClassWideValues::ResetAll();
    }
}

void HordeTiered(benchmark::State& state) { Horde(state, Crowd::Tiered); }
void HordeDirect(benchmark::State& state) { Horde(state, Crowd::Direct); }
void HordeNaive(benchmark::State& state) { Horde(state, Crowd::Naive); }
void HordeEnemies(benchmark::State& state) { Horde(state, Crowd::Enemies); }

}  // namespace

BENCHMARK(HordeTiered)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(HordeDirect)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(HordeNaive)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(HordeEnemies)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
