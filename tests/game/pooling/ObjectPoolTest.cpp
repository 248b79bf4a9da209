/*
 * Drives an object pool through a small simulated world. The fixture makes inactive templates and
 * a pool object whose library lists entries by count, name and template; the first Step turns
 * those entries into containers full of inactive copies. Tests then acquire and release copies,
 * run frames, and check activity, parents, positions, log output and exceptions. Pool options are
 * set before that first Step, and objects expected to be destroyed are watched through Ref
 * handles, which turn false once their object is gone. The last test builds the same setup from
 * JSON files instead of the fixture.
 */
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "game/pooling/ObjectPoolManager.h"
#include "data/DataTestTypes.h"
#include "data/TempDir.h"
#include "engine/data/Data.h"
#include "engine/particles/Particles.h"
#include "support/WorldFixture.h"

namespace {

using namespace engine;
using Cinder::CinderPoolException;
namespace Messages = Cinder::PoolMessages;

// Counts its lifecycle calls, as an enemy resetting its health in Start would.
class PoolLifecycleProbe : public Behaviour {
public:
    // Running totals rather than flags, so a reused copy shows how often it was started: one more
    // for each acquire.
    int starts = 0, enables = 0, disables = 0;
    void Start() override { ++starts; }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};
// Registration lets a template file name this script as its component type, as Walker.json does
// below. The empty callback declares no fields to read from such a file.
TARROW_REFLECT(PoolLifecycleProbe, engine::Behaviour, [](auto&) {});

// No frame is run during setup, so a test can still change the pool's options or add entries
// before its first Step builds the copies.
class ObjectPoolTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        zombie = MakeTemplate("ZombieTemplate");
        crate = MakeTemplate("CrateTemplate");
        poolObject = Make("pool1");
        // Away from the origin, so a copy put back at the pool's pose, (5, 0, 0), can be told from
        // one merely reset to zero.
        poolObject->transform().SetPosition({5, 0, 0});
        pool = poolObject->AddComponent<ObjectPoolManager>();
        // Zombie goes in before Crate on purpose: the library is expected to end up sorted by
        // name, and sorted input would not show that.
        pool->m_poolLibrary.m_nodes.emplace_back(3, "Zombie", zombie);
        pool->m_poolLibrary.m_nodes.emplace_back(2, "Crate", crate);
    }
    // An inactive template whose own probe and child probe start disabled, as scripts a level turns on later.
    GameObject* MakeTemplate(const std::string& name) {
        GameObject* original = Make(name);
        original->AddComponent<PoolLifecycleProbe>()->SetEnabled(false);
        // An engine part switched off in the template is the template's choice: the pool leaves it alone.
        auto* sparks = original->AddComponent<ParticleSystem>();
        sparks->playOnAwake = false;
        sparks->SetEnabled(false);
        GameObject* child = Make(name + " arm");
        child->transform().SetParent(&original->transform());
        // The probe one level down checks that the pool switches scripts on and off throughout a
        // copy's hierarchy, not just on its root.
        child->AddComponent<PoolLifecycleProbe>()->SetEnabled(false);
        original->SetActive(false);
        return original;
    }
    // Plain pointers that own nothing. A test that destroys one of these objects must not follow
    // the pointer afterwards.
    GameObject* zombie = nullptr;
    GameObject* crate = nullptr;
    GameObject* poolObject = nullptr;
    ObjectPoolManager* pool = nullptr;
};

