/*
 * Runs enemies through sensing, patrol, attack, damage, death and reuse against one movable target
 * on flat ground. Tests take a copy from the fixture's pool or add an enemy component to a new
 * object, then step fixed-length frames or call a decision directly and read the enemy's public
 * flags. Sight ranges are static members shared by all enemies of a class, so a test whose outcome
 * rests on one assigns it before stepping. Decisions come on timers, and frame counts are chosen
 * to land between two due times.
 */
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/enemies/EnemyAirandom.h"
#include "game/enemies/EnemyAirandomRaycast.h"
#include "game/enemies/EnemyShader.h"
#include "game/enemies/EnemySenses.h"
#include "game/enemies/childDamageHeadShader.h"
#include "game/enemies/findScript.h"
#include "game/pooling/ObjectPoolManager.h"
#include "support/WorldFixture.h"

namespace {

using namespace engine;
using Tarrow::Interfaces::childDamageHeadShader;
using Tarrow::Interfaces::EnemyShader;
using Tarrow::Interfaces::findScript;

constexpr int k_PlayerLayer = 8;
constexpr float k_Frame = 1.0f / 60.0f;

// A flat ground, the chased object tagged "e" with a body collider on the player's layer, and an object pool
// whose entry "Walker" holds crowd enemies on no navigation mesh.
class EnemyShaderTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        for (const char* tag : {"ai", "e"}) Tags::Define(tag);
        world.GetSubsystem<PhysicsWorld>();
        GameObject* ground = Make("Ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {200, 1, 200};
        player = Make("Player");
        player->SetTag("e");
        player->SetLayer(k_PlayerLayer);
        player->transform().SetPosition({0, 1, 100});
        player->AddComponent<SphereCollider>()->radius = 0.3f;

        walkerTemplate = Make("Walker");
        walkerTemplate->SetTag("ai");
        auto* enemy = walkerTemplate->AddComponent<EnemyShader>();
        enemy->whatIsGround = 1;
        enemy->whatIsPlayer = 1 << k_PlayerLayer;
        enemy->attackRange = 3;
        enemy->timeBetweenAttacks = 1.2f;
        enemy->walkPointRange = 5;
        enemy->lifetime = 2;
        auto* body = walkerTemplate->AddComponent<CapsuleCollider>();
        enemy->colliders.push_back(body);
        walkerTemplate->SetActive(false);
        GameObject* poolObject = Make("pool1");
        pool = poolObject->AddComponent<ObjectPoolManager>();
        // Four copies: the reuse tests count on this number when they call Acquire up to four
        // times to meet the same object again.
        pool->m_poolLibrary.m_nodes.emplace_back(4, "Walker", walkerTemplate);
        Step();
    }
    EnemyShader* Spawn(Vector3 at) {
        GameObject* copy = pool->Acquire("Walker", at, Quaternion::identity());
        return copy ? copy->GetComponent<EnemyShader>() : nullptr;
    }
    // Syncs the moved transform into physics at once, so that range queries made before the next
    // physics step find the collider at its new place.
    void PlaceTarget(Vector3 at) {
        player->transform().SetPosition(at);
        Physics::SyncTransforms();
    }
    GameObject* player = nullptr;
    GameObject* walkerTemplate = nullptr;
    ObjectPoolManager* pool = nullptr;
};

