// The models fuzzseedgen makes for the fuzz targets: they import (a seed the importer refuses would only
// fuzz the refusal path), with the skin, material, clip and event they are there to reach, and two runs
// write the same bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "data/AssetStoreTest.h"
#include "engine/anim/Anim.h"
#include "engine/model/Model.h"
#include "engine/render/Render.h"
#include "support/RunTarrow.h"

using namespace engine;
using tarrow_test::AssetStoreTest;
using tarrow_test::Joined;

namespace {

// Paths relative to the folder handed to Generate. They start with assets/ or seeds/ because the
// generator gets those two subfolders as its arguments. The two-run comparison covers just the
// files listed here, so a new output has to be added to be compared.
const char* const kFiles[] = {"assets/models/triangle.gltf", "assets/models/triangle.bin", "seeds/triangle.gltf",
                              "seeds/external.gltf", "seeds/chain.gltf"};

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string and no error, so callers have to tell missing from empty themselves.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Runs fuzzseedgen into <folder>/assets and <folder>/seeds.
void Generate(const std::filesystem::path& folder) {
    // Both folders are quoted because the command goes through a shell, where a space in the path
    // would split an argument.
    const std::string command = testing_support::ShellQuoted(TARROW_FUZZ_SEED_GENERATOR) + " " +
                                testing_support::ShellQuoted((folder / "assets").string()) + " " +
                                testing_support::ShellQuoted((folder / "seeds").string());
    // A failed ASSERT leaves this function only, not the test that called it. That is why callers
    // wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

struct FuzzSeedModelsTest : AssetStoreTest {};

TEST_F(FuzzSeedModelsTest, TwoRunsWriteTheSameBytes) {
    ASSERT_NO_FATAL_FAILURE(Generate(dir / "first"));
    ASSERT_NO_FATAL_FAILURE(Generate(dir / "second"));
    for (const char* file : kFiles) {
        const std::string first = ReadFile(dir / "first" / file);
        // Two missing files would both read as empty and compare equal, so emptiness is ruled out
        // first.
        EXPECT_FALSE(first.empty()) << file;
        EXPECT_EQ(first, ReadFile(dir / "second" / file)) << file;
    }
}

TEST_F(FuzzSeedModelsTest, EverySeedImportsWithItsSkinMaterialClipAndEvent) {
    ASSERT_NO_FATAL_FAILURE(Generate(dir.path()));  // its assets/ is the store's asset folder
    // The seeds are read as models/Fuzz.gltf is by the fuzz target: an external buffer beside it in models/.
    const std::vector<std::pair<std::string, std::string>> models = {
        {"models/triangle.gltf", ""},
        {"models/Embedded.gltf", ReadFile(dir / "seeds/triangle.gltf")},
        {"models/External.gltf", ReadFile(dir / "seeds/external.gltf")},
    };
    for (const auto& [path, text] : models) {
        SCOPED_TRACE(path);
        // Empty text marks a model the generator has already put into the asset folder. The others
        // are copied from seeds/ to a path the store can load.
        if (!text.empty()) assets.Write(path, text);
        DataErrors errors;
        GameObject* model = store.LoadTemplate(path, errors);
        ASSERT_NE(model, nullptr) << Joined(errors);
        Transform* triangle = model->transform().Find("Root/Tri");
        ASSERT_NE(triangle, nullptr);
        auto* skinned = triangle->gameObject().GetComponent<SkinnedMeshRenderer>();
        ASSERT_NE(skinned, nullptr);
        ASSERT_EQ(skinned->bones.size(), 1u);
        EXPECT_EQ(skinned->bones[0]->gameObject().name, "Bone");
        ASSERT_TRUE(skinned->sharedMesh);
        EXPECT_EQ(skinned->sharedMesh->vertices.size(), 3u);
        ASSERT_NE(skinned->sharedMaterial(), nullptr);
        EXPECT_EQ(skinned->sharedMaterial()->name, "M");
        EXPECT_EQ(skinned->sharedMaterial()->color(), Color(1, 0.5f, 0.5f, 1));
        // A clip inside a model is addressed as the model's path, '#' and the clip's name.
        AnimationClip* move = Assets::Load<AnimationClip>(path + "#Move");
        ASSERT_NE(move, nullptr);
        EXPECT_TRUE(move->isLooping());
        ASSERT_EQ(move->events().size(), 1u);
        EXPECT_EQ(move->events()[0].functionName, "Hit");
        EXPECT_FLOAT_EQ(move->events()[0].time, 0.5f);
    }
}

TEST_F(FuzzSeedModelsTest, TheChainSeedImportsAsDeepAsAModelMayNest) {
    ASSERT_NO_FATAL_FAILURE(Generate(dir.path()));
    assets.Write("models/Chain.gltf", ReadFile(dir / "seeds/chain.gltf"));
    DataErrors errors;
    GameObject* model = store.LoadTemplate("models/Chain.gltf", errors);
    ASSERT_NE(model, nullptr) << Joined(errors);
    int levels = 0;
    // Counts steps down from the template's root, which is not counted itself. The walk stops at
    // the first node without exactly one child, so a fork would also end it and give too small a
    // number.
    for (Transform* at = &model->transform(); at->childCount() == 1; at = at->GetChild(0)) ++levels;
    EXPECT_EQ(levels, kMaxModelNodeDepth);
}

}  // namespace
