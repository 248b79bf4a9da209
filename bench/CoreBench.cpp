#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

using namespace engine;

namespace {
class EmptySteps : public Behaviour {
public:
    void FixedUpdate() override {}
    void Update() override {}
    void LateUpdate() override {}
};

class UpdateOnly : public Behaviour {
public:
    void Update() override {}
};

class Looper : public Behaviour {
public:
    // Never finishes: each frame resumes it once and it waits for the next again, so one world
    // step makes one resume per looper.
    Routine Loop() {
        for (;;) co_await NextFrame();
    }
};

// What the lookups look for: a contract, and a component carrying it.
struct IBenchTarget {
    virtual ~IBenchTarget() = default;
    virtual int Value() const = 0;
};
// Looked up in two ways below: by its own type, and through IBenchTarget, which does not derive
// from Behaviour and which Target's reflection entry does not mention.
class Target : public Behaviour, public IBenchTarget {
public:
    int Value() const override { return 1; }
};
// Gives every object of the lookup world a component that does not match, so the searches have
// something to pass over.
class Filler : public Behaviour {};

class Linked : public Behaviour {
public:
    float health = 100;
    Vector3 offset{1, 2, 3};
    std::string label = "zombie";
    Ref<GameObject> partner;
    std::vector<Ref<Transform>> points;
};
// Nanoseconds per item of one iteration.
benchmark::Counter PerItem(int count) {
    // The rate flag makes this count × iterations ÷ time, and the invert flag turns it over into
    // time per item: 10,000 behaviours stepped in 200 µs per iteration come out as 20 ns each.
    return benchmark::Counter(static_cast<double>(count),
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                              benchmark::Counter::kIs1000);
}
}  // namespace

TARROW_REFLECT(EmptySteps, engine::Behaviour, [](auto&) {});
TARROW_REFLECT(UpdateOnly, engine::Behaviour, [](auto&) {});
TARROW_REFLECT(Looper, engine::Behaviour, [](auto&) {});
TARROW_REFLECT(Target, engine::Behaviour, [](auto&) {});
TARROW_REFLECT(Filler, engine::Behaviour, [](auto&) {});
TARROW_REFLECT(Linked, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(health);
    TARROW_FIELD(offset);
    TARROW_FIELD(label);
    TARROW_FIELD(partner);
    TARROW_FIELD(points);
});

// One frame with a physics step: every behaviour gets FixedUpdate, Update and LateUpdate.
static void BM_FrameStepOfEmptyBehaviours(benchmark::State& state) {
    World world;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) world.CreateGameObject("b")->AddComponent<EmptySteps>();
    // Frame and fixed step are both 0.02 s, which gives each frame its physics step. The first
    // step is left untimed because it carries the behaviours' start-up.
    Time::SetFixedDeltaTime(0.02f);
    world.Step(0.02f);
    for (auto _ : state) world.Step(0.02f);
    state.counters["ns_per_behaviour"] =
        PerItem(count);
}
BENCHMARK(BM_FrameStepOfEmptyBehaviours)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One frame without a physics step: every behaviour gets its per-frame step only.
static void BM_FrameStepOfUpdateOnlyBehaviours(benchmark::State& state) {
    World world;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) world.CreateGameObject("b")->AddComponent<UpdateOnly>();
    // At 0.01 s a frame, a physics step falls due only after 100,000 frames, which keeps it out of
    // the timing.
    Time::SetFixedDeltaTime(1000.0f);
    world.Step(0.01f);
    for (auto _ : state) world.Step(0.01f);
    state.counters["ns_per_behaviour"] =
        PerItem(count);
}
BENCHMARK(BM_FrameStepOfUpdateOnlyBehaviours)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same step with the behaviours made as a scene makes them: each object with a transform, a few components
// of other kinds and some heap data of its own (names, lists) between them, so that nothing of one kind is
// made back to back.
static void BM_FrameStepOfUpdateOnlyBehavioursInterleaved(benchmark::State& state) {
    World world;
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<std::string>> scatter;
    for (int i = 0; i < count; ++i) {
        GameObject* object = world.CreateGameObject("Object " + std::to_string(i));
        object->AddComponent<Filler>();
        if (i % 3 == 0) object->AddComponent<Target>();
        scatter.push_back(std::make_unique<std::string>(static_cast<std::size_t>(40 + i % 200), 'x'));
        object->AddComponent<UpdateOnly>();
        auto* linked = object->AddComponent<Linked>();
        linked->points.resize(static_cast<std::size_t>(1 + i % 4));
    }
    Time::SetFixedDeltaTime(1000.0f);
    world.Step(0.01f);
    for (auto _ : state) world.Step(0.01f);
    state.counters["ns_per_behaviour"] = PerItem(count);
}
BENCHMARK(BM_FrameStepOfUpdateOnlyBehavioursInterleaved)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The floor of the step above: a virtual call on each of as many objects made back to back, nothing else. The
// callee is out of line, as a behaviour's Update is to the world's loop.
struct Steppable {
    virtual ~Steppable() = default;
    virtual void Step() = 0;
};
struct Stepper : Steppable {
    int calls = 0;
    __attribute__((noinline)) void Step() override { benchmark::DoNotOptimize(++calls); }
};
struct OtherStepper : Stepper {
    __attribute__((noinline)) void Step() override { calls += 2; }
};
static void BM_VirtualCallOverContiguousObjects(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Steppable>> objects;
    for (int i = 0; i < count; ++i) objects.push_back(std::make_unique<Stepper>());
    objects.push_back(std::make_unique<OtherStepper>());  // two targets: the call stays a virtual one
    for (auto _ : state)
        for (auto& object : objects) {
            Steppable* target = object.get();
            benchmark::DoNotOptimize(target);
            target->Step();
        }
    state.counters["ns_per_call"] = PerItem(count);
}
BENCHMARK(BM_VirtualCallOverContiguousObjects)->Arg(10000)->Unit(benchmark::kMicrosecond);

