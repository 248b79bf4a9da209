// Navigation meshes: queries on them, their saved files (the same paths after a load; corrupt or stale files
// baked again with a warning naming them), re-baking a part, and the build check's report of stale meshes.
#include <gtest/gtest.h>

#include <fstream>

#include "data/DataTestTypes.h"
#include "data/TempDir.h"
#include "engine/nav/NavSceneFiles.h"
#include "engine/scene/Scene.h"
#include "nav/NavFixture.h"

namespace nav_test {
namespace {

using tarrow_test::TempDir;

// Ground with a few obstacles, small tiles so the level spans several.
class ObstacleGround : public NavTest {
protected:
    // Tests pass this same object to each bake or load and may change it in between; a saved mesh
    // made with other settings counts as stale.
    NavMeshBuildSettings settings;
    void SetUp() override {
        // The tests need more than one tile: the re-bake of an area is expected to touch fewer
        // tiles than the whole mesh has.
        settings.tileSize = 48;
        Ground();
        Box("Crate A", {4, 1, 2}, {2, 2, 2});
        Box("Crate B", {-5, 1, -3}, {3, 2, 1});
        // Covers x from -7 to 7 and z from 7.5 to 8.5, so a path along x = 0 from z = 14 to z = 2
        // has to go round one end.
        Box("Wall", {0, 1, 8}, {14, 2, 1});
    }
};

// Gives one list of corners per pair, in the order of the pairs. The queries name no world or
// mesh, so call this once the mesh to be judged is in place. The result of each query is dropped;
// a caller that needs real paths must check that the lists are not empty.
std::vector<std::vector<Vector3>> PathsOf(const std::vector<std::pair<Vector3, Vector3>>& ends) {
    std::vector<std::vector<Vector3>> paths;
    for (auto [from, to] : ends) {
        NavMeshPath path;
        NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path);
        paths.push_back(path.corners);
    }
    return paths;
}

// The straight lines of the second and third pairs are blocked, so their paths must turn: the
// second meets the wall, and the third enters Crate A at x = 5, where z = 2 - 3 × 5/17, about
// 1.12, within the crate's 1 to 3.
const std::vector<std::pair<Vector3, Vector3>> kEnds = {
    {{-15, 0, -15}, {15, 0, 15}}, {{0, 0, 14}, {0, 0, 2}}, {{8, 0, 2}, {-9, 0, -3}}, {{-15, 0, 15}, {15, 0, -15}}};

TEST_F(ObstacleGround, QueriesAnswerOnTheMesh) {
    ASSERT_TRUE(navigation().Bake(settings));
    EXPECT_GT(navigation().tileCount(), 1);
    NavMeshHit hit;
    // The point is 1.2 above the ground, within the allowed 2; the one tried next is 5 above it.
    // The same hit is reused, so a failed query must also reset its flag.
    ASSERT_TRUE(NavMesh::SamplePosition({1, 1.2f, 1}, hit, 2.0f));
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
    EXPECT_FALSE(NavMesh::SamplePosition({1, 5, 1}, hit, 2.0f)) << "farther than the distance allowed";
    EXPECT_FALSE(hit.hit);
    // Round the wall: longer than the straight line, complete.
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, 14}, {0, 0, 2}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // Start, end and at least one turn between them.
    EXPECT_GE(path.corners.size(), 3u);
    // A straight walk into the wall stops at it; one along open ground does not.
    EXPECT_TRUE(NavMesh::Raycast({0, 0, 14}, {0, 0, 2}, hit));
    // The wall's face towards the start is at z = 8 + 0.5 = 8.5. The walk has to end before that
    // face, but no more than 1.1 short of it.
    EXPECT_GT(hit.position.z, 8.5f);
    EXPECT_LT(hit.position.z, 9.6f);
    // Along z = -10 nothing is in the way: the nearest box, Crate B, reaches only to z = -3.5.
    EXPECT_FALSE(NavMesh::Raycast({-15, 0, -10}, {15, 0, -10}, hit));
}

