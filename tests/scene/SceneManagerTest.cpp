/*
 * Tests how scenes are replaced, loaded in the background and validated, mostly on small JSON
 * asset folders the tests write themselves. A load asked for through SceneManager replaces the
 * scene only while a World is stepped, so the tests ask, step frames, then look at the active
 * scene, the objects, the loaded events and the lifecycle log. StepUntil drives background loads
 * until their operation reaches the wanted state. A second fixture compares pointers between what
 * the store held before a load and what the level uses after it. The validation tests need no
 * World and check the error list alone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "data/DataTestTypes.h"
#include "data/TempDir.h"
#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/scene/Scene.h"

namespace {

using namespace tarrow_test;
using engine::GameObject;
using engine::SceneManager;

// Gives the JSON of a scene with one object, tagged "ai" and carrying a TestProbe, whose calls
// show up in LifecycleLog under the object's name. The name goes in unescaped, so it must hold no
// quotes or backslashes.
std::string Scene(const std::string& objectName) {
    return R"({"objects": [{"name": ")" + objectName + R"(", "tag": "ai", "components": [{"type": "TestProbe"}]}]})";
}

// Member order matters: `assets` is built from `dir`, so `dir` must come first, and destruction
// runs backwards, so the world goes before the folder its files came from.
class SceneManagerTest : public ::testing::Test {
protected:
    TempDir dir;
    AssetFolder assets{dir / "assets"};
    engine::World world;
    std::vector<std::string> loaded;

    void SetUp() override {
        LifecycleLog().clear();
        // A scene's place in the list is its build index: Menu 0, Level 1, Broken 2. The text
        // holds a // line, so the reader has to accept comments in its JSON.
        assets.Write("build.json", R"({
            // build index order
            "scenes": ["Menu", "Level", "Broken"],
            "tags": ["ai"],
            "layers": {"9": "Enemy"}
        })");
        assets.Write("scenes/Menu.json", Scene("MenuCamera"));
        assets.Write("scenes/Level.json", Scene("LevelCamera"));
        assets.Write("scenes/Broken.json", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
        // Each event is kept as name#index, for example "Menu#0", so one vector comparison checks
        // the scenes, their indexes, their order and that none was reported twice.
        SceneManager::Instance().sceneLoaded.Subscribe(
            [this](const engine::Scene& scene) { loaded.push_back(scene.name + "#" + std::to_string(scene.buildIndex)); });
    }
    void Frame() { world.Step(1.0f / 60.0f); }
};

TEST_F(SceneManagerTest, LoadsByNameAndIndexAtTheEndOfTheFrame) {
    EXPECT_FALSE(SceneManager::GetActiveScene().IsValid());
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 3);
    EXPECT_EQ(engine::Layers::NameToLayer("Enemy"), 9) << "the build list names layers";

    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    EXPECT_EQ(GameObject::Find("MenuCamera"), nullptr) << "the change waits for the end of the frame";
    Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Menu");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 0);
    ASSERT_NE(GameObject::FindWithTag("ai"), nullptr);

    // Index 1 is the second entry, Level. The step below first runs MenuCamera's Start, as Menu
    // came in at the end of the step before, and then swaps the scenes.
    ASSERT_TRUE(SceneManager::LoadScene(1));
    Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Level");
    EXPECT_EQ(GameObject::Find("MenuCamera"), nullptr);
    EXPECT_NE(GameObject::Find("LevelCamera"), nullptr);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Menu#0", "Level#1"}));
    // LevelCamera came in at the end of the last step, so its Start needs one more; without this
    // frame the log would lack its last entry.
    Frame();
    EXPECT_EQ(LifecycleLog(), (std::vector<std::string>{"Awake MenuCamera", "OnEnable MenuCamera", "Start MenuCamera",
                                                        "OnDestroy MenuCamera", "Awake LevelCamera",
                                                        "OnEnable LevelCamera", "Start LevelCamera"}));
}

TEST_F(SceneManagerTest, ObjectsMarkedToSurviveStay) {
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    Frame();
    GameObject* loader = world.CreateGameObject("_DPLoadScreen");
    loader->AddComponent<TestMarker>()->m_Value = 42;
    engine::Object::DontDestroyOnLoad(loader);
    // The child is never marked itself: it is attached after its parent was marked and has to
    // survive through that parent alone.
    GameObject* child = world.CreateGameObject("child of survivor");
    child->transform().SetParent(&loader->transform());
    world.CreateGameObject("plain");

    for (const char* next : {"Level", "Menu", "Level"}) {
        ASSERT_TRUE(SceneManager::LoadScene(next));
        Frame();
    }
    EXPECT_EQ(GameObject::Find("_DPLoadScreen"), loader);
    EXPECT_EQ(loader->GetComponent<TestMarker>()->m_Value, 42);
    EXPECT_EQ(GameObject::Find("_DPLoadScreen/child of survivor"), child);
    EXPECT_EQ(GameObject::Find("plain"), nullptr);
    // The survivors carry a TestMarker or nothing, so the single probe is LevelCamera's; an object
    // kept from one of the earlier scenes would raise the count to 2 or more.
    EXPECT_EQ(world.FindObjectsOfType<TestProbe>().size(), 1u) << "only the last scene's objects";
}

TEST_F(SceneManagerTest, ABrokenOrUnknownSceneLeavesTheCurrentOneRunning) {
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    Frame();
    GameObject* camera = GameObject::Find("MenuCamera");
    struct Case {
        const char* what;
        std::function<bool()> load;
        const char* logged;
    };
    // With three scenes in the list the valid indexes are 0 to 2, so 3 is the first one past the
    // end.
    const Case cases[] = {
        {"broken file", [] { return SceneManager::LoadScene("Broken"); }, "unknown component type \"Nope\""},
        {"not in the build list", [] { return SceneManager::LoadScene("Level_9"); },
         "scene \"Level_9\" is not in the build list"},
        {"index past the list", [] { return SceneManager::LoadScene(3); }, "no scene has build index 3"},
        {"negative index", [] { return SceneManager::LoadScene(-1); }, "no scene has build index -1"},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        EXPECT_FALSE(c.load()) << c.what;
        EXPECT_TRUE(log.Contains(c.logged)) << c.what;
        // A change queued by mistake would only show at the end of a step. Comparing the camera's
        // pointer then also rules out that Menu was torn down and built again.
        Frame();
        EXPECT_EQ(SceneManager::GetActiveScene().name, "Menu") << c.what;
        EXPECT_EQ(GameObject::Find("MenuCamera"), camera) << c.what;
    }
    EXPECT_EQ(loaded, (std::vector<std::string>{"Menu#0"}));
}

// Steps frames until `done` or a generous bound; the worker thread reads the files meanwhile.
template <class Predicate>
bool StepUntil(engine::World& world, Predicate done) {
    // With the sleep the bound comes to at least 5000 × 200 µs = 1 s of waiting, so a load that
    // never ends fails the test instead of hanging it.
    for (int frame = 0; frame < 5000; ++frame) {
        if (done()) return true;
        world.Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
}

TEST_F(SceneManagerTest, BackgroundLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    Frame();
    // A level big enough to be read over several polls, with a template it leads to.
    std::string level = R"({"objects": [)";
    for (int i = 0; i < 400; ++i) level += std::string(i ? "," : "") + R"({"name": "Crate", "template": "templates/Crate.json"})";
    // Replaces the one-object level from SetUp. It must be written before the load is asked for,
    // since the worker reads the file from then on.
    assets.Write("scenes/Level.json", level + R"(, {"name": "LevelCamera", "components": [{"type": "TestProbe"}]}]})");
    assets.Write("templates/Crate.json", R"({"name": "Crate", "components": [{"type": "TestMarker"}]})");

    auto operation = SceneManager::LoadSceneAsync("Level");
    // Set before the first step, as the scene could otherwise change before the hold is in place.
    operation->allowSceneActivation = false;
    EXPECT_EQ(operation->progress(), 0.0f);
    std::vector<float> seen;
    // The predicate runs before each step and records the progress, so `seen` holds one value for
    // every poll and ends with the first one at or above 0.9.
    ASSERT_TRUE(StepUntil(world, [&] {
        seen.push_back(operation->progress());
        return operation->progress() >= 0.9f;
    }));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 0.9f);
    EXPECT_FALSE(operation->isDone());

    // Held: the menu keeps running, the level's objects are not awake.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(operation->progress(), 0.9f);
    EXPECT_FALSE(operation->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Menu");
    EXPECT_NE(GameObject::Find("MenuCamera"), nullptr);
    EXPECT_EQ(GameObject::Find("LevelCamera"), nullptr);
    // Find only shows that the object is not in the scene; the log also rules out that its Awake
    // ran while the level was held.
    EXPECT_EQ(std::count(LifecycleLog().begin(), LifecycleLog().end(), "Awake LevelCamera"), 0);

    operation->allowSceneActivation = true;
    Frame();
    EXPECT_TRUE(operation->isDone());
    EXPECT_FALSE(operation->failed());
    EXPECT_EQ(operation->progress(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Level");
    // One marker for each crate gives 400. The marker of the template itself is not counted, or
    // the result would be 401.
    EXPECT_EQ(world.FindObjectsOfType<TestMarker>().size(), 400u);
    EXPECT_EQ(GameObject::Find("MenuCamera"), nullptr);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Menu#0", "Level#1"}));
}

TEST_F(SceneManagerTest, BackgroundLoadWithActivationAllowedFinishesOnItsOwn) {
    auto operation = SceneManager::LoadSceneAsync(1);
    ASSERT_TRUE(StepUntil(world, [&] { return operation->isDone(); }));
    EXPECT_FALSE(operation->failed());
    EXPECT_EQ(operation->progress(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Level");
}

TEST_F(SceneManagerTest, BrokenBackgroundLoadEndsFailedAndKeepsTheScene) {
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    Frame();
    // Starts before the requests, since a refusal may be logged as soon as the load is asked for.
    engine::LogCapture log;
    // The braced list is built whole before the loop starts, so both loads are asked for before
    // the first step. Broken fails on its contents, Nowhere on its absence from the list. Both
    // must still end as done, or a caller polling isDone would wait for ever.
    for (auto operation : {SceneManager::LoadSceneAsync("Broken"), SceneManager::LoadSceneAsync("Nowhere")}) {
        ASSERT_TRUE(StepUntil(world, [&] { return operation->isDone(); }));
        EXPECT_TRUE(operation->failed());
        EXPECT_FALSE(operation->errors().empty());
    }
    EXPECT_TRUE(log.Contains("unknown component type \"Nope\""));
    EXPECT_TRUE(log.Contains("\"Nowhere\" is not in the build list"));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Menu");
    EXPECT_NE(GameObject::Find("MenuCamera"), nullptr);
}

TEST_F(SceneManagerTest, ANewerLoadAbandonsAHeldOne) {
    auto held = SceneManager::LoadSceneAsync("Level");
    held->allowSceneActivation = false;
    ASSERT_TRUE(StepUntil(world, [&] { return held->progress() >= 0.9f; }));
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    // Both flags are checked before another step: the held operation ends inside the LoadScene
    // call, so whoever polls it is not left waiting. Allowing its activation afterwards must not
    // bring it back.
    EXPECT_TRUE(held->isDone());
    EXPECT_TRUE(held->failed());
    held->allowSceneActivation = true;
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Menu");
    EXPECT_EQ(GameObject::Find("LevelCamera"), nullptr);
}

TEST(SceneValidation, ReportsEveryErrorOfTheBuild) {
    TempDir dir;
    AssetFolder assets{dir / "assets"};
    assets.Write("build.json", R"({"scenes": ["Good", "Bad", "Missing"]})");
    assets.Write("scenes/Good.json", R"({"objects": [{"name": "A", "template": "templates/Used.json"}]})");
    assets.Write("templates/Used.json", R"({"components": [{"type": "TestMarker", "fields": {"m_Value": 1}}]})");
    assets.Write("scenes/Bad.json", R"({"objects": [{"tag": "Nope"}, {"components": [{"type": "Nope"}]}]})");
    // No scene refers to this template, nor to the files in settings and notes, so errors from
    // them show that the whole folder is checked and not only what the scenes reach.
    assets.Write("templates/Unused.json", R"({"components": [{"type": "TestMarker", "fields": {"m_Valeu": 1}}]})");
    assets.Write("settings/Broken.json", R"({"type": "TestSettings", "fields": {"m_FieldOfView": "wide"}})");
    assets.Write("notes/Syntax.json", "{ nope }");

    engine::DataErrors errors = SceneManager::ValidateBuild();
    std::string all;
    for (const auto& e : errors) all += e.ToString() + "\n";
    // Seven texts stand for six errors: the two about Unused.json are parts of one. The others are
    // two in Bad.json and one each for Missing, Broken and Syntax.
    for (const char* expected : {"scenes/Bad.json:1: GameObject (/objects/0/tag): unknown tag", "unknown component type \"Nope\"",
                                 "scenes/Missing.json: missing file", "templates/Unused.json:1:",
                                 "unknown field \"m_Valeu\"", "settings/Broken.json:1:", "notes/Syntax.json:1:"})
        EXPECT_NE(all.find(expected), std::string::npos) << expected << " in\n" << all;
    EXPECT_EQ(errors.size(), 6u) << all;

    // Shortening the list is not enough, as files outside it are checked too, so the faulty ones
    // are deleted. The second run must reflect the folder as it is now.
    assets.Write("build.json", R"({"scenes": ["Good"]})");
    std::filesystem::remove_all(assets.root() / "settings");
    std::filesystem::remove_all(assets.root() / "notes");
    std::filesystem::remove(assets.root() / "templates" / "Unused.json");
    std::filesystem::remove(assets.root() / "scenes" / "Bad.json");
    EXPECT_TRUE(SceneManager::ValidateBuild().empty());
}

}  // namespace

namespace {

// A clip the build did not make yet (the build folder's assets/audio/ is generated) is named with the way to make it, and so is
// the place that uses it.
TEST(SceneValidation, AMissingClipSaysHowItIsMadeAndWhereItIsUsed) {
    TempDir dir;
    AssetFolder assets{dir / "assets"};
    assets.Write("build.json", R"({"scenes": ["Hall"]})");
    // The component stands on the second line of this text, which is where the ":2:" in the
    // expected message comes from.
    assets.Write("scenes/Hall.json", R"({"objects": [{"name": "Radio",
        "components": [{"type": "AudioSource", "fields": {"clip": {"asset": "audio/hum.wav"}}}]}]})");
    engine::DataErrors errors = SceneManager::ValidateBuild();
    std::string all;
    for (const auto& e : errors) all += e.ToString() + "\n";
    for (const char* expected : {"audio/hum.wav: missing file (the game's clips are made at build time: cmake --build",
                                 "--target audio_assets)",
                                 "scenes/Hall.json:2: Radio (/objects/0/components/0/fields/clip): AudioSource.clip: "
                                 "asset \"audio/hum.wav\": missing file"})
        EXPECT_NE(all.find(expected), std::string::npos) << expected << " in\n" << all;
    EXPECT_EQ(errors.size(), 2u) << all;
}

// The data the game ships must load: every scene of the build list and every file of assets/.
TEST(SceneValidation, ShippedAssetsLoad) {
    engine::AssetStore::SetFolder(TARROW_ASSET_DIR);
    engine::DataErrors errors = engine::SceneManager::ValidateBuild();
    // The folder is a class-wide setting, so it is put back before the check; otherwise later
    // tests in the process would go on with the shipped assets.
    engine::AssetStore::SetFolder({});
    std::string all;
    for (const auto& e : errors) all += e.ToString() + "\n";
    EXPECT_TRUE(errors.empty()) << all;
}

}  // namespace

namespace {

// A loading screen's way: as soon as one scene is in, the next is asked for from its loaded event.
TEST_F(SceneManagerTest, ALoadMayBeAskedForWhileAnotherFinishes) {
    std::shared_ptr<engine::AsyncOperation> next;
    // The request is made from Menu's loaded event, while `first` is still finishing, and must not
    // mark it as abandoned. The `!next` test keeps it to a single request.
    SceneManager::Instance().sceneLoaded.Subscribe([&](const engine::Scene& scene) {
        if (scene.name == "Menu" && !next) next = SceneManager::LoadSceneAsync("Level");
    });
    auto first = SceneManager::LoadSceneAsync("Menu");
    // `next` stays null until Menu's event has fired, so the predicate tests the pointer before
    // using it.
    ASSERT_TRUE(StepUntil(world, [&] { return next && next->isDone(); }));
    EXPECT_TRUE(first->isDone());
    EXPECT_FALSE(first->failed()) << "the first load did replace the scene";
    EXPECT_FALSE(next->failed());
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Level");
    EXPECT_EQ(loaded, (std::vector<std::string>{"Menu#0", "Level#1"}));
}

}  // namespace

// A level that uses what the running game already loaded (a named asset, a template, a component of a template)
// and brings assets and templates of its own, one of which refers to an asset the game had.
class BackgroundBuildTest : public SceneManagerTest {
protected:
    // The base must run first: it writes the build list and a plain Level.json, and the level
    // written here has to replace that one.
    void SetUp() override {
        SceneManagerTest::SetUp();
        assets.Write("data/Settings.json", R"({"type": "TestSettings", "fields": {"m_FieldOfView": 60}})");
        assets.Write("data/Fresh.json",
                     R"({"type": "TestSettings", "fields": {"m_Fallback": {"asset": "data/Settings.json"}}})");
        assets.Write("templates/Crate.json", R"({"name": "Crate", "components": [{"type": "TestMarker"}]})");
        assets.Write("templates/Guard.json", R"({"name": "Guard", "components": [{"type": "TestMarker"}, {"type": "TestProbe"}],
            "children": [{"name": "Eyes", "components": [{"type": "TestMarker"}]}]})");
        assets.Write("templates/Barrel.json", R"({"name": "Barrel", "components": [{"type": "TestMarker"}]})");
        // Keeper refers to what a test may have loaded beforehand, Newcomer to Fresh and Barrel.
        // m_Partner names a template file but ends up as the TestProbe on Guard's root. The array
        // is left open for the crates appended below.
        std::string level = R"({"objects": [
            {"name": "Keeper", "components": [{"type": "TestProbe", "fields": {
                "m_Settings": {"asset": "data/Settings.json"}, "m_Spawn": {"template": "templates/Crate.json"},
                "m_Partner": {"template": "templates/Guard.json"}}}]},
            {"name": "Newcomer", "components": [{"type": "TestProbe", "fields": {
                "m_Settings": {"asset": "data/Fresh.json"}, "m_Spawn": {"template": "templates/Barrel.json"}}}]})";
        for (int i = 0; i < 300; ++i) level += R"(, {"name": "Crate", "template": "templates/Crate.json"})";
        assets.Write("scenes/Level.json", level + "]}");
    }
    engine::AssetStore& store() { return world.GetSubsystem<engine::AssetStore>(); }
    // Loads the level in the background and steps until it has replaced the current scene.
    void LoadLevelInTheBackground() {
        auto operation = SceneManager::LoadSceneAsync("Level");
        // ASSERT macros return from the function they stand in, so this helper has to return void.
        ASSERT_TRUE(StepUntil(world, [&] { return operation->isDone(); }));
        ASSERT_FALSE(operation->failed());
    }
    engine::DataErrors errors;
};

TEST_F(BackgroundBuildTest, BuildsOnTheWorkerAndSharesWhatTheGameHadLoaded) {
    // These loads must come before the level's: the three pointers are then the game's own copies,
    // against which the level's references are compared.
    auto* settings = dynamic_cast<TestSettings*>(store().LoadAsset("data/Settings.json", errors));
    GameObject* crate = store().LoadTemplate("templates/Crate.json", errors);
    GameObject* guard = store().LoadTemplate("templates/Guard.json", errors);
    ASSERT_TRUE(settings && crate && guard) << errors.size();
    LoadLevelInTheBackground();

    const auto markers = world.FindObjectsOfType<TestMarker>();
    ASSERT_EQ(markers.size(), 300u);
    for (TestMarker* marker : markers) ASSERT_NE(marker->madeOn, std::this_thread::get_id()) << "built on the worker";
    EXPECT_EQ(&markers.front()->gameObject().world(), &world);

    auto* keeper = GameObject::Find("Keeper")->GetComponent<TestProbe>();
    EXPECT_EQ(keeper->m_Settings.get(), settings) << "the asset the game had, not the worker's copy";
    EXPECT_EQ(keeper->m_Spawn.get(), crate);
    EXPECT_EQ(keeper->m_Partner.get(), guard->GetComponent<TestProbe>()) << "a component of a template the game had";

    // What came with the level is the store's now, by name, and refers to what the game had.
    auto* newcomer = GameObject::Find("Newcomer")->GetComponent<TestProbe>();
    ASSERT_TRUE(newcomer->m_Settings && newcomer->m_Spawn);
    EXPECT_EQ(store().LoadAsset("data/Fresh.json", errors), newcomer->m_Settings.get());
    EXPECT_EQ(store().LoadTemplate("templates/Barrel.json", errors), newcomer->m_Spawn.get());
    // Fresh.json came with the level, yet its reference has to lead to the settings the game
    // already had, not to a second copy.
    EXPECT_EQ(newcomer->m_Settings->m_Fallback.get(), settings);
    EXPECT_EQ(&newcomer->m_Spawn->world(), &world);
    EXPECT_TRUE(errors.empty());

    // Loading the level again keeps nothing twice: the worker's copies of what the store has are dropped.
    const std::size_t assetCount = world.assets().size();
    // Both totals are taken after the first load, so Fresh and Barrel are already in them. Each
    // further load swaps 302 scene objects (Keeper, Newcomer and 300 crates) for 302 new ones and
    // must leave the totals as they are.
    const std::size_t objectCount = world.objectCount();
    for (int i = 0; i < 3; ++i) LoadLevelInTheBackground();
    EXPECT_EQ(world.assets().size(), assetCount);
    EXPECT_EQ(world.objectCount(), objectCount);
    EXPECT_EQ(GameObject::Find("Keeper")->GetComponent<TestProbe>()->m_Settings.get(), settings);
}

TEST_F(BackgroundBuildTest, ATemplateChangedSinceTheGameLoadedItIsTheLevelsOwnCopy) {
    GameObject* crate = store().LoadTemplate("templates/Crate.json", errors);
    ASSERT_NE(crate, nullptr);
    // The file changes after the store has loaded it, so the worker reads two components where the
    // game's template has one, and neither can stand in for the other.
    assets.Write("templates/Crate.json",
                 R"({"name": "Crate", "components": [{"type": "TestMarker"}, {"type": "TestProbe"}]})");
    LoadLevelInTheBackground();
    // Lets some frames pass, so that a template released after the swap would be gone by the time
    // the pointer is read.
    for (int i = 0; i < 3; ++i) Frame();
    GameObject* spawn = GameObject::Find("Keeper")->GetComponent<TestProbe>()->m_Spawn.get();
    ASSERT_NE(spawn, nullptr) << "the level keeps what it was built with";
    EXPECT_NE(spawn, crate);
    EXPECT_NE(spawn->GetComponent<TestProbe>(), nullptr);
    EXPECT_EQ(store().LoadTemplate("templates/Crate.json", errors), crate) << "the store keeps its own";
    EXPECT_EQ(world.FindObjectsOfType<TestProbe>().size(), 302u) << "Keeper, Newcomer and the changed crates' probes";
}

// A mixer's group named inside its file ("#groups/SFx"): the game's own mixer when it had loaded the file, even if it
// never asked for the group; the level's mixer, now the store's, when it had not.
TEST_F(BackgroundBuildTest, AMixerGroupNamedInsideItsFileIsTheStoresOwn) {
    assets.Write("data/Mix.json", R"({"type": "AudioMixer", "fields": {"groups": [{"name": "SFx"}]}})");
    assets.Write("scenes/Level.json", R"({"objects": [{"name": "Speaker", "components": [
        {"type": "AudioSource", "fields": {"outputAudioMixerGroup": {"asset": "data/Mix.json#groups/SFx"}}}]}]})");
    // Looks the speaker up anew on each call, since a load replaces it and the last check below is
    // about a second world.
    auto group = [] { return GameObject::Find("Speaker")->GetComponent<engine::AudioSource>()->outputAudioMixerGroup.get(); };
    LoadLevelInTheBackground();
    ASSERT_NE(group(), nullptr);
    EXPECT_EQ(store().LoadAsset("data/Mix.json", errors), group()->audioMixer()) << "the level's mixer is the store's now";
    EXPECT_EQ(store().LoadAsset("data/Mix.json#groups/SFx", errors), group());

    engine::World fresh;  // a game that has loaded the mixer but never named its group
    auto* mixer = dynamic_cast<engine::AudioMixer*>(fresh.GetSubsystem<engine::AssetStore>().LoadAsset("data/Mix.json", errors));
    ASSERT_NE(mixer, nullptr);
    auto operation = SceneManager::LoadSceneAsync("Level");
    // LoadLevelInTheBackground steps the fixture's world, so the load into `fresh` has to be
    // stepped here.
    ASSERT_TRUE(StepUntil(fresh, [&] { return operation->isDone(); }));
    ASSERT_FALSE(operation->failed());
    EXPECT_EQ(group(), mixer->FindGroup("SFx"));
    EXPECT_TRUE(errors.empty());
}

// The game had the mixer and its groups and snapshot: the level's copies of all of them are dropped together, the
// groups with the mixer that owns them (a group freed with its mixer must not be looked at again), and the level
// plays into the game's own group.
TEST_F(BackgroundBuildTest, ALevelsCopyOfAMixerGoesWithItsGroups) {
    assets.Write("data/Mix.json", R"({"type": "AudioMixer", "fields": {"groups": [{"name": "SFx"}, {"name": "Music"}],
        "snapshots": [{"name": "Quiet", "groups": [{"group": "SFx", "volume": 0.5}]}]}})");
    assets.Write("scenes/Level.json", R"({"objects": [{"name": "Speaker", "components": [
        {"type": "AudioSource", "fields": {"outputAudioMixerGroup": {"asset": "data/Mix.json#groups/SFx"}}}]},
        {"name": "Radio", "components": [
        {"type": "AudioSource", "fields": {"outputAudioMixerGroup": {"asset": "data/Mix.json#groups/Music"}}}]}]})");
    auto* mixer = dynamic_cast<engine::AudioMixer*>(store().LoadAsset("data/Mix.json", errors));
    ASSERT_NE(mixer, nullptr);
    // Only SFx is asked for by name beforehand. Music is named by the level alone, so its
    // reference has to be matched through the mixer the game holds.
    ASSERT_EQ(store().LoadAsset("data/Mix.json#groups/SFx", errors), mixer->FindGroup("SFx"));
    // Taken once the game has its mixer and group, so a level's copy that stayed behind would
    // raise the count, and further with each of the three loads.
    const std::size_t assetCount = world.assets().size();
    for (int load = 0; load < 3; ++load) {
        LoadLevelInTheBackground();
        EXPECT_EQ(GameObject::Find("Speaker")->GetComponent<engine::AudioSource>()->outputAudioMixerGroup.get(),
                  mixer->FindGroup("SFx"));
        EXPECT_EQ(GameObject::Find("Radio")->GetComponent<engine::AudioSource>()->outputAudioMixerGroup.get(),
                  mixer->FindGroup("Music"));
        EXPECT_EQ(world.assets().size(), assetCount) << "load " << load << ": the level's mixer was dropped";
    }
    EXPECT_TRUE(errors.empty());
}