TEST(EnemySensesTest, DecisionFromTheTwoRanges) {
    // The rows are all four combinations of the flags. Attack without sight is a reachable state,
    // because the attack range may be set larger than the sight range.
    struct Case {
        bool sight, attack;
        EnemySenses::Decision expected;
    } cases[] = {
        {false, false, EnemySenses::Decision::Patrol},
        {true, false, EnemySenses::Decision::Chase},
        {true, true, EnemySenses::Decision::Attack},
        {false, true, EnemySenses::Decision::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sight " << c.sight << " attack " << c.attack);
        EXPECT_EQ(EnemySenses::Decide(c.sight, c.attack), c.expected);
    }
}

TEST_F(EnemyShaderTest, SensingPicksPatrolChaseAttackOrNothing) {
    struct Case {
        const char* name;
        // The distance runs along x and the target also sits 1 unit higher, so 6 means about 6.08
        // from the enemy's origin. Each row clears its ranges by more than the target's 0.3
        // radius.
        float distance, sight, attack;
        bool inSight, inAttack, chased, attacked;
    } cases[] = {
        {"neither: patrol", 20, 10, 3, false, false, false, false},
        {"sight only: chase", 6, 10, 3, true, false, true, false},
        {"both: attack", 2, 10, 3, true, true, false, true},
        {"attack range beyond sight: nothing", 12, 10, 15, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyShader::sightRange = c.sight;
        EnemyShader* enemy = Spawn({0, 0, 0});
        ASSERT_NE(enemy, nullptr);
        enemy->attackRange = c.attack;
        PlaceTarget({c.distance, 1, 0});
        Frames(20, k_Frame);  // one decision, after 0.5 s
        // 20 + 12 frames are 32/60 = 0.533 s, past the decision at 0.5 s and short of the one at
        // 1.0 s, so the flags show a single decision.
        Frames(12, k_Frame);
        EXPECT_EQ(enemy->playerInSightRange, c.inSight);
        EXPECT_EQ(enemy->playerInAttackRange, c.inAttack);
        // Chasing sets isDone and attacking does not, hence false in the attack row although the
        // target is seen there.
        EXPECT_EQ(enemy->isDone, c.chased);
        EXPECT_EQ(enemy->alreadyAttacked, c.attacked);
        if (c.attacked) {  // it turned about its vertical axis to face the target
            const Vector3 forward = enemy->transform().forward();
            // The target is at (2, 1, 0), so looking straight at it would give a forward y of
            // about 0.45; the 0 expected below needs the height difference to be dropped.
            EXPECT_NEAR(forward.x, 1.0f, 1e-3f);
            EXPECT_NEAR(forward.y, 0.0f, 1e-3f);
        }
        enemy->gameObject().SetActive(false);  // each case takes a fresh copy of the four
    }
}

TEST_F(EnemyShaderTest, PatrolPointIsTakenOnlyOverGround) {
    EnemyShader::sightRange = 10;
    struct Case {
        const char* name;
        int groundMask;
        bool expected;
    } cases[] = {{"over the ground", 1, true}, {"ground not in the mask", 1 << 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyShader* enemy = Spawn({0, 0.5f, 0});
        enemy->whatIsGround = c.groundMask;
        enemy->walkPointSet = false;
        // A marker no patrol can pick, since x and z stay within walkPointRange 5 of the enemy; a
        // change shows that a point was accepted.
        const Vector3 none{999, 999, 999};
        enemy->walkPoint = none;
        // Called directly, without waiting for the timer. The target is still about 100 units
        // away, so the decision is to patrol.
        enemy->FieldOfViewCheck();
        // A point found within 2 units of the enemy counts as reached at once and is cleared again.
        EXPECT_EQ(enemy->walkPoint != none, c.expected);
        // The point is not known beforehand, so the expectation is computed from it: (1, 0.5, 1)
        // is 1.41 away and already cleared, (3, 0.5, 0) is 3 away and stays set.
        EXPECT_EQ(enemy->walkPointSet, c.expected && Vector3::Distance(enemy->walkPoint, {0, 0.5f, 0}) >= 2);
        if (c.expected) {
            EXPECT_LE(std::abs(enemy->walkPoint.x), 5.0f);
            EXPECT_LE(std::abs(enemy->walkPoint.z), 5.0f);
            EXPECT_FLOAT_EQ(enemy->walkPoint.y, 0.5f);
        }
        pool->Release(&enemy->gameObject());
        Step();
    }
}

TEST_F(EnemyShaderTest, AttackCoolsDownForTimeBetweenAttacks) {
    EnemyShader::sightRange = 10;
    EnemyShader* enemy = Spawn({0, 0, 0});
    PlaceTarget({2, 1, 0});
    // Decisions at 0.5, 1.0, 1.5, 2.0 s; the strike at 0.5 cools down until 1.7.
    struct Check {
        float time;
        // The times bracket three events: the first strike at 0.5, the end of its cooldown at 0.5
        // + 1.2 = 1.7 and the second strike at 2.0. The decisions at 1.0 and 1.5 fall inside the
        // cooldown. Time runs on from check to check, so the entries must ascend.
        bool attacked;
    } checks[] = {{0.45f, false}, {0.55f, true}, {1.6f, true}, {1.8f, false}, {2.05f, true}};
    float now = 0;
    for (const Check& check : checks) {
        while (now < check.time) {
            Step(0.01f);
            now += 0.01f;
        }
        SCOPED_TRACE(check.time);
        EXPECT_EQ(enemy->alreadyAttacked, check.attacked);
    }
}

TEST_F(EnemyShaderTest, DeathReleasesAfterLifetimeAndReuseStartsWhole) {
    EnemyShader* enemy = Spawn({0, 0, 0});
    Frames(10, k_Frame);
    ASSERT_TRUE(enemy->colliders[0]->enabled());
    // Health starts at 50: the first 30 leaves 20, the second takes it below zero and ends the
    // life.
    enemy->Kill(30, {}, {}, 0);
    EXPECT_TRUE(enemy->alive);
    EXPECT_FLOAT_EQ(enemy->health, 20);
    enemy->Kill(30, {}, {}, 0);
    EXPECT_FALSE(enemy->alive);
    EXPECT_FALSE(enemy->colliders[0]->enabled());
    Frames(110, k_Frame);  // 1.83 s of the 2 s lifetime
    EXPECT_TRUE(enemy->gameObject().activeSelf());
    // 122 frames in all are 2.03 s, just past the lifetime, when the copy goes inactive.
    Frames(12, k_Frame);
    EXPECT_FALSE(enemy->gameObject().activeSelf());

    GameObject* again = nullptr;
    // Acquire may hand out other copies first, so it is repeated up to the pool's size until this
    // one returns.
    for (int i = 0; i < 4 && again != &enemy->gameObject(); ++i) again = pool->Acquire("Walker", {}, Quaternion::identity());
    ASSERT_EQ(again, &enemy->gameObject());
    EXPECT_TRUE(enemy->alive);
    EXPECT_FLOAT_EQ(enemy->health, 50);
    EXPECT_FALSE(enemy->isDone);
    EXPECT_TRUE(again->CompareTag("ai"));
    EXPECT_FALSE(enemy->colliders[0]->enabled());  // on 0.1 s after the enable
    Frames(8, k_Frame);
    EXPECT_TRUE(enemy->colliders[0]->enabled());
}

TEST_F(EnemyShaderTest, HeadZoneTakesTenTimesTheDamageAndKills) {
    EnemyShader* enemy = Spawn({0, 0, 0});
    GameObject* head = Make("Head");
    auto* zone = head->AddComponent<childDamageHeadShader>();
    zone->damageRay3 = enemy;
    // 4 counts as 40, leaving 50 - 40 = 10; the later 2 counts as 20 and exceeds what is left.
    zone->Kill(4, {}, {}, 0);
    EXPECT_FLOAT_EQ(enemy->health, 10);
    EXPECT_TRUE(enemy->alive);
    zone->Kill(2, {}, {}, 0);
    EXPECT_FALSE(enemy->alive);
    Frames(125, k_Frame);
    EXPECT_FALSE(enemy->gameObject().activeSelf());
}

TEST_F(EnemyShaderTest, ScreamsOncePerLife) {
    EnemyShader::sightRange = 10;
    EnemyShader* enemy = Spawn({0, 0, 0});
    PlaceTarget({6, 1, 0});
    Frames(32, k_Frame);
    EXPECT_TRUE(enemy->isDone);
    // The next decision, at 1.0 s (62 frames are 1.03 s), finds the target out of range; losing it
    // leaves isDone set.
    PlaceTarget({60, 1, 0});
    Frames(30, k_Frame);
    EXPECT_TRUE(enemy->isDone);  // regaining sight in the same life does not scream again
    pool->Release(&enemy->gameObject());
    Step();
    GameObject* again = nullptr;
    for (int i = 0; i < 4 && again != &enemy->gameObject(); ++i) again = pool->Acquire("Walker", {}, Quaternion::identity());
    EXPECT_FALSE(enemy->isDone);
}

TEST_F(EnemyShaderTest, FindScriptSetsTheClassWideRanges) {
    struct Case {
        bool onStart;
        float expectedAirandom;
    } cases[] = {{false, 40}, {true, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onStart);
        // Static, so the value from the previous round would carry over. Resetting it to 40 shows
        // whether findScript wrote aiRange, which it does only with onStart set.
        EnemyAirandom::sightRange = 40;
        auto* ranges = Make("Ranges")->AddComponent<findScript>();
        ranges->onStart = c.onStart;
        ranges->aiRange = 7;
        ranges->cRange = 8;
        ranges->shootRange = 9;
        ranges->shootSightRange = 11;
        Step();
        EXPECT_FLOAT_EQ(EnemyAirandom::sightRange, c.expectedAirandom);
        EXPECT_FLOAT_EQ(EnemyShader::sightRange, 8);
        EXPECT_FLOAT_EQ(EnemyAirandomRaycast::sightRange, 11);
        EXPECT_FLOAT_EQ(EnemyAirandomRaycast::attackRange, 9);
    }
}

TEST_F(EnemyShaderTest, RaycastEnemyHoldsFireBehindAWall) {
    struct Case {
        const char* name;
        bool wall;
        bool fired;
    } cases[] = {{"clear line", false, true}, {"wall of the ground's layers", true, false}};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 20 units between rounds keep the earlier round's wall out of this round's line of fire.
        const float z = 20.0f * static_cast<float>(index++);
        GameObject* shooter = Make("Shooter");
        shooter->transform().SetPosition({0, 1, z});
        auto* enemy = shooter->AddComponent<EnemyAirandomRaycast>();
        enemy->whatIsGround = 1;
        enemy->whatIsPlayer = 1 << k_PlayerLayer;
        enemy->timeBetweenAttacks = 5;
        EnemyAirandomRaycast::sightRange = 10;
        EnemyAirandomRaycast::attackRange = 10;
        if (c.wall) {
            GameObject* wall = Make("Wall");
            wall->transform().SetPosition({2.5f, 1, z});
            wall->AddComponent<BoxCollider>()->size = {0.2f, 3, 3};
        }
        PlaceTarget({5, 1, z});
        Step();
        enemy->Decide();
        EXPECT_EQ(enemy->alreadyAttacked, c.fired);
        // True in both rows: the wall holds back the shot, not the range test.
        EXPECT_TRUE(enemy->playerInAttackRange);
        shooter->SetActive(false);
    }
}

TEST_F(EnemyShaderTest, AirandomDecidesTwoTenthsAfterEachPhysicsStep) {
    EnemyAirandom::sightRange = 10;
    GameObject* chaser = Make("Chaser");
    auto* enemy = chaser->AddComponent<EnemyAirandom>();
    enemy->whatIsPlayer = 1 << k_PlayerLayer;
    // Smaller than the target's distance of 5, so the decision is a chase and shows in isDone. It
    // is due between frame 11 (0.183 s) and frame 14 (0.233 s).
    enemy->attackRange = 1;
    PlaceTarget({5, 1, 0});
    Frames(11, k_Frame);  // 0.18 s: the first step's decision is not due yet
    EXPECT_FALSE(enemy->isDone);
    Frames(3, k_Frame);
    EXPECT_TRUE(enemy->isDone);
}

}  // namespace