TEST_F(ObstacleGround, ASavedMeshLoadsAndGivesTheSamePaths) {
    TempDir dir;
    const auto file = dir / "Level.navmesh";
    // No file exists yet, so this call bakes and also writes the file that the second call reads.
    ASSERT_EQ(navigation().LoadOrBake(file, settings), NavigationWorld::MeshSource::Baked);
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto baked = PathsOf(kEnds);
    // Drops the mesh in memory, so the paths compared later come from the file.
    navigation().Clear();
    {
        LogCapture log;
        ASSERT_EQ(navigation().LoadOrBake(file, settings), NavigationWorld::MeshSource::Loaded);
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0);
    }
    const auto loaded = PathsOf(kEnds);
    ASSERT_EQ(loaded.size(), baked.size());
    for (size_t i = 0; i < baked.size(); ++i) {
        // Without this, two empty paths would count as equal and prove nothing.
        EXPECT_FALSE(baked[i].empty());
        EXPECT_EQ(loaded[i], baked[i]) << "path " << i;
    }
}

// One way to spoil a good mesh file in place, with the text that the warning about it must
// contain.
struct DamageCase {
    const char* name;
    void (*damage)(const std::filesystem::path& file);
    const char* warning;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DamageCase; without it a failing case is printed as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one ObstacleGround already has.
class DamagedMeshFile : public ObstacleGround, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedMeshFile, IsBakedAgainWithAWarningNamingIt) {
    TempDir dir;
    const auto file = dir / "Level.navmesh";
    ASSERT_EQ(navigation().LoadOrBake(file, settings), NavigationWorld::MeshSource::Baked);
    const auto good = PathsOf(kEnds);
    GetParam().damage(file);
    navigation().Clear();
    {
        LogCapture log;
        EXPECT_EQ(navigation().LoadOrBake(file, settings), NavigationWorld::MeshSource::Baked);
        // Two counts, one for the path and one for the reason; each must appear in exactly one
        // warning.
        EXPECT_EQ(log.Count(file.string(), LogLevel::Warning), 1);
        EXPECT_EQ(log.Count(GetParam().warning, LogLevel::Warning), 1);
    }
    EXPECT_EQ(PathsOf(kEnds), good);
    // The file was saved again, whole.
    navigation().Clear();
    // Loading now succeeds only if the bake above replaced the damaged file.
    EXPECT_EQ(navigation().LoadOrBake(file, settings), NavigationWorld::MeshSource::Loaded);
}

// Keeps the first half: a file of 1000 bytes is left with 500.
void Truncate(const std::filesystem::path& file) {
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
}
// Changes one byte a third of the way in, such as byte 300 of 900. The size stays the same, so the
// damage shows only in the content.
void FlipAByte(const std::filesystem::path& file) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(std::filesystem::file_size(file) / 3));
    char c = 0;
    f.read(&c, 1);
    // The read moved the position on by one, and a file stream needs a seek between reading and
    // writing.
    f.seekp(static_cast<std::streamoff>(std::filesystem::file_size(file) / 3));
    // XOR with any value other than zero is sure to change the byte, whatever it was.
    c = static_cast<char>(c ^ 0x5a);
    f.write(&c, 1);
}
void Garbage(const std::filesystem::path& file) { std::ofstream(file, std::ios::trunc) << "{\"not\": \"a mesh\"}"; }
// Opening with trunc already cuts the file to zero bytes; nothing is written after that.
void Empty(const std::filesystem::path& file) { std::ofstream(file, std::ios::trunc).flush(); }

INSTANTIATE_TEST_SUITE_P(NavMeshFiles, DamagedMeshFile,
                         ::testing::Values(DamageCase{"cut_short", &Truncate, "is corrupt"},
                                           DamageCase{"a_byte_changed", &FlipAByte, "is corrupt"},
                                           DamageCase{"another_file", &Garbage, "is corrupt"},
                                           DamageCase{"empty", &Empty, "is corrupt"}));