TEST_F(ObjectPoolTest, StartBuildsSortedEntriesOfInactiveNamedCopies) {
    // Until this frame the entries hold only their settings; the containers and copies checked
    // below come from it.
    Step();
    ASSERT_TRUE(pool->initialized());
    const auto& nodes = pool->PoolLibrary().Nodes();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].Name(), "Crate");
    EXPECT_EQ(nodes[1].Name(), "Zombie");
    EXPECT_EQ(pool->PoolLibrary().Pool(), poolObject);
    for (const auto& node : nodes) {
        SCOPED_TRACE(node.Name());
        ASSERT_NE(node.HierarchyNode(), nullptr);
        EXPECT_EQ(node.HierarchyNode()->name, node.Name());
        EXPECT_EQ(node.HierarchyNode()->transform().parent(), &poolObject->transform());
        // The cast avoids comparing signed with unsigned. The expected sizes are 2 for Crate and 3
        // for Zombie.
        ASSERT_EQ(static_cast<int>(node.Instances().size()), node.Maximum());
        for (const auto& instance : node.Instances()) {
            EXPECT_FALSE(instance.Acquired());
            EXPECT_EQ(instance.SceneObject()->name, node.Name());
            EXPECT_FALSE(instance.SceneObject()->activeSelf());
            // The hierarchy has two levels: the pool object holds one container per entry, named
            // like the entry, and each container holds that entry's copies.
            EXPECT_EQ(instance.SceneObject()->transform().parent(), &node.HierarchyNode()->transform());
        }
    }
    // Lookup by name returns the address of the node inside the library, not a copy of it. An
    // unknown name gives null from Find.
    EXPECT_EQ(pool->PoolLibrary()["Zombie"], &pool->PoolLibrary().Nodes()[1]);
    EXPECT_EQ(pool->PoolLibrary().Find("Ghost"), nullptr);
}

