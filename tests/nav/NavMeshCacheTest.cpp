// A scene whose saved navigation mesh is missing, stale or corrupt bakes one as it loads and keeps it in the
// user's cache, never in the asset folder; the next load reads it from there without baking, while a current
// saved mesh (what `tarrow --bake` writes) still comes first.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "data/DataTestTypes.h"
#include "data/TempDir.h"
#include "engine/data/AssetStore.h"
#include "engine/data/UserCache.h"
#include "engine/nav/NavSceneFiles.h"
#include "engine/scene/Scene.h"
#include "nav/NavFixture.h"

namespace nav_test {
namespace {

namespace fs = std::filesystem;
using tarrow_test::TempDir;

std::string Level(int pillarX) {
    return R"({"objects": [
  {"name": "Navigation", "components": [{"type": "NavMeshSurface"}]},
  {"name": "Ground", "static": true, "transform": {"position": [0, -0.5, 0]},
   "components": [{"type": "BoxCollider", "fields": {"size": [30, 1, 30]}}]},
  {"name": "Pillar", "static": true, "transform": {"position": [)" +
           std::to_string(pillarX) + R"(, 1, 0]},
   "components": [{"type": "BoxCollider", "fields": {"size": [2, 2, 2]}}]}]})";
}

// Every file below a folder, with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        files[entry.path().lexically_relative(folder).generic_string()] = bytes.str();
    }
    return files;
}