TEST_F(ObstacleGround, AStaleSavedMeshIsBakedAgainWithAWarningNamingIt) {
    TempDir dir;
    const auto file = dir / "Level.navmesh";
    ASSERT_EQ(navigation().LoadOrBake(file, settings), NavigationWorld::MeshSource::Baked);
    struct Change {
        const char* name;
        // A std::function, not a plain function pointer as in DamageCase, because the changes
        // capture the crate and the fixture.
        std::function<void()> apply;
    };
    GameObject* crate = world.Find("Crate A");
    const std::vector<Change> changes = {
        {"a collider moved", [&] { crate->transform().SetPosition({-10, 1, 12}); }},
        {"a collider added", [&] { Box("Crate C", {10, 1, -10}, {2, 2, 2}); }},
        {"the settings changed", [&] { settings.agentRadius = 0.3f; }},
    };
    // The changes add up, and their order matters little because each LoadOrBake saves the file
    // again. Each change is therefore measured against the state just before it, and gives one
    // warning of its own.
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply();
        navigation().Clear();
        LogCapture log;
        EXPECT_EQ(navigation().LoadOrBake(file, settings), NavigationWorld::MeshSource::Baked);
        EXPECT_EQ(log.Count(file.string() + " is stale", LogLevel::Warning), 1);
        const auto rebaked = PathsOf(kEnds);
        // Bakes directly, without the file, to have something independent to compare the first
        // result with.
        navigation().Bake(settings);
        EXPECT_EQ(PathsOf(kEnds), rebaked) << "the same mesh as a fresh bake";
    }
}

TEST_F(ObstacleGround, RebakingAnAreaTakesInWhatChangedThere) {
    ASSERT_TRUE(navigation().Bake(settings));
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::Raycast({-15, 0, -12}, {15, 0, -12}, hit));
    // Spans x from -0.5 to 0.5 and z from -16 to -8, right across the line z = -12 that was clear
    // a moment ago.
    Box("Barrier", {0, 1, -12}, {1, 2, 8});
    EXPECT_FALSE(NavMesh::Raycast({-15, 0, -12}, {15, 0, -12}, hit)) << "the mesh is as baked until re-baked";
    Bounds area;
    // The barrier's own extent in z, and half a unit more on either side in x.
    area.SetMinMax({-1, 0, -16}, {1, 2, -8});
    const int tiles = navigation().RebakeArea(area);
    EXPECT_GE(tiles, 1);
    // Fewer tiles than the whole mesh has, so this was not a full bake under another name.
    EXPECT_LT(tiles, navigation().tileCount());
    EXPECT_TRUE(NavMesh::Raycast({-15, 0, -12}, {15, 0, -12}, hit));
    // The walk comes from x = -15 and must stop on the near side of the barrier, whose face is at
    // x = -0.5.
    EXPECT_LT(hit.position.x, 0.0f);
}

// %X% is a marker that Level replaces; until then the text is not valid JSON.
const char* const kLevel = R"({"objects": [
  {"name": "Navigation", "components": [{"type": "NavMeshSurface", "fields": {"settings": {"agentRadius": 0.4}}}]},
  {"name": "Ground", "static": true, "transform": {"position": [0, -0.5, 0]},
   "components": [{"type": "BoxCollider", "fields": {"size": [30, 1, 30]}}]},
  {"name": "Pillar", "static": true, "transform": {"position": [%X%, 1, 0]},
   "components": [{"type": "BoxCollider", "fields": {"size": [2, 2, 2]}}]}
]})";

// Level("-4") puts the pillar at [-4, 1, 0]. The 3 is the length of the marker. If the marker were
// gone from the text, find would give npos and replace would throw std::out_of_range.
std::string Level(const std::string& x) {
    std::string text = kLevel;
    text.replace(text.find("%X%"), 3, x);
    return text;
}

// Keeps the warnings that speak of a navigation mesh, one per line, so that others from the build
// check do not disturb the tests. An empty result means there were none. It depends on that
// wording staying in the messages.
std::string NavMeshWarnings(const engine::DataErrors& warnings) {
    std::string found;
    for (const auto& w : warnings)
        if (w.ToString().find("navigation mesh") != std::string::npos) found += w.ToString() + "\n";
    return found;
}

TEST(NavMeshBuildCheck, ReportsAMissingOrStaleMeshUntilBaked) {
    TempDir dir;
    tarrow_test::AssetFolder assets{dir / "assets"};
    assets.Write("build.json", R"({"scenes": ["Level"]})");
    assets.Write("scenes/Level.json", Level("3"));
    engine::DataErrors warnings;
    // The returned list is of errors and stays empty throughout: a mesh that is absent or stale is
    // reported only as a warning.
    EXPECT_TRUE(engine::SceneManager::ValidateBuild(&warnings).empty());
    std::string found = NavMeshWarnings(warnings);
    EXPECT_NE(found.find("scenes/Level.navmesh"), std::string::npos) << found;
    EXPECT_NE(found.find("tarrow --bake Level"), std::string::npos) << found;

    ASSERT_TRUE(engine::BakeSceneNavMesh("Level"));
    // The list is reused, so it is emptied to judge each check by its own warnings.
    warnings.clear();
    EXPECT_TRUE(engine::SceneManager::ValidateBuild(&warnings).empty());
    EXPECT_EQ(NavMeshWarnings(warnings), "");

    // Moves the pillar from x = 3 to x = -4 while the saved mesh still fits the old place.
    assets.Write("scenes/Level.json", Level("-4"));
    warnings.clear();
    EXPECT_TRUE(engine::SceneManager::ValidateBuild(&warnings).empty());
    found = NavMeshWarnings(warnings);
    EXPECT_NE(found.find("is stale"), std::string::npos) << found;
}