TEST_F(ObjectPoolTest, AnAcquiredCopyIsWholeAgainEveryTime) {
    Step();
    GameObject* copy = pool->Acquire("Zombie", {1, 2, 3}, Quaternion::Euler(0, 90, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_EQ(copy->transform().position(), Vector3(1, 2, 3));
    EXPECT_EQ(copy->transform().rotation(), Quaternion::Euler(0, 90, 0));
    auto* own = copy->GetComponent<PoolLifecycleProbe>();
    auto* child = copy->transform().GetChild(0)->gameObject().GetComponent<PoolLifecycleProbe>();
    // Disabled in the template, enabled in the copy: its own script and its child's.
    EXPECT_TRUE(own->enabled());
    EXPECT_TRUE(child->enabled());
    // The template's particle system was also disabled but is not a script, so the acquire must
    // not switch it on.
    EXPECT_FALSE(copy->GetComponent<ParticleSystem>()->enabled());
    // Started once at the acquire, not again by the frame's own start pass.
    EXPECT_EQ(own->starts, 1);
    // These frames give a second Start the chance to show up on the root. They also deliver the
    // child's first one, which is why its count is read only afterwards.
    Frames(3);
    EXPECT_EQ(own->starts, 1);
    EXPECT_EQ(child->starts, 1);  // a child starts through the frame, as any enabled script does

    pool->Release(copy);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_FALSE(own->enabled());
    EXPECT_FALSE(child->enabled());
    EXPECT_EQ(copy->transform().position(), Vector3(5, 0, 0));  // back at the pool's pose
    EXPECT_EQ(copy->transform().parent(), &pool->PoolLibrary()["Zombie"]->HierarchyNode()->transform());

    // Without a pose the copy stays where the release put it. Because the same object comes back,
    // the probe pointers taken earlier remain usable, and the root's count goes from 1 to 2.
    GameObject* again = pool->Acquire("Zombie");
    EXPECT_EQ(again, copy);  // the first free copy in list order
    EXPECT_EQ(own->starts, 2);
    EXPECT_EQ(again->transform().position(), Vector3(5, 0, 0));
    Frames(2);
    EXPECT_EQ(own->starts, 2);
}

TEST_F(ObjectPoolTest, AnExhaustedEntryFallsBackToACopyOutsideIt) {
    Step();
    LogCapture log;
    GameObject* copies[3];
    // The loop variable is a reference to the pointer, so each acquire fills its array slot. Three
    // acquires use up the entry's maximum of 3.
    for (GameObject*& copy : copies) copy = pool->Acquire("Zombie", {}, Quaternion::identity());
    // The fourth acquire finds nothing free and makes a new object from the template. Given a
    // pose, it also takes the entry's name, which later ties its release to that entry.
    GameObject* extra = pool->Acquire("Zombie", {0, 0, 9}, Quaternion::identity());
    ASSERT_NE(extra, nullptr);
    for (GameObject* copy : copies) EXPECT_NE(extra, copy);
    EXPECT_EQ(extra->name, "Zombie");
    EXPECT_EQ(pool->PoolLibrary()["Zombie"]->Instances().size(), 3u);  // not recorded in the entry
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);

    // Released, the outsider is destroyed; the entry's own copies go back.
    Ref<GameObject> outsider = extra;
    // The raw pointer cannot show whether the object still exists, so the check after the Step
    // goes through the Ref.
    pool->Release(extra);
    pool->Release(copies[0]);
    Step();
    EXPECT_FALSE(outsider);
    EXPECT_FALSE(copies[0]->activeSelf());

    // At the pool's own pose the fallback copy keeps the engine's name, which no entry matches.
    GameObject* unnamed = pool->Acquire("Zombie");  // the released copy first
    EXPECT_EQ(unnamed, copies[0]);
    // With copies[0] out again and the other two still held, the entry is exhausted once more, so
    // this is a fallback copy as well.
    GameObject* clone = pool->Acquire("Zombie");
    EXPECT_EQ(clone->name, "ZombieTemplate(Clone)");
    pool->Release(clone);
    Step();
    EXPECT_TRUE(Ref<GameObject>(clone));  // untouched: no entry owns it and instantiation is off
}

TEST_F(ObjectPoolTest, EnforcedPoolingRefusesQuietlyAndGuardsReleases) {
    // Enforcement rules out the fallback copy: an acquire that cannot be met from the entry
    // returns null instead.
    pool->m_enforcePooling = true;
    Step();
    LogCapture log;
    for (int i = 0; i < 3; ++i) ASSERT_NE(pool->Acquire("Zombie"), nullptr);
    // The fourth request against a maximum of 3. Both this and the unknown name below give null
    // with no exception and nothing logged, while without enforcement an unknown name throws.
    EXPECT_EQ(pool->Acquire("Zombie"), nullptr);
    EXPECT_EQ(pool->Acquire("Ghost"), nullptr);
    EXPECT_EQ(log.messages().size(), 0u);

    // An object named like an entry but not one of its copies is an overdraw.
    GameObject* impostor = Make("Zombie");
    try {
        pool->Release(impostor);
        // Reached only if Release returns normally. The try block is used instead of EXPECT_THROW
        // because the exception's text is checked too.
        FAIL() << "an overdraw was accepted";
    } catch (const CinderPoolException& error) {
        EXPECT_STREQ(error.what(), Messages::kFailedToRelease);
    }
    EXPECT_EQ(log.Count(Messages::kFailedToRelease, LogLevel::Error), 1);
    // The refused release leaves the object as it was, still active.
    EXPECT_TRUE(impostor->activeSelf());
}

TEST_F(ObjectPoolTest, FailuresAreLoggedThenRaised) {
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    GameObject* stray = Make("Stray");
    // The lambdas capture by reference and run in the loop further down, after the Step, so the
    // pool is already built when they act.
    const Case cases[] = {
        {"an unknown name", [&] { pool->Acquire("Ghost"); }, Messages::kCouldNotAcquire},
        {"an exhausted entry without its template",
         [&] {
             // Two Crate copies exist by now, so the first two acquires still succeed. The third
             // needs a new copy, finds the template gone and throws.
             Object::DestroyImmediate(crate);
             for (int i = 0; i < 3; ++i) pool->Acquire("Crate");
         },
         Messages::kCouldNotAcquire},
    };
    Step();
    EXPECT_EQ(&ObjectPoolManager::Instance(), pool);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case, so a message from one case cannot count towards the next.
        LogCapture log;
        EXPECT_THROW(c.call(), CinderPoolException);
        EXPECT_EQ(log.Count(c.message, LogLevel::Error), 1);
    }
    // Releasing what no entry owns, instantiation off: left alone.
    pool->Release(stray);
    Step();
    EXPECT_TRUE(Ref<GameObject>(stray));
    EXPECT_TRUE(stray->activeSelf());
    EXPECT_STREQ(CinderPoolException().what(), "CinderPoolException");
    CinderPoolException wrapped("outer", std::make_exception_ptr(std::runtime_error("inner")));
    EXPECT_TRUE(wrapped.inner());
}