static void BM_RoutineResume(benchmark::State& state) {
    World world;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto* looper = world.CreateGameObject("r")->AddComponent<Looper>();
        looper->StartCoroutine(looper->Loop());
    }
    Time::SetFixedDeltaTime(1000.0f);  // routines only
    world.Step(0.01f);
    for (auto _ : state) world.Step(0.01f);
    state.counters["ns_per_resume"] =
        PerItem(count);
}
BENCHMARK(BM_RoutineResume)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A bullet mark's mesh replaced among a level's assets: the new mark's mesh added, the oldest of 250 marks'
// meshes let go, 10,000 other assets kept.
static void BM_ReplaceOneAssetAmongTenThousand(benchmark::State& state) {
    World world;
    for (int i = 0; i < 10000; ++i) world.AddAsset(std::make_shared<Object>());
    std::deque<const Object*> marks;
    auto addMark = [&] {
        auto mesh = std::make_shared<Object>();
        marks.push_back(mesh.get());
        world.AddAsset(std::move(mesh));
    };
    for (int i = 0; i < 250; ++i) addMark();
    for (auto _ : state) {
        addMark();
        world.RemoveAsset(marks.front());
        marks.pop_front();
    }
}
BENCHMARK(BM_ReplaceOneAssetAmongTenThousand)->Unit(benchmark::kMicrosecond);

