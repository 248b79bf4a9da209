/*
 * Exercises a pool that hands out its copies in strict rotation and never refuses a request for
 * want of a free one. CreatePool fills a queue of inactive copies for a template, stored under the
 * template's instance ID; ReuseObject takes the front copy, puts it out at the given pose and
 * moves it to the back. CreatePool has to come first, as a request for an unregistered template
 * does nothing. No test here runs a frame: each effect is checked straight after the call that
 * causes it.
 */
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "game/pooling/PoolManager.h"
#include "support/WorldFixture.h"

namespace {

using namespace engine;

// A gore piece that counts how often it was put out again, and when it was last enabled.
class PooledGorePiece : public PoolObject {
public:
    int reuses = 0, enables = 0, disables = 0;
    // Where the copy stood when OnEnable ran, which reveals whether it was enabled before or after
    // being moved.
    Vector3 enabledAt;
    void OnObjectReuse() override { ++reuses; }
    void OnEnable() override {
        ++enables;
        enabledAt = transform().position();
    }
    void OnDisable() override { ++disables; }
};
TARROW_REFLECT(PooledGorePiece, PoolObject, [](auto&) {});

class PoolManagerTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        manager = Make("Pools")->AddComponent<PoolManager>();
        gore = Make("Gore");
        gore->AddComponent<PooledGorePiece>();
        gore->SetActive(false);
    }
    // The place counts from the front of the queue at the moment of the call, so the same number
    // means another copy after each reuse.
    PooledGorePiece* Piece(std::size_t place) {
        return poolOf(gore)[place].sceneObject->GetComponent<PooledGorePiece>();
    }
    // Gives the live queue, not a copy of it. at() throws for a template that has no pool, so
    // CreatePool must have run.
    std::deque<PoolManager::ObjectInstance>& poolOf(GameObject* original) {
        return manager->poolDictionary.at(original->GetInstanceID());
    }
    PoolManager* manager = nullptr;
    GameObject* gore = nullptr;
};

TEST_F(PoolManagerTest, CopiesWaitInactiveUnderANamedContainer) {
    EXPECT_EQ(PoolManager::instance(), manager);
    manager->CreatePool(gore, 3);
    auto& queue = poolOf(gore);
    ASSERT_EQ(queue.size(), 3u);
    // The container is reached through a copy's parent and then checked to hang below the manager.
    Transform* container = queue[0].transform->parent();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->gameObject().name, "Gore pool");
    EXPECT_EQ(container->parent(), &manager->transform());
    for (auto& instance : queue) {
        EXPECT_FALSE(instance.sceneObject->activeSelf());
        EXPECT_TRUE(instance.hasPoolObjectComponent);
        EXPECT_EQ(instance.poolObjectScript.get(), instance.sceneObject->GetComponent<PooledGorePiece>());
    }
    // A second registration of the same template changes nothing.
    manager->CreatePool(gore, 5);
    EXPECT_EQ(poolOf(gore).size(), 3u);
}

TEST_F(PoolManagerTest, CopiesAreHandedOutInRotationEvenWhileInUse) {
    manager->CreatePool(gore, 3);
    // Remembered now, because the rotation moves it away from place 0.
    PooledGorePiece* first = Piece(0);
    const Vector3 places[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    // With copies A, B and C the queue goes ABC, BCA, CAB, ABC and then BCA: the fourth request
    // gets A again and leaves it at place 2.
    for (const Vector3& place : places) manager->ReuseObject(gore, place, Quaternion::identity());
    // The fourth request took the first copy again, still showing at its first place, and moved it last.
    EXPECT_EQ(poolOf(gore)[2].sceneObject->GetComponent<PooledGorePiece>(), first);
    EXPECT_TRUE(first->gameObject().activeSelf());
    EXPECT_EQ(first->transform().position(), Vector3(4, 0, 0));
    EXPECT_EQ(first->reuses, 2);
    EXPECT_EQ(first->enables, 2);
    // The copy was still active when it was taken again, so it is switched off and on once: two
    // enables with one disable between them.
    EXPECT_EQ(first->disables, 1);
    EXPECT_EQ(first->enabledAt, Vector3(1, 0, 0));  // enabled again before it moved
    // The front is now the second copy, used once and still at the second place.
    EXPECT_EQ(Piece(0)->reuses, 1);
    EXPECT_EQ(Piece(0)->transform().position(), Vector3(2, 0, 0));
}

TEST_F(PoolManagerTest, WithoutAPoolNothingHappens) {
    GameObject* spark = Make("Spark");
    LogCapture log;
    manager->ReuseObject(spark, {}, Quaternion::identity());
    // A null template is ignored just like one without a pool, and neither call adds an entry to
    // the dictionary.
    manager->ReuseObject(nullptr, {}, Quaternion::identity());
    EXPECT_TRUE(manager->poolDictionary.empty());
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);

    // A copy without PoolObject is reused all the same.
    manager->CreatePool(spark, 1);
    manager->ReuseObject(spark, {0, 3, 0}, Quaternion::identity());
    EXPECT_FALSE(poolOf(spark)[0].hasPoolObjectComponent);
    EXPECT_EQ(poolOf(spark)[0].sceneObject->transform().position(), Vector3(0, 3, 0));
    EXPECT_TRUE(poolOf(spark)[0].sceneObject->activeSelf());

    // PoolObject::Destroy puts the copy away.
    manager->CreatePool(gore, 1);
    manager->ReuseObject(gore, {}, Quaternion::identity());
    // Destroy only deactivates the copy here, so it keeps its place in the queue and can be looked
    // up again on the next line.
    Piece(0)->Destroy();
    EXPECT_FALSE(Piece(0)->gameObject().activeSelf());
}

TEST(PoolManagerLookup, NoneInTheSceneIsNoError) {
    World world;
    LogCapture log;
    // A world without a manager gives null and logs nothing, so callers have to check the pointer.
    EXPECT_EQ(PoolManager::instance(), nullptr);
    EXPECT_EQ(log.messages().size(), 0u);
}

}  // namespace