TEST_F(ObjectPoolTest, TheInstanceIsThePoolNamedPool1) {
    Step();
    EXPECT_EQ(&ObjectPoolManager::Instance(), pool);
    {
        // Another world's lookup does not answer with this world's pool.
        World other;
        // While the second world exists the lookup goes by that world, which holds no pool. Once
        // the block ends and it is destroyed, this pool is found again, so the failed lookup
        // leaves nothing behind.
        EXPECT_THROW(ObjectPoolManager::Instance(), CinderPoolException);
    }
    EXPECT_EQ(&ObjectPoolManager::Instance(), pool);

    // Gone from the scene, every use says so.
    Object::DestroyImmediate(poolObject);
    // Two rounds show that the failure is logged and thrown on each call, not just on the first
    // after the pool disappears.
    for (int use = 0; use < 2; ++use) {
        LogCapture log;
        EXPECT_THROW(ObjectPoolManager::Instance(), CinderPoolException);
        EXPECT_EQ(log.Count(Messages::kNoObjectPool, LogLevel::Error), 1);
    }
}

TEST_F(ObjectPoolTest, DelayedReleasesCountGameTime) {
    Step();
    world.time().timeScale = 0.5f;
    GameObject* copy = pool->Acquire("Zombie");
    pool->Release(copy, 2.0f);
    // Frames of 0.1 s at half speed: the 2 s delay is 40 frames of real time, 4 s.
    Frames(38, 0.1f);
    // 38 frames of 0.1 s at half speed make 1.9 s of game time, just short of the 2 s delay.
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_TRUE(pool->PoolLibrary()["Zombie"]->Instances()[0].Acquired());
    // Three more frames bring the total to 2.05 s. Stopping clear of the exact 40th frame on both
    // sides keeps rounding from deciding the result.
    Frames(3, 0.1f);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(pool->m_timedReleaseObjects.empty());

    // Paused, nothing comes back.
    GameObject* paused = pool->Acquire("Zombie");
    pool->Release(paused, 0.5f);
    // The 20 frames add up to 2 s of real time, well past the 0.5 s delay, but at scale 0 they add
    // no game time.
    world.time().timeScale = 0.0f;
    Frames(20, 0.1f);
    EXPECT_TRUE(paused->activeSelf());
}

TEST_F(ObjectPoolTest, ReleasedTwiceWithOneDelayItGoesBackTwiceWithoutComplaint) {
    Step();
    GameObject* copy = pool->Acquire("Zombie");
    pool->Release(copy, 0.5f);
    pool->Release(copy, 0.5f);
    // Waiting releases are not merged: the same copy is listed once for each call.
    EXPECT_EQ(pool->m_timedReleaseObjects.size(), 2u);
    LogCapture log;
    // 40 frames at 1/60 s are about 0.67 s, enough for both 0.5 s delays to run out. The second
    // release then meets a copy that is already back and must stay silent.
    Frames(40, 1.0f / 60.0f);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(pool->m_timedReleaseObjects.empty());
    EXPECT_EQ(log.messages().size(), 0u);

    // A copy destroyed while it waits is dropped from the list.
    GameObject* doomed = pool->Acquire("Zombie");
    pool->Release(doomed, 0.2f);
    Object::Destroy(doomed);
    Frames(20);
    EXPECT_TRUE(pool->m_timedReleaseObjects.empty());
}

TEST_F(ObjectPoolTest, APersistentPoolOutlivesTheScene) {
    pool->m_persistent = true;
    GameObject* otherPool = Make("pool2");
    // A second pool without the persistent flag serves as the contrast: its copies must go with
    // the scene while the first pool's stay.
    auto* scenePool = otherPool->AddComponent<ObjectPoolManager>();
    scenePool->m_poolLibrary.m_nodes.emplace_back(1, "Zombie", zombie);
    Step();
    Ref<GameObject> freeCopy = pool->PoolLibrary()["Crate"]->Instances()[0].SceneObject();
    Ref<GameObject> sceneCopy = scenePool->PoolLibrary()["Zombie"]->Instances()[0].SceneObject();
    world.DestroyObjectsForSceneChange();
    Step();
    EXPECT_TRUE(Ref<GameObject>(poolObject));
    EXPECT_TRUE(freeCopy);
    EXPECT_FALSE(sceneCopy);
    // A surviving free copy can answer this, so the acquire does not depend on the Crate template
    // outliving the scene change.
    EXPECT_NE(pool->Acquire("Crate"), nullptr);
}