int NavMeshFilesIn(const fs::path& folder) {
    int count = 0;
    if (fs::exists(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            count += entry.path().extension() == ".navmesh";
    return count;
}

// Points the user's cache at a folder for one test.
class CacheAt {
public:
    explicit CacheAt(fs::path folder) { engine::UserCache::SetFolder(std::move(folder)); }
    ~CacheAt() { engine::UserCache::SetFolder({}); }
};

struct Loaded {
    bool hasMesh = false;
    bool baked = false;
    int warnings = 0, errors = 0;
    std::string log;
};

// Loads a scene of the asset folder in a world of its own and runs its first frame, when the mesh comes.
Loaded LoadScene(const std::string& name) {
    engine::World world;
    LogCapture log;
    auto& scenes = world.GetSubsystem<engine::SceneManager>();
    EXPECT_TRUE(scenes.Load(name)) << name;
    scenes.FinishPendingLoad();
    world.Step(1.0f / 60.0f);
    Loaded loaded;
    loaded.hasMesh = world.GetSubsystem<NavigationWorld>().hasNavMesh();
    loaded.baked = log.Contains("Baked the navigation mesh");
    loaded.warnings = log.CountLevel(LogLevel::Warning);
    loaded.errors = log.CountLevel(LogLevel::Error);
    for (const auto& message : log.messages()) loaded.log += message.text + "\n";
    return loaded;
}

struct SavedMeshCase {
    const char* name;
    void (*prepare)(const tarrow_test::AssetFolder& assets);  // leaves scenes/Level.json as Level(-4)
    const char* warning;  // about the saved mesh, at every load until it is baked again; null: none
};
void PrintTo(const SavedMeshCase& c, std::ostream* out) { *out << c.name; }

class ASceneWithoutACurrentSavedMesh : public ::testing::TestWithParam<SavedMeshCase> {};

TEST_P(ASceneWithoutACurrentSavedMesh, BakesIntoTheCacheAndLeavesTheAssetFolderAsItWas) {
    TempDir dir;
    CacheAt cache(dir / "cache");
    tarrow_test::AssetFolder assets{dir / "assets"};
    assets.Write("build.json", R"({"scenes": ["Level"]})");
    GetParam().prepare(assets);
    const auto before = Contents(assets.root());

    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        const Loaded loaded = LoadScene("Level");
        EXPECT_TRUE(loaded.hasMesh);
        EXPECT_EQ(loaded.baked, load == 1) << "baked once, then read from the cache\n" << loaded.log;
        EXPECT_EQ(loaded.errors, 0) << loaded.log;
        const int savedWarnings = GetParam().warning ? 1 : 0;
        EXPECT_EQ(loaded.warnings, savedWarnings) << loaded.log;
        if (GetParam().warning) {
            EXPECT_NE(loaded.log.find("scenes/Level.navmesh " + std::string(GetParam().warning)), std::string::npos)
                << loaded.log;
        }
        EXPECT_EQ(Contents(assets.root()), before) << "nothing written to the asset folder";
        EXPECT_EQ(NavMeshFilesIn(dir / "cache"), 1);
    }

    // Saved beside the scene by the tool, the mesh is read from there first: a damaged cache is not even read.
    ASSERT_TRUE(engine::BakeSceneNavMesh("Level"));
    for (const auto& entry : fs::recursive_directory_iterator(dir / "cache"))
        if (entry.path().extension() == ".navmesh") std::ofstream(entry.path(), std::ios::trunc) << "damaged";
    const Loaded loaded = LoadScene("Level");
    EXPECT_TRUE(loaded.hasMesh);
    EXPECT_FALSE(loaded.baked) << loaded.log;
    EXPECT_EQ(loaded.warnings, 0) << loaded.log;
}

void NoneSaved(const tarrow_test::AssetFolder& assets) { assets.Write("scenes/Level.json", Level(-4)); }
void SavedThenEdited(const tarrow_test::AssetFolder& assets) {
    assets.Write("scenes/Level.json", Level(3));
    ASSERT_TRUE(engine::BakeSceneNavMesh("Level"));
    assets.Write("scenes/Level.json", Level(-4));
}
void SavedDamaged(const tarrow_test::AssetFolder& assets) {
    assets.Write("scenes/Level.json", Level(-4));
    assets.Write("scenes/Level.navmesh", "not a mesh");
}

INSTANTIATE_TEST_SUITE_P(NavMeshCache, ASceneWithoutACurrentSavedMesh,
                         ::testing::Values(SavedMeshCase{"none_saved", &NoneSaved, nullptr},
                                           SavedMeshCase{"saved_then_edited", &SavedThenEdited, "is stale"},
                                           SavedMeshCase{"saved_damaged", &SavedDamaged, "is corrupt"}));

// Scenes of the same name in two asset folders, and two scenes of one folder, each keep their own mesh: had
// any two shared a file, the second round would bake again.
TEST(NavMeshCache, ScenesAndAssetFoldersKeepMeshesOfTheirOwn) {
    TempDir dir;
    CacheAt cache(dir / "cache");
    struct Scene {
        const char* folder;
        const char* name;
        int pillarX;
    };
    const Scene scenes[] = {{"game/assets", "Level", 3}, {"game/assets", "Yard", -4},
                            {"mod/assets", "Level", 6}, {"mod/assets", "Yard", -7}};
    for (const Scene& scene : scenes) {
        tarrow_test::AssetFolder assets{dir / scene.folder};
        assets.Write("build.json", R"({"scenes": ["Level", "Yard"]})");
        assets.Write(std::string("scenes/") + scene.name + ".json", Level(scene.pillarX));
    }
    for (int round = 1; round <= 2; ++round)
        for (const Scene& scene : scenes) {
            SCOPED_TRACE(std::string(scene.folder) + " " + scene.name + ", round " + std::to_string(round));
            engine::AssetStore::SetFolder(dir / scene.folder);
            const Loaded loaded = LoadScene(scene.name);
            EXPECT_TRUE(loaded.hasMesh);
            EXPECT_EQ(loaded.baked, round == 1) << loaded.log;
        }
    engine::AssetStore::SetFolder({});
    EXPECT_EQ(NavMeshFilesIn(dir / "cache"), 4);
    EXPECT_EQ(NavMeshFilesIn(dir / "game"), 0);
    EXPECT_EQ(NavMeshFilesIn(dir / "mod"), 0);
}

// Sets environment variables for a scope, putting back what was there.
class Environment {
public:
    void Unset(const char* name) {
        const char* before = std::getenv(name);
        m_Saved.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
        unsetenv(name);
    }
    ~Environment() {
        for (const auto& [name, value] : m_Saved)
            if (value) setenv(name.c_str(), value->c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_Saved;
};

// A cache that cannot be written costs a bake at every load, never the mesh: a warning, no error.
TEST(NavMeshCache, ACacheThatCannotBeWrittenIsAWarning) {
    TempDir dir;
    tarrow_test::AssetFolder assets{dir / "assets"};
    assets.Write("build.json", R"({"scenes": ["Level"]})");
    assets.Write("scenes/Level.json", Level(3));
    std::ofstream(dir / "a-file") << "not a folder";
    struct Case {
        const char* name;
        const char* cacheFolder;  // below the test's folder; null: none at all (no option, variable or home)
        const char* warning;
    };
    for (const Case& c : {Case{"the cache is a file", "a-file/cache", "cannot make the folder"},
                          Case{"no cache folder", nullptr, "there is no cache folder"}}) {
        SCOPED_TRACE(c.name);
        Environment environment;
        std::optional<CacheAt> cache;
        if (c.cacheFolder) {
            cache.emplace(dir / c.cacheFolder);
        } else {
            for (const char* name : {"TARROW_CACHE", "XDG_CACHE_HOME", "HOME"}) environment.Unset(name);
            ASSERT_EQ(engine::UserCache::Folder(), fs::path());
        }
        for (int load = 1; load <= 2; ++load) {
            const Loaded loaded = LoadScene("Level");
            EXPECT_TRUE(loaded.hasMesh);
            EXPECT_TRUE(loaded.baked);
            EXPECT_EQ(loaded.errors, 0) << loaded.log;
            EXPECT_EQ(loaded.warnings, 1) << loaded.log;
            EXPECT_NE(loaded.log.find(c.warning), std::string::npos) << loaded.log;
            EXPECT_NE(loaded.log.find("baked but not saved"), std::string::npos) << loaded.log;
        }
        EXPECT_EQ(NavMeshFilesIn(dir.path()), 0);
    }
}

}  // namespace
}  // namespace nav_test