// A 50-object template: a root with 49 descendants in a few levels, each with a linked component.
static void BM_InstantiateFiftyObjectTemplate(benchmark::State& state) {
    World world;
    GameObject* root = world.CreateGameObject("Enemy");
    std::vector<GameObject*> objects{root};
    for (int i = 1; i < 50; ++i) {
        GameObject* child = world.CreateGameObject("part" + std::to_string(i));
        // Three children to a parent: parts 1 to 3 hang from the root, 4 to 6 from part1, and
        // part49 from part16. The parent's index is below i, so it has already been made.
        child->transform().SetParent(&objects[(i - 1) / 3]->transform());
        objects.push_back(child);
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        auto* linked = objects[i]->AddComponent<Linked>();
        // Set in a second pass, since links may point to objects made later. They wrap at the end
        // and so stay inside the template: object 45 has object 2 as its partner, (45 + 7) % 50,
        // and object 48 as its first point.
        linked->partner = objects[(i + 7) % objects.size()];
        linked->points = {&objects[(i + 3) % objects.size()]->transform(), &root->transform()};
    }
    root->SetActive(false);
    for (auto _ : state) {
        GameObject* copy = Object::Instantiate(*root, Vector3{1, 0, 0}, Quaternion::identity());
        benchmark::DoNotOptimize(copy);
        // The copy is destroyed off the clock and at once, as no world step follows to clear it
        // away; copies therefore do not pile up from one iteration to the next.
        state.PauseTiming();
        Object::DestroyImmediate(copy);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstantiateFiftyObjectTemplate)->Unit(benchmark::kMicrosecond);

// A scene change: 5,000 objects whose behaviours have not started yet leave the world at once.
static void BM_DestroySceneOfFiveThousandObjects(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // Clearing the scene uses the world up, so each iteration needs a fresh one, built while
        // the clock is stopped.
        auto world = std::make_unique<World>();
        for (int i = 0; i < 5000; ++i) world->CreateGameObject("o")->AddComponent<Linked>();
        state.ResumeTiming();
        world->DestroyObjectsForSceneChange();
        state.PauseTiming();
        world.reset();  // the world's own teardown is not measured
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DestroySceneOfFiveThousandObjects)->Unit(benchmark::kMillisecond);

// Lookups in a world of 10,000 objects, each with a behaviour of its own; 100 of them, spread evenly, also carry
// the component looked for and the tag "Respawn". The last object alone carries the one-of-a-kind component.
namespace {
class Unique : public Behaviour {};
}  // namespace
TARROW_REFLECT(Unique, engine::Behaviour, [](auto&) {});

namespace {
void BuildLookupWorld(World& world) {
    constexpr int kObjects = 10000, kEvery = 100;
    for (int i = 0; i < kObjects; ++i) {
        GameObject* object = world.CreateGameObject("o");
        object->AddComponent<Filler>();
        // kEvery / 2 is 50, so objects 50, 150 and so on up to 9950 match, which makes the 100
        // results the lookups check for. The last object, 9999, is not among them and carries just
        // Filler and Unique.
        if (i % kEvery == kEvery / 2) {
            object->AddComponent<Target>();
            object->SetTag("Respawn");
        }
        if (i == kObjects - 1) object->AddComponent<Unique>();
    }
    world.Step(0.01f);
}
}  // namespace

static void BM_FindObjectsOfTypeAmongTenThousandObjects(benchmark::State& state) {
    World world;
    BuildLookupWorld(world);
    for (auto _ : state) {
        auto found = world.FindObjectsOfType<Target>();
        benchmark::DoNotOptimize(found.data());
        if (found.size() != 100) state.SkipWithError("expected 100 targets");
    }
}
BENCHMARK(BM_FindObjectsOfTypeAmongTenThousandObjects)->Unit(benchmark::kMicrosecond);

static void BM_FindObjectsOfContractAmongTenThousandObjects(benchmark::State& state) {
    World world;
    BuildLookupWorld(world);
    for (auto _ : state) {
        auto found = world.FindObjectsOfType<IBenchTarget>();
        benchmark::DoNotOptimize(found.data());
        if (found.size() != 100) state.SkipWithError("expected 100 targets");
    }
}
BENCHMARK(BM_FindObjectsOfContractAmongTenThousandObjects)->Unit(benchmark::kMicrosecond);

static void BM_FindObjectOfTypeHeldByTheLastOfTenThousandObjects(benchmark::State& state) {
    World world;
    BuildLookupWorld(world);
    for (auto _ : state) {
        Unique* found = world.FindObjectOfType<Unique>();
        benchmark::DoNotOptimize(found);
        if (!found) state.SkipWithError("expected the unique component");
    }
}
BENCHMARK(BM_FindObjectOfTypeHeldByTheLastOfTenThousandObjects)->Unit(benchmark::kMicrosecond);

static void BM_FindGameObjectsWithTagAmongTenThousandObjects(benchmark::State& state) {
    World world;
    BuildLookupWorld(world);
    for (auto _ : state) {
        auto found = world.FindGameObjectsWithTag("Respawn");
        benchmark::DoNotOptimize(found.data());
        if (found.size() != 100) state.SkipWithError("expected 100 tagged objects");
    }
}
BENCHMARK(BM_FindGameObjectsWithTagAmongTenThousandObjects)->Unit(benchmark::kMicrosecond);