TEST_F(ObjectPoolTest, EntriesAddedAndRemovedAtRunTime) {
    pool->m_allowInstantiation = true;
    Step();
    GameObject* barrel = MakeTemplate("BarrelTemplate");
    // On a running pool the entry is built inside Add, so the checks below need no Step in
    // between.
    pool->Add(barrel, "Barrel", 2);
    const auto& nodes = pool->PoolLibrary().Nodes();
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].Name(), "Barrel");  // sorted again
    EXPECT_EQ(nodes[0].Instances().size(), 2u);
    GameObject* container = nodes[0].HierarchyNode();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->transform().parent(), &poolObject->transform());
    GameObject* taken = pool->Acquire("Barrel");
    ASSERT_NE(taken, nullptr);

    // Index 1 is the copy still free, since the acquire took index 0. It must be read before
    // Remove, because nodes refers to the live list and index 0 becomes another entry afterwards.
    Ref<GameObject> copy = nodes[0].Instances()[1].SceneObject();
    pool->Remove("Barrel");
    Step();
    EXPECT_FALSE(copy);
    EXPECT_TRUE(Ref<GameObject>(container));  // the container stays
    EXPECT_EQ(pool->PoolLibrary().Find("Barrel"), nullptr);
    LogCapture log;
    // Removing a name that is no longer there gives a warning, not an exception.
    pool->Remove("Barrel");
    EXPECT_EQ(log.Count("no pool entry named 'Barrel'", LogLevel::Warning), 1);

    // With instantiation allowed, what no entry owns is destroyed on release.
    Ref<GameObject> stray = Make("Stray");
    pool->Release(stray.get());
    Step();
    EXPECT_FALSE(stray);
}

// An entry added before the pool's first frame (by a spawner waking up before it) is built once, at the add,
// and usable at once: one container, its copies, all recorded.
TEST_F(ObjectPoolTest, AnEntryAddedBeforeTheFirstFrameIsBuiltOnce) {
    GameObject* barrel = MakeTemplate("BarrelTemplate");
    pool->Add(barrel, "Barrel", 2);
    ASSERT_NE(pool->PoolLibrary().Find("Barrel"), nullptr);
    EXPECT_EQ(pool->PoolLibrary().Find("Barrel")->Instances().size(), 2u);
    Step();
    int containers = 0, copies = 0;
    // The argument includes inactive objects, without which the waiting copies would be missed.
    // The template is not counted, as its name is BarrelTemplate and the comparison is exact.
    for (Transform* object : world.FindObjectsOfType<Transform>(true)) {
        if (object->gameObject().name != "Barrel") continue;
        (object->parent() == &poolObject->transform() ? containers : copies) += 1;
    }
    // Had the first frame built the entry a second time, these totals would come out higher.
    EXPECT_EQ(containers, 1);
    EXPECT_EQ(copies, 2);
    const Cinder::PoolLibraryNode* node = pool->PoolLibrary().Find("Barrel");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->Instances().size(), 2u);
    for (const auto& instance : node->Instances())
        EXPECT_EQ(instance.SceneObject()->transform().parent(), &node->HierarchyNode()->transform());
    EXPECT_EQ(pool->PoolLibrary().Nodes().front().Name(), "Barrel") << "sorted with the others";
    EXPECT_EQ(pool->PoolLibrary()["Zombie"]->Instances().size(), 3u) << "the scene's entries are built as ever";
}

TEST_F(ObjectPoolTest, PresetEntriesJoinTheLibrary) {
    auto preset = std::make_shared<ObjectPoolPreset>();
    GameObject* gore = MakeTemplate("GoreTemplate");
    preset->Library().m_nodes.emplace_back(4, "Gore", gore);
    pool->m_usePreset = true;
    // The list gets only the preset's address, so the shared pointer above has to outlive its use.
    // The null slot checks that an empty preset reference is skipped.
    pool->m_presets = {preset.get(), nullptr};
    Step();
    ASSERT_NE(pool->PoolLibrary()["Gore"], nullptr);
    EXPECT_EQ(pool->PoolLibrary()["Gore"]->Instances().size(), 4u);
    // Preset entries are sorted in with the pool's own, so Gore lands between Crate and Zombie and
    // Crate stays in front.
    EXPECT_EQ(pool->PoolLibrary().Nodes().front().Name(), "Crate");
}