TEST(NavMeshBuildCheck, ALoadedSceneUsesItsBakedMesh) {
    TempDir dir;
    tarrow_test::AssetFolder assets{dir / "assets"};
    assets.Write("build.json", R"({"scenes": ["Level", "Plain"]})");
    assets.Write("scenes/Level.json", Level("3"));
    // Has no NavMeshSurface, so once loaded it must leave the world without a mesh.
    assets.Write("scenes/Plain.json", R"({"objects": [{"name": "Camera"}]})");
    ASSERT_TRUE(engine::BakeSceneNavMesh("Level"));
    engine::World world;
    // Capturing starts before the load, so a warning or bake message from the load or the first
    // frame is caught.
    LogCapture log;
    // What survives from an earlier scene is not the level's ground: it does not make the saved mesh stale.
    GameObject* survivor = world.CreateGameObject("Survivor");
    survivor->AddComponent<BoxCollider>()->size = {3, 3, 3};
    Object::DontDestroyOnLoad(survivor);
    auto& scenes = world.GetSubsystem<engine::SceneManager>();
    ASSERT_TRUE(scenes.Load("Level"));
    scenes.FinishPendingLoad();
    // The mesh is brought in by the scene's first frame, so the checks have to wait for this step.
    world.Step(1.0f / 60.0f);
    EXPECT_TRUE(world.GetSubsystem<engine::NavigationWorld>().hasNavMesh());
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0);
    EXPECT_FALSE(log.Contains("Baked the navigation mesh")) << "loaded, not baked";

    // The next scene has no navigation: the mesh went with the one before.
    ASSERT_TRUE(scenes.Load("Plain"));
    scenes.FinishPendingLoad();
    world.Step(1.0f / 60.0f);
    EXPECT_FALSE(world.GetSubsystem<engine::NavigationWorld>().hasNavMesh());
}

}  // namespace
}  // namespace nav_test

namespace nav_test {
namespace {

TEST_F(ObstacleGround, AMeshThatCannotBeSavedIsStillUsed) {
    TempDir dir;
    // The parent folder is never made, so the save fails while the bake itself works.
    const auto file = dir / "no-such-folder" / "Level.navmesh";
    LogCapture log;
    EXPECT_EQ(navigation().LoadOrBake(file, settings), NavigationWorld::MeshSource::Baked);
    EXPECT_TRUE(navigation().hasNavMesh());
    // LoadOrBake reports the failed save as a warning because the caller still gets a usable mesh;
    // a direct Save, in the next test, logs an error.
    EXPECT_EQ(log.Count("baked but not saved", LogLevel::Warning), 1);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".writing")) << "no half-written file is left behind";
}

TEST_F(ObstacleGround, AFailedSaveLeavesTheGoodFileAsItWas) {
    TempDir dir;
    const auto file = dir / "Level.navmesh";
    ASSERT_EQ(navigation().LoadOrBake(file, settings), NavigationWorld::MeshSource::Baked);
    const auto before = std::filesystem::file_size(file);
    // The temporary it would write is a folder: the write fails before the good file is touched.
    std::filesystem::create_directory(file.string() + ".writing");
    LogCapture log;
    EXPECT_FALSE(navigation().Save(file));
    EXPECT_EQ(log.Count("the previous file, if any, is unchanged", LogLevel::Error), 1);
    EXPECT_EQ(std::filesystem::file_size(file), before);
    navigation().Clear();
    // An equal size alone would not show that the bytes survived; loading the file without a new
    // bake does.
    EXPECT_EQ(navigation().LoadOrBake(file, settings), NavigationWorld::MeshSource::Loaded);
}

}  // namespace
}  // namespace nav_test
