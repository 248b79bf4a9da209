// Loading a 5,000-object scene: reading and parsing, building the objects, and the whole scene change.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "drivers/AllocationCount.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/JsonDocument.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

enum class CrateKind { Wood, Metal };

class LevelProp : public Behaviour {
public:
    float health = 100;
    int points = 10;
    bool breakable = true;
    std::string label = "crate";
    Vector3 offset;
    Quaternion turn;
    CrateKind kind = CrateKind::Wood;
    std::vector<float> weights;
    Ref<GameObject> partner;
    Ref<Transform> anchor;
};

class PropLight : public Behaviour {
public:
    Color color = Color::white();
    float range = 10;
};

}  // namespace

TARROW_ENUM(CrateKind, {{"Wood", CrateKind::Wood}, {"Metal", CrateKind::Metal}});
TARROW_REFLECT(LevelProp, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(health);
    TARROW_FIELD(points);
    TARROW_FIELD(breakable);
    TARROW_FIELD(label);
    TARROW_FIELD(offset);
    TARROW_FIELD(turn);
    TARROW_FIELD(kind);
    TARROW_FIELD(weights);
    TARROW_FIELD(partner);
    TARROW_FIELD(anchor);
});
TARROW_REFLECT(PropLight, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(color);
    TARROW_FIELD(range);
});

namespace {

// 250 roots of 20 objects each (a root and 19 children): every object has a transform and a prop
// whose references point to a neighbour; every fourth carries a light too. Indented by 2 (6.5 MB,
// 70% of it indentation, as nlohmann writes it with one number a line) or, with -1, compact (2 MB).
std::string BigScene(int objects, int indent = 2) {
    Json list = Json::array();
    int id = 1;
    for (int root = 0; id <= objects; ++root) {
        Json parent = {{"id", id}, {"name", "Group " + std::to_string(root)}, {"tag", "Untagged"},
                       {"transform", {{"position", {root * 2.0, 0, 0}}}}};
        Json children = Json::array();
        int first = id++;
        for (int c = 0; c < 19 && id <= objects; ++c, ++id) {
            Json props = {{"type", "LevelProp"},
                          {"fields",
                           {{"health", 50 + c},
                            {"points", c},
                            {"breakable", c % 2 == 0},
                            {"label", "crate " + std::to_string(id)},
                            {"offset", {c * 0.5, 1.0, -2.25}},
                            {"turn", {0, 0.38268343, 0, 0.92387953}},
                            {"kind", c % 3 ? "Wood" : "Metal"},
                            {"weights", {0.25, 0.5, 0.25}},
                            {"partner", {{"ref", first}}},
                            {"anchor", {{"ref", id > first + 1 ? id - 1 : first}}}}}};
            Json components = Json::array({props});
            if (c % 4 == 0) components.push_back({{"type", "PropLight"}, {"fields", {{"color", {1, 0.8, 0.6, 1}}, {"range", 7.5}}}});
            children.push_back({{"id", id},
                                {"name", "Crate " + std::to_string(id)},
                                {"layer", c % 2},
                                {"static", c % 5 == 0},
                                {"transform",
                                 {{"position", {c * 1.0, 0.5, c * -0.25}},
                                  {"rotation", {0, c * 10.0, 0}},
                                  {"scale", {1, 1, 1}}}},
                                {"components", components}});
        }
        parent["children"] = children;
        list.push_back(parent);
    }
    return Json{{"objects", list}}.dump(indent);
}

struct BigSceneFolder {
    std::filesystem::path root = std::filesystem::temp_directory_path() / "tarrow-bench-assets";
    BigSceneFolder() {
        std::filesystem::create_directories(root / "scenes");
        std::ofstream(root / "build.json") << R"({"scenes": ["Big", "Empty"]})";
        std::ofstream(root / "scenes" / "Big.json") << BigScene(5000);
        std::ofstream(root / "scenes" / "Empty.json") << R"({"objects": []})";
        AssetStore::SetFolder(root);
    }
    ~BigSceneFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        AssetStore::SetFolder({});
    }
};

// The JSON text alone, into the document the loader reads (simdjson's, with comments blanked and duplicate
// keys and depth checked), as ReadDataFile parses every data file. Argument: the indentation of the text,
// 2 or -1 (compact).
void BM_ParseDataFileScene5000(benchmark::State& state) {
    const std::string text = BigScene(5000, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        DataError error;
        std::shared_ptr<const JsonDocument> document = ParseDataFile(text, "scenes/Big.json", error);
        benchmark::DoNotOptimize(document);
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(text.size()) * 1e-6 * state.iterations(),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseDataFileScene5000)->Arg(2)->Arg(-1)->Unit(benchmark::kMillisecond);

// simdjson alone on the same text with a reused parser and document: what the checks around it cost.
void BM_ParseScene5000SimdjsonAlone(benchmark::State& state) {
    const std::string text = BigScene(5000, static_cast<int>(state.range(0)));
    simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        auto error = parser.parse(padded).get(root);
        benchmark::DoNotOptimize(error);
    }
}
BENCHMARK(BM_ParseScene5000SimdjsonAlone)->Arg(2)->Arg(-1)->Unit(benchmark::kMillisecond);

