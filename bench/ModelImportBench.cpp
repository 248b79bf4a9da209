// Importing glTF models of many nodes: how the import grows with the node count, for a broad tree (chains of 100
// nodes under one root, as deep as a rig gets) and for a chain as deep as the node count, which the importer
// refuses past its depth limit; and copying the imported broad tree.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/model/Model.h"

using namespace engine;

namespace {

// A glTF text of `count` nodes without meshes. A chain: node i is the only child of node i − 1. Broad: node 0 is
// the root and the others form chains of `kChainLength` under it.
constexpr int kChainLength = 100;
std::string NodeTree(int count, bool chain) {
    std::string text = R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [)";
    text.reserve(static_cast<std::size_t>(count) * 40);
    for (int n = 0; n < count; ++n) {
        if (n > 0) text += ',';
        text += R"({"name": "N)" + std::to_string(n) + '"';
        std::string children;
        if (chain) {
            if (n + 1 < count) children = std::to_string(n + 1);
        } else if (n == 0) {
            for (int first = 1; first < count; first += kChainLength) children += (first > 1 ? "," : "") + std::to_string(first);
        } else if (n % kChainLength != 0 && n + 1 < count) {
            children = std::to_string(n + 1);  // node n's chain goes on to n + 1 unless n ends it
        }
        if (!children.empty()) text += R"(, "children": [)" + children + ']';
        text += '}';
    }
    return text + "]}";
}

// Imports the tree into a fresh world each iteration; range(0) is the node count, range(1) 1 for the chain.
void BM_ImportNodeTree(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool chain = state.range(1) != 0;
    const std::string text = NodeTree(count, chain);
    bool imported = false;
    for (auto _ : state) {
        state.PauseTiming();  // neither the world's making nor its end is the import's
        auto world = std::make_unique<World>();
        GameObject* holder = world->CreateGameObject("Holder");
        TemplateFileOutput output;
        std::string why;
        state.ResumeTiming();
        GameObject* root = ImportGltf(text, "models/Tree.gltf", holder->transform(), output, why);
        imported = root != nullptr;
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["imported"] = imported ? 1 : 0;
    state.counters["nodes"] = count;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ImportNodeTree)
    ->ArgsProduct({{1000, 10000, 32000, 100000}, {0, 1}})
    ->ArgNames({"nodes", "chain"})
    ->Unit(benchmark::kMillisecond);

// Copies an imported broad tree (Instantiate) and destroys the copy.
void BM_InstantiateNodeTree(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    World world;
    GameObject* holder = world.CreateGameObject("Holder");
    TemplateFileOutput output;
    std::string why;
    GameObject* root = ImportGltf(NodeTree(count, false), "models/Tree.gltf", holder->transform(), output, why);
    if (!root) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        GameObject* copy = Object::Instantiate(*root);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        world.DestroyImmediate(copy);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_InstantiateNodeTree)->Arg(1000)->Arg(10000)->Arg(32000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
