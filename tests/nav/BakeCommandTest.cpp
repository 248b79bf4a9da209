// `tarrow --bake SCENE` saves the scene's navigation mesh beside it, after which --validate has nothing to say
// about it; a scene it cannot bake fails with the reason.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/DataTestTypes.h"
#include "data/TempDir.h"
#include "support/RunTarrow.h"

namespace {

using Outcome = testing_support::CommandOutcome;

// Tests judge a run by its exit status and output, and by the files it leaves on disk.
Outcome Tarrow(const std::vector<std::string>& arguments) { return testing_support::RunTarrow(arguments); }

TEST(BakeCommand, SavesTheMeshBesideTheSceneAndValidateThenPassesIt) {
    tarrow_test::TempDir dir;
    tarrow_test::AssetFolder assets{dir / "assets"};
    // "Broken" is on the build list so that baking it gets past the list check and fails at
    // loading; "Nowhere", used below, is left off and fails at the check itself.
    assets.Write("build.json", R"({"scenes": ["Yard", "Broken"]})");
    // The ground box is 1 high and centred at y = -0.5, so its top is at -0.5 + 0.5 = 0.
    assets.Write("scenes/Yard.json", R"({"objects": [
      {"name": "Navigation", "components": [{"type": "NavMeshSurface"}]},
      {"name": "Ground", "static": true, "transform": {"position": [0, -0.5, 0]},
       "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]}]})");
    assets.Write("scenes/Broken.json", R"({"objects": [{"name": "Odd", "components": [{"type": "NoSuchThing"}]}]})");
    const std::string folder = (dir / "assets").string();
    const std::string prefs = (dir / "preferences.sqlite3").string();

    // The exit status is not checked: the build list also holds "Broken", so the status would not
    // speak for the mesh alone.
    Outcome before = Tarrow({"--validate", "--assets", folder, "--prefs", prefs});
    EXPECT_NE(before.output.find("scenes/Yard.navmesh"), std::string::npos) << before.output;

    Outcome baked = Tarrow({"--bake", "Yard", "--assets", folder, "--prefs", prefs});
    EXPECT_EQ(baked.status, 0) << baked.output;
    EXPECT_NE(baked.output.find("Yard.navmesh"), std::string::npos) << baked.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "assets/scenes/Yard.navmesh"));

    Outcome after = Tarrow({"--validate", "--assets", folder, "--prefs", prefs});
    // The search is for the mesh's file name, so any complaint about it fails the test, while
    // whatever is said about "Broken" does not matter.
    EXPECT_EQ(after.output.find("Yard.navmesh"), std::string::npos) << after.output;

    struct Case {
        const char* scene;
        const char* message;
    };
    for (const Case& c : {Case{"Nowhere", "\"Nowhere\" is not a scene of the build list"},
                          Case{"Broken", "scene \"Broken\" does not load"}}) {
        Outcome failed = Tarrow({"--bake", c.scene, "--assets", folder, "--prefs", prefs});
        EXPECT_EQ(failed.status, 1) << failed.output;
        EXPECT_NE(failed.output.find(c.message), std::string::npos) << failed.output;
    }
}

// Run from a folder the game must not write (the source tree, an install), a scene without a saved mesh bakes
// one into the cache given by --cache, reads it from there the next time, and leaves the asset folder alone;
// only --bake writes beside the scene.
TEST(BakeCommand, ARunKeepsItsBakeInTheCacheAndOnlyBakeWritesBesideTheScene) {
    tarrow_test::TempDir dir;
    tarrow_test::AssetFolder assets{dir / "assets"};
    assets.Write("build.json", R"({"scenes": ["Yard"]})");
    assets.Write("scenes/Yard.json", R"({"objects": [
      {"name": "Navigation", "components": [{"type": "NavMeshSurface"}]},
      {"name": "Ground", "static": true, "transform": {"position": [0, -0.5, 0]},
       "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]}]})");
    const std::string folder = (dir / "assets").string();
    const std::string prefs = (dir / "preferences.sqlite3").string();
    const std::string cache = (dir / "cache").string();
    // Both runs use these same arguments, so the second can differ from the first only through
    // what the first left on disk.
    const std::vector<std::string> run = {"--headless", "--frames", "2",     "--scene", "Yard", "--assets",
                                          folder,       "--prefs",  prefs, "--cache", cache};
    // Lists files by path relative to the root. They are sorted because directory iteration has no
    // fixed order and the lists are compared with ==. A folder that does not exist gives an empty
    // list instead of an exception.
    auto filesIn = [](const std::filesystem::path& root) {
        std::vector<std::string> files;
        if (std::filesystem::exists(root))
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
                if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(root).generic_string());
        std::sort(files.begin(), files.end());
        return files;
    };
    // Taken before the first run, this holds just build.json and scenes/Yard.json; a mesh written
    // beside the scene would show up as a third entry.
    const auto assetFiles = filesIn(dir / "assets");

    Outcome first = Tarrow(run);
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("Baked the navigation mesh " + cache), std::string::npos) << first.output;
    const auto cached = filesIn(dir / "cache");
    // Stops the test here on failure, since cached[0] is read next.
    ASSERT_EQ(cached.size(), 1u);
    // The relative path has no leading slash, so the "/" before "scenes" demands at least one
    // folder above it in the cache; a plain "scenes/Yard.navmesh" would fail.
    EXPECT_TRUE(cached[0].ends_with("/scenes/Yard.navmesh")) << cached[0];
    EXPECT_EQ(filesIn(dir / "assets"), assetFiles);

    // Still a success but without the bake message: the mesh came from the cache file, as the
    // asset folder holds none.
    Outcome second = Tarrow(run);
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.output.find("Baked the navigation mesh"), std::string::npos) << second.output;
    EXPECT_EQ(filesIn(dir / "assets"), assetFiles);

    // The cache is passed here too, so that a bake which also wrote there could be noticed. The
    // comparison below is of file names, not of their bytes.
    Outcome baked = Tarrow({"--bake", "Yard", "--assets", folder, "--prefs", prefs, "--cache", cache});
    EXPECT_EQ(baked.status, 0) << baked.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "assets/scenes/Yard.navmesh"));
    EXPECT_EQ(filesIn(dir / "cache"), cached) << "--bake writes beside the scene only";
}

}  // namespace
