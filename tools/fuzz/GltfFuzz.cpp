// Fuzzes the glTF importer: any bytes are read as a model of the fuzz build's asset folder (the data files of
// tools/fuzz/assets and the model fuzzseedgen makes, whose seeds start the corpus), as text (.gltf) and as
// binary (.glb). Besides not crashing or reading out of bounds, a refused model leaves nothing behind, and one
// that loads copies and animates.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <spdlog/spdlog.h>

#include "engine/anim/Anim.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/model/Model.h"

namespace {

engine::World* g_World = nullptr;
engine::GameObject* g_Parent = nullptr;

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "gltf_fuzz: %s\n", what);
    std::abort();
}

void Import(std::string_view bytes, const std::string& path) {
    engine::World& world = *g_World;
    const std::size_t objects = world.objectCount();
    engine::TemplateFileOutput output;
    std::string why;
    engine::GameObject* model = engine::ImportGltf(bytes, path, g_Parent->transform(), output, why);
    if (!model) {
        Check(!why.empty(), "a refused model says why");
        Check(world.objectCount() == objects, "a refused model leaves no objects");
        Check(output.assets.empty() && output.links.empty(), "a refused model hands out nothing");
        return;
    }
    for (auto& [name, asset] : output.assets) world.AddAsset(asset);
    engine::GameObject* copy = engine::Object::Instantiate(*model);
    copy->SetActive(true);
    if (auto* animator = copy->GetComponent<engine::Animator>()) animator->Update(0.1f);
    world.DestroyImmediate(copy);
    world.DestroyImmediate(model);
    for (auto& [name, asset] : output.assets) world.RemoveAsset(asset.get());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spdlog::set_level(spdlog::level::off);
    engine::AssetStore::SetFolder(TARROW_FUZZ_ASSETS);
    g_World = new engine::World();
    g_Parent = g_World->CreateGameObject("[Models]");
    g_Parent->SetActive(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Import(bytes, "models/Fuzz.gltf");
    // The same bytes as the JSON chunk of a binary file, so that both readers see every input.
    std::string binary("glTF", 4);
    auto put32 = [&](std::uint32_t value) { binary.append(reinterpret_cast<const char*>(&value), 4); };
    const std::uint32_t padded = static_cast<std::uint32_t>((size + 3) & ~std::size_t{3});
    put32(2);
    put32(12 + 8 + padded);
    put32(padded);
    put32(0x4E4F534Au);  // "JSON"
    binary.append(bytes);
    binary.append(padded - size, ' ');
    Import(binary, "models/Fuzz.glb");
    return 0;
}