TEST_F(ObjectPoolTest, DetachedCopiesLeaveThePoolsHierarchyUntilReleased) {
    pool->m_detach = true;
    Step();
    GameObject* copy = pool->Acquire("Crate", {0, 0, 2}, Quaternion::identity());
    // A null parent puts the copy at the top of the scene, so it does not follow the pool object's
    // transform while in use.
    EXPECT_EQ(copy->transform().parent(), nullptr);
    EXPECT_EQ(copy->transform().position(), Vector3(0, 0, 2));
    pool->Release(copy);
    EXPECT_EQ(copy->transform().parent(), &pool->PoolLibrary()["Crate"]->HierarchyNode()->transform());
}

TEST_F(ObjectPoolTest, DisablingThePoolTearsItDown) {
    Step();
    Ref<GameObject> container = pool->PoolLibrary()["Zombie"]->HierarchyNode();
    Ref<GameObject> copy = pool->PoolLibrary()["Zombie"]->Instances()[0].SceneObject();
    pool->SetEnabled(false);
    Step();
    EXPECT_FALSE(container);
    EXPECT_FALSE(copy);
    // The entry itself survives and can still be looked up by name; only its container and copies
    // are gone.
    EXPECT_TRUE(pool->PoolLibrary()["Zombie"]->Instances().empty());
}

}  // namespace

namespace {

// A level's pool as written in its files: entries with their templates, and a shared preset.
TEST(ObjectPoolFiles, APoolReadFromFilesBuildsItsEntries) {
    // Declared before the world, so the folder is removed only after the world has been destroyed.
    tarrow_test::TempDir dir;
    tarrow_test::AssetFolder assets{dir / "assets"};
    engine::World world;
    assets.Write("templates/Walker.json", R"({"name": "Walker", "components": [{"type": "PoolLifecycleProbe"}]})");
    assets.Write("templates/Blood.json", R"({"name": "Blood"})");
    assets.Write("data/pools/Gore.json", R"({"type": "ObjectPoolPreset", "fields": {"m_library": {"m_nodes": [
        {"m_maximum": 2, "m_name": "Blood", "m_template": {"template": "templates/Blood.json"}}]}}})");
    // The pool reaches its entries by two routes: Walker directly, through a template path, and
    // Blood through the preset file, which names its own template.
    assets.Write("templates/Pool.json", R"({"name": "pool1", "components": [{"type": "ObjectPoolManager", "fields": {
        "m_enforcePooling": true, "m_usePreset": true,
        "m_presets": [{"asset": "data/pools/Gore.json"}],
        "m_poolLibrary": {"m_nodes": [
            {"m_maximum": 3, "m_name": "Walker", "m_template": {"template": "templates/Walker.json"}}]}}}]})");
    engine::GameObject* stored = engine::Assets::LoadTemplate("templates/Pool.json");
    ASSERT_NE(stored, nullptr);
    engine::GameObject* level = engine::Object::Instantiate(*stored);
    // A copy made by Instantiate gets "(Clone)" added to its name, and the instance lookup goes by
    // the name pool1, so the name is restored before the first frame.
    level->name = "pool1";
    level->SetActive(true);
    world.Step(1.0f / 60.0f);
    ObjectPoolManager& pool = ObjectPoolManager::Instance();
    EXPECT_EQ(&pool.gameObject(), level);
    EXPECT_TRUE(pool.EnforcePooling());
    // One entry from the pool's own library and one from the preset.
    ASSERT_EQ(pool.PoolLibrary().Nodes().size(), 2u);
    EXPECT_EQ(pool.PoolLibrary()["Blood"]->Instances().size(), 2u);
    EXPECT_EQ(pool.PoolLibrary()["Walker"]->Instances().size(), 3u);
    engine::GameObject* walker = pool.Acquire("Walker", {1, 0, 1}, engine::Quaternion::identity());
    ASSERT_NE(walker, nullptr);
    // No frame has run since the acquire, so this single start came from the acquire itself.
    EXPECT_EQ(walker->GetComponent<PoolLifecycleProbe>()->starts, 1);
}

}  // namespace