// The reference reader (nlohmann-json through our SAX handler), which words the errors: the text alone,
// into its document (freeing the document is left out of the time).
void BM_ParseScene5000(benchmark::State& state) {
    const std::string text = BigScene(5000, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        DataError error;
        std::optional<Json> document = ParseJson(text, "scenes/Big.json", error);
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(text.size()) * 1e-6 * state.iterations(),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseScene5000)->Arg(2)->Arg(-1)->Unit(benchmark::kMillisecond);

// Where the parse time goes: nlohmann's lexer and parser alone, with no document built...
struct NoDocument final : nlohmann::json_sax<Json> {
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

void BM_ParseScene5000EventsOnly(benchmark::State& state) {
    const std::string text = BigScene(5000, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        NoDocument events;
        bool ok = Json::sax_parse(text.data(), text.data() + text.size(), &events, Json::input_format_t::json,
                                  /*strict=*/true, /*ignore_comments=*/true);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_ParseScene5000EventsOnly)->Arg(2)->Arg(-1)->Unit(benchmark::kMillisecond);

// ...and nlohmann's own document builder (without our refusals), to compare ours with.
void BM_ParseScene5000NlohmannDom(benchmark::State& state) {
    const std::string text = BigScene(5000);
    for (auto _ : state) {
        Json document = Json::parse(text.data(), text.data() + text.size(), nullptr, false, true);
        state.PauseTiming();
        document = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ParseScene5000NlohmannDom)->Unit(benchmark::kMillisecond);

// Reading the file, parsing it and finding the templates and assets it uses.
void BM_ReadScenePackage5000(benchmark::State& state) {
    BigSceneFolder folder;
    for (auto _ : state) {
        DataErrors errors;
        auto package = ReadScenePackage(folder.root, "scenes/Big.json", errors);
        state.PauseTiming();
        package.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadScenePackage5000)->Unit(benchmark::kMillisecond);

void BM_BuildScene5000(benchmark::State& state) {
    BigSceneFolder folder;
    World world;
    DataErrors errors;
    auto package = ReadScenePackage(folder.root, "scenes/Big.json", errors);
    AssetStore& store = world.GetSubsystem<AssetStore>();
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::AllocationCount();
        SceneBuild build = store.BuildScene(*package, errors);
        allocations += bench::AllocationCount() - before;
        auto roots = build.Activate(1);
        benchmark::DoNotOptimize(roots);
        state.PauseTiming();
        world.DestroyObjectsForSceneChange();
        world.Step(0.016f);
        state.ResumeTiming();
    }
    state.counters["objects"] = 5000;
    state.counters["allocations/object"] = static_cast<double>(allocations) / 5000.0 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BuildScene5000)->Unit(benchmark::kMillisecond);

// The whole scene change the game makes: read, parse, build, replace the previous scene, awake.
void BM_LoadScene5000(benchmark::State& state) {
    BigSceneFolder folder;
    World world;
    SceneManager& scenes = world.GetSubsystem<SceneManager>();
    for (auto _ : state) {
        bool ok = scenes.Load("Big");
        scenes.FinishPendingLoad();
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        scenes.Load("Empty");
        scenes.FinishPendingLoad();
        world.Step(0.016f);
        // A pause as between two scene changes of a game, so that nothing of the last one competes here.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadScene5000)->Unit(benchmark::kMillisecond);

// The same scene change loaded in the background: the main thread's share only, that is every frame stepped from
// the request until the scene has replaced the previous one (the worker reads, parses and builds meanwhile). The
// last frame takes the built objects in and activates them; it is reported on its own.
void BM_LoadScene5000InTheBackgroundMainThread(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    BigSceneFolder folder;
    World world;
    SceneManager& scenes = world.GetSubsystem<SceneManager>();
    double lastFrames = 0, frames = 0;
    for (auto _ : state) {
        auto operation = scenes.LoadAsync("Big");
        double mainThread = 0, last = 0;
        while (!operation->isDone()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // a frame's worth of other work
            const auto start = Clock::now();
            world.Step(0.016f);
            last = std::chrono::duration<double>(Clock::now() - start).count();
            mainThread += last;
            ++frames;
        }
        state.SetIterationTime(mainThread);
        lastFrames += last;
        scenes.Load("Empty");
        scenes.FinishPendingLoad();
        world.Step(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["last frame ms"] = lastFrames * 1e3 / iterations;
    state.counters["frames"] = frames / iterations;
}
BENCHMARK(BM_LoadScene5000InTheBackgroundMainThread)->UseManualTime()->Unit(benchmark::kMillisecond);

// The main thread's part of a background load, split: taking the 5,000 objects built in a loading world into the
// game's (the worker's build is made on a thread beforehand, untimed), and then activating them.
void BM_TakeBuiltScene5000(benchmark::State& state) {
    BigSceneFolder folder;
    World world;
    AssetStore& store = world.GetSubsystem<AssetStore>();
    double activation = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<World> loading;
        SceneBuild built;
        std::thread([&] {
            loading = std::make_unique<World>();
            DataErrors errors;
            auto package = ReadScenePackage(folder.root, "scenes/Big.json", errors);
            built = loading->GetSubsystem<AssetStore>().BuildScene(*package, errors);
        }).join();
        state.ResumeTiming();
        SceneBuild taken = store.TakeBuild(*loading, std::move(built));
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        auto roots = taken.Activate(1);
        activation += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(roots);
        loading.reset();
        world.DestroyObjectsForSceneChange();
        world.Step(0.016f);
        state.ResumeTiming();
    }
    state.counters["activation ms"] = activation * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TakeBuiltScene5000)->Unit(benchmark::kMillisecond);

void BM_PreferenceWrite(benchmark::State& state) {
    auto file = std::filesystem::temp_directory_path() / "tarrow-bench-prefs.sqlite3";
    {
        PreferencesStore store(file);
        int i = 0;
        for (auto _ : state) store.SetInt("levelReached", ++i);
    }
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
}
BENCHMARK(BM_PreferenceWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
