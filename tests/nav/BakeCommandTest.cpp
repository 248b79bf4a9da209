// `tarrow --bake SCENE` saves the scene's navigation mesh beside it, after which --validate has nothing to say
// about it; a scene it cannot bake fails with the reason.
#include <gtest/gtest.h>

#include <sys/wait.h>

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

Outcome Tarrow(const std::vector<std::string>& arguments) { return testing_support::RunTarrow(arguments); }

TEST(BakeCommand, SavesTheMeshBesideTheSceneAndValidateThenPassesIt) {
    tarrow_test::TempDir dir;
    tarrow_test::AssetFolder assets{dir / "assets"};
    assets.Write("build.json", R"({"scenes": ["Yard", "Broken"]})");
    assets.Write("scenes/Yard.json", R"({"objects": [
      {"name": "Navigation", "components": [{"type": "NavMeshSurface"}]},
      {"name": "Ground", "static": true, "transform": {"position": [0, -0.5, 0]},
       "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]}]})");
    assets.Write("scenes/Broken.json", R"({"objects": [{"name": "Odd", "components": [{"type": "NoSuchThing"}]}]})");
    const std::string folder = (dir / "assets").string();
    const std::string prefs = (dir / "preferences.sqlite3").string();

    Outcome before = Tarrow({"--validate", "--assets", folder, "--prefs", prefs});
    EXPECT_NE(before.output.find("scenes/Yard.navmesh"), std::string::npos) << before.output;

    Outcome baked = Tarrow({"--bake", "Yard", "--assets", folder, "--prefs", prefs});
    EXPECT_EQ(baked.status, 0) << baked.output;
    EXPECT_NE(baked.output.find("Yard.navmesh"), std::string::npos) << baked.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "assets/scenes/Yard.navmesh"));

    Outcome after = Tarrow({"--validate", "--assets", folder, "--prefs", prefs});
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

}  // namespace
