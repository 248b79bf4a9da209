// Fuzzes the scene loader: any bytes are read as a scene file of the fuzz build's asset folder (the data files
// of tools/fuzz/assets and the model fuzzseedgen makes).
// Besides not crashing, the data-file parser must take exactly the texts the reference reader takes, into
// the same values, and refuse the others with the same error; a scene that loads must save to a file that
// loads again to the same save.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <spdlog/spdlog.h>

#include "data/DataTestTypes.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/JsonDocument.h"

namespace {

engine::World* g_World = nullptr;

void Check(bool condition, const char* what, const engine::Json& a, const engine::Json& b) {
    if (condition) return;
    std::fprintf(stderr, "loader_fuzz: %s\n--- first\n%s\n--- second\n%s\n", what, a.dump(1).c_str(), b.dump(1).c_str());
    std::abort();
}

std::vector<const engine::GameObject*> Const(const std::vector<engine::GameObject*>& objects) {
    return {objects.begin(), objects.end()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spdlog::set_level(spdlog::level::off);
    engine::AssetStore::SetFolder(TARROW_FUZZ_ASSETS);
    engine::Tags::Define("ai");
    g_World = new engine::World();  // one world: templates and assets stay loaded between inputs
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::World& world = *g_World;
    engine::AssetStore& store = world.GetSubsystem<engine::AssetStore>();
    engine::DataErrors errors;
    engine::DataError parseError;
    std::string text(reinterpret_cast<const char*>(data), size);
    // Lines are looked up for errors in any text; the scanner must end whatever it is given.
    (void)engine::LineOfPointer(text, "/objects/0/children/1/components/0/fields");
    auto document = engine::ParseDataFile(text, "scenes/Fuzz.json", parseError);
    engine::DataError referenceError;
    auto reference = engine::ParseJson(text, "scenes/Fuzz.json", referenceError);
    Check(static_cast<bool>(document) == reference.has_value(), "the parsers disagree on taking the text",
          reference ? *reference : engine::Json(referenceError.ToString()), engine::Json(parseError.ToString()));
    if (!document) {
        Check(parseError.ToString() == referenceError.ToString(), "the parsers refuse with different errors",
              engine::Json(parseError.ToString()), engine::Json(referenceError.ToString()));
        return 0;
    }
    const engine::Json read = engine::ToJson(document->root());
    Check(read.dump() == reference->dump(), "the parsers read different documents", read, *reference);

    engine::ScenePackage package{{"scenes/Fuzz.json", text, document}, {}};
    engine::SceneBuild build = store.BuildScene(package, errors);
    if (build) {
        auto roots = build.Activate(1);
        engine::Json saved = engine::SaveObjects(Const(roots), &store);
        std::string savedText = saved.dump();
        engine::DataError savedError;
        auto savedDocument = engine::ParseDataFile(savedText, "scenes/Saved.json", savedError);
        Check(static_cast<bool>(savedDocument), "a save does not parse", saved, engine::Json(savedError.ToString()));
        engine::ScenePackage again{{"scenes/Saved.json", savedText, savedDocument}, {}};
        engine::DataErrors againErrors;
        engine::SceneBuild rebuilt = store.BuildScene(again, againErrors);
        const bool reloaded = static_cast<bool>(rebuilt);
        engine::Json resaved;
        if (reloaded) resaved = engine::SaveObjects(Const(rebuilt.Activate(2)), &store);
        engine::Json errorList = engine::Json::array();
        for (auto& e : againErrors) errorList.push_back(e.ToString());
        Check(reloaded || !againErrors.empty(), "a failed build gave no error", saved, errorList);
        Check(reloaded, "a loaded scene's save does not load", saved, errorList);
        Check(saved.dump() == resaved.dump(), "a save does not load back to the same save", saved, resaved);
        world.DestroyObjectsForSceneChange();
    } else {
        Check(!errors.empty(), "a failed build gave no error", read, nullptr);
    }
    world.Step(0.02f);  // runs destruction and the objects' first frame
    return 0;
}
