// Object trees built in one world (on a loading thread) and taken into another.
#include <gtest/gtest.h>

#include <thread>

#include "data/DataTestTypes.h"
#include "engine/core/World.h"

namespace {

using namespace tarrow_test;
using engine::GameObject;
using engine::World;

// Builds, in `world`, an inactive holder with a tagged root that has a child; both carry a probe.
GameObject* BuildTree(World& world) {
    // The holder is switched off before anything is put under it, so no probe below it awakes in
    // this world. MoveTree refuses a tree that has already run.
    GameObject* holder = world.CreateGameObject("holder");
    holder->SetActive(false);
    GameObject* root = world.CreateGameObject("Root");
    // Parenting comes before AddComponent: on a root still active at the top, the probe would
    // awake at once. The child below follows the same order.
    root->transform().SetParent(&holder->transform());
    root->SetTag("Player");
    root->AddComponent<TestProbe>();
    GameObject* child = world.CreateGameObject("Child");
    child->transform().SetParent(&root->transform());
    child->AddComponent<TestProbe>();
    return root;
}

TEST(MoveTree, ATreeBuiltOnAnotherThreadJoinsThisWorldAndRunsHere) {
    // The log is shared between tests, so it must be emptied before this one counts its entries.
    LifecycleLog().clear();
    World world;
    GameObject* existing = world.CreateGameObject("Existing");
    existing->AddComponent<TestProbe>();
    std::unique_ptr<World> loading;
    GameObject* root = nullptr;
    // The join directly after the thread's creation means `loading` and `root` are fully written
    // before this thread reads them.
    std::thread([&] {
        loading = std::make_unique<World>();
        root = BuildTree(*loading);
        EXPECT_EQ(&World::Current(), loading.get()) << "the thread's own world is its current one";
    }).join();
    EXPECT_EQ(&World::Current(), &world) << "a world made on another thread does not change this one's";
    EXPECT_TRUE(LifecycleLog().size() == 2u) << "only the existing probe ran";

    GameObject* parent = world.CreateGameObject("Parent");
    // The new parent is active, so the move itself runs Awake and OnEnable, first for the root and
    // then for its child, with no frame needed.
    ASSERT_TRUE(world.MoveTree(*root, &parent->transform()));
    EXPECT_EQ(&root->world(), &world);
    EXPECT_EQ(&root->transform().Find("Child")->gameObject().world(), &world);
    EXPECT_EQ(root->transform().parent(), &parent->transform());
    EXPECT_TRUE(root->activeInHierarchy());
    EXPECT_EQ(world.FindWithTag("Player"), root);
    EXPECT_EQ(world.FindObjectsOfType<TestProbe>().size(), 3u) << "found here, after what was made here first";
    EXPECT_EQ(world.FindObjectsOfType<TestProbe>().front()->gameObject().name, "Existing");
    EXPECT_EQ(loading->FindObjectsOfType<TestProbe>(true).size(), 0u);
    EXPECT_EQ(loading->objectCount(), 1u) << "the holder stays behind";
    EXPECT_EQ(LifecycleLog(), (std::vector<std::string>{"Awake Existing", "OnEnable Existing", "Awake Root",
                                                        "OnEnable Root", "Awake Child", "OnEnable Child"}));
    // Ends the world the tree came from, then runs a frame here: the moved objects must no longer
    // depend on it.
    loading.reset();
    world.Step(0.02f);
    EXPECT_EQ(world.FindObjectsOfType<TestProbe>().size(), 3u) << "the old world's end takes nothing of this one";
}

TEST(MoveTree, ATreeTakenToTheTopKeepsItsLocalPlaceAsItsPlace) {
    World other;
    GameObject* holder = other.CreateGameObject("holder");
    holder->SetActive(false);
    holder->transform().SetPosition({10, 0, 0});
    GameObject* root = other.CreateGameObject("Root");
    root->transform().SetParent(&holder->transform(), false);
    // Under the holder at x = 10, the local x = 1 gives a world x of 11. The move to the top keeps
    // the local value, so the position becomes 1 and the holder's offset is dropped.
    root->transform().SetLocalPosition({1, 2, 3});
    EXPECT_EQ(root->transform().position().x, 11.0f) << "under the holder";
    World world;
    ASSERT_TRUE(world.MoveTree(*root, nullptr));
    EXPECT_EQ(root->transform().parent(), nullptr);
    EXPECT_TRUE(holder->transform().children().empty());
    EXPECT_EQ(root->transform().position().x, 1.0f);
    EXPECT_TRUE(root->activeInHierarchy());
    EXPECT_EQ(world.RootObjects().size(), 1u);
}

TEST(MoveTree, RefusesWhatCannotMoveAndMovesNothing) {
    World other;
    GameObject* ran = other.CreateGameObject("Ran");  // active at the top: its probe has awoken there
    ran->AddComponent<TestProbe>();
    // This tree could move by itself; its case fails only because the parent passed along, its own
    // holder, belongs to `other` and not to `world`.
    GameObject* built = BuildTree(other);
    World world;
    GameObject* here = BuildTree(world);
    struct Case {
        const char* what;
        GameObject* root;
        engine::Transform* parent;
        const char* logged;
    };
    const Case cases[] = {
        {"a tree of this world", here, nullptr, "already in this world"},
        {"a tree that has run", ran, nullptr, "has already run"},
        {"a parent of another world", built, &built->transform().parent()->gameObject().transform(), "not in this world"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a message logged by an earlier case cannot satisfy this
        // one.
        engine::LogCapture log;
        // The source is `world` in the first case and `other` in the rest. A refused move must
        // leave its object count and the root's world as they were.
        World& from = c.root->world();
        const std::size_t count = from.objectCount();
        EXPECT_FALSE(world.MoveTree(*c.root, c.parent)) << c.what;
        EXPECT_TRUE(log.Contains(c.logged)) << c.what;
        EXPECT_EQ(&c.root->world(), &from) << c.what;
        EXPECT_EQ(from.objectCount(), count) << c.what;
    }
}

}  // namespace
