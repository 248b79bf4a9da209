/*
 * Drives the pooled spawners through simulated time and compares states, counts of live enemies
 * and log lines with what each moment should show. The fixture sets up an inactive template, a
 * pool that lends copies of it and two spawn points; a test then adds a spawner, fills its fields
 * and steps the world in fixed frames. Spawners are filled in before the first step, because they
 * act on those fields once time runs. The shared tag "ai" ties it together: live enemies are
 * counted by it and handed back to the pool by it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Core.h"
#include "game/pooling/ObjectPoolManager.h"
#include "game/pooling/PoolManager.h"
#include "game/pooling/Spawner2pool.h"
#include "game/pooling/SpawnerAray.h"
#include "game/pooling/SpawnerAray1.h"
#include "game/pooling/WaveSpawnerpool_jAray.h"
#include "game/pooling/imp.h"
#include "game/pooling/spawnarray.h"
#include "game/pooling/spawntest.h"
#include "game/pooling/tmanager1.h"
#include "support/WorldFixture.h"

namespace {

using namespace engine;
using State = WaveSpawnerpool_jAray::SpawnState;

// Twenty steps make one second, and the tolerances below are written as multiples of this step.
constexpr float k_Frame = 0.05f;

// An object pool with an entry "Walker" of plain copies tagged "ai", two spawn points and a wave spawner.
class WaveSpawnerTest : public testing_support::WorldTest {
protected:
    // The template carries the same tag as its copies but is switched off, which keeps it out of
    // the count: the first check expects 0 alive while it already exists. The points land at (0,
    // 0, 20) and (10, 0, 20).
    void SetUp() override {
        for (const char* tag : {"ai"}) Tags::Define(tag);
        walker = Make("Walker");
        walker->SetTag("ai");
        walker->SetActive(false);
        pool = Make("pool1")->AddComponent<ObjectPoolManager>();
        pool->m_poolLibrary.m_nodes.emplace_back(12, "Walker", walker);
        for (int i = 0; i < 2; ++i) {
            GameObject* point = Make("Spawn Point");
            point->transform().SetPosition({static_cast<float>(10 * i), 0, 20});
            points.push_back(&point->transform());
        }
    }
    // Adds the component first and fills it afterwards, so a test can still change the fields,
    // such as clearing the points, until it first steps the world.
    WaveSpawnerpool_jAray* MakeSpawner(std::vector<WaveSpawnerpool_jAray::Wave> waves) {
        auto* spawner = Make("Wave Spawner")->AddComponent<WaveSpawnerpool_jAray>();
        for (Transform* point : points) spawner->spawnPoints.emplace_back(point);
        spawner->waves = std::move(waves);
        return spawner;
    }
    // The enemy list has a single entry, so whatever way the spawner picks from it, the result is
    // a Walker.
    WaveSpawnerpool_jAray::Wave MakeWave(const char* name, int count, float rate) {
        WaveSpawnerpool_jAray::Wave wave;
        wave.name = name;
        wave.enemy.emplace_back(walker);
        wave.count = count;
        wave.rate = rate;
        return wave;
    }
    int Alive() const { return static_cast<int>(GameObject::FindGameObjectsWithTag("ai").size()); }
    // Steps until `seconds` of game time have passed since the test's start.
    void Until(float seconds) {
        // Half a frame of slack absorbs the rounding that builds up in the float clock. Without
        // it, a sum that falls a hair short of the target would cost one extra step. A time
        // already reached takes no step at all, so targets have to rise.
        while (clock + k_Frame / 2 < seconds) {
            Step(k_Frame);
            clock += k_Frame;
        }
    }
    void ReleaseAll() {
        for (GameObject* enemy : GameObject::FindGameObjectsWithTag("ai")) pool->Release(enemy);
    }
    GameObject* walker = nullptr;
    ObjectPoolManager* pool = nullptr;
    std::vector<Transform*> points;
    // Advances only in Until, so a test that called Step directly would leave it behind the
    // world's time.
    float clock = 0;
};

TEST_F(WaveSpawnerTest, CountsDownSpawnsAtTheRateWaitsAndLoops) {
    LogCapture log;
    // A rate of 2 means 1 / 2 = 0.5 s between enemies: spawns at about 5.0, 5.5, 6.0 and 6.5 s,
    // and the last wait ends at 7.0 s. The checks sit 0.2 s, or four frames, after each of these.
    auto* spawner = MakeSpawner({MakeWave("First", 4, 2), MakeWave("Second", 1, 1)});
    // The first wave 5 s after the start, its enemies 0.5 s apart, WAITING once the last wait is over.
    struct Check {
        float time;
        State state;
        int alive;
    } checks[] = {{4.9f, State::COUNTING, 0}, {5.2f, State::SPAWNING, 1}, {5.7f, State::SPAWNING, 2},
                  {6.2f, State::SPAWNING, 3}, {6.7f, State::SPAWNING, 4}, {7.2f, State::WAITING, 4},
                  {9.0f, State::WAITING, 4}};
    for (const Check& check : checks) {
        Until(check.time);
        SCOPED_TRACE(check.time);
        EXPECT_EQ(spawner->State(), check.state);
        EXPECT_EQ(Alive(), check.alive);
    }
    // Counts from 1 and moves on when a wave is completed, not when it is spawned, so it still
    // reads 1 while the first wave's enemies live.
    EXPECT_EQ(spawner->NextWave(), 1);
    EXPECT_EQ(log.Count("Spawning Wave: First"), 1);
    EXPECT_EQ(log.Count("Spawning Enemy: Walker"), 4);
    for (GameObject* enemy : GameObject::FindGameObjectsWithTag("ai")) {
        const Vector3 at = enemy->transform().position();
        EXPECT_TRUE(at == Vector3(0, 0, 20) || at == Vector3(10, 0, 20));
    }

    // Completed within a second of the last enemy's release, then 5 s to the second wave.
    ReleaseAll();
    // The loop below gives up after 2 s, so a spawner stuck in WAITING fails the expectations
    // instead of hanging the test. Time moves in whole frames, hence the one frame added to the 1
    // s limit.
    const float released = clock;
    while (spawner->State() == State::WAITING && clock < released + 2) Until(clock + k_Frame);
    EXPECT_EQ(spawner->State(), State::COUNTING);
    EXPECT_LE(clock - released, 1.0f + k_Frame);
    EXPECT_EQ(log.Count("Wave Completed!"), 1);
    EXPECT_EQ(spawner->NextWave(), 2);
    EXPECT_NEAR(spawner->WaveCountdown(), 5.0f, 2 * k_Frame);
    const float completed = clock;
    Until(completed + 4.8f);
    EXPECT_EQ(spawner->State(), State::COUNTING);
    Until(completed + 5.2f);
    EXPECT_EQ(spawner->State(), State::SPAWNING);
    EXPECT_EQ(log.Count("Spawning Wave: Second"), 1);

    // After the last wave the cycle starts over with the first.
    Until(completed + 6.5f);
    // The second wave has one enemy at rate 1, so it is out after about 5 s and its wait is over
    // after about 6 s; at 6.5 s the spawner is waiting for the release. The next 1.2 s cover the
    // one-second limit for noticing it.
    ReleaseAll();
    Until(clock + 1.2f);
    EXPECT_EQ(log.Count("ALL WAVES COMPLETE! Looping..."), 1);
    EXPECT_EQ(spawner->NextWave(), 1);
    Until(clock + 5.2f);
    EXPECT_EQ(log.Count("Spawning Wave: First"), 2);
}

TEST_F(WaveSpawnerTest, WithoutSpawnPointsItSaysSoAndTheCycleGoesOn) {
    LogCapture log;
    auto* spawner = MakeSpawner({MakeWave("Lonely", 2, 1)});
    spawner->spawnPoints.clear();
    Until(0.1f);
    EXPECT_EQ(log.Count("No spawn points referenced.", LogLevel::Error), 1);
    // Leaves room for the 5 s countdown, two enemies at 1 s each and up to a second to notice that
    // nobody is alive.
    Until(8);
    EXPECT_EQ(Alive(), 0);
    EXPECT_GE(log.Count("Wave Completed!"), 1);
}

TEST_F(WaveSpawnerTest, AreaSpawnerHoldsItsMaximum) {
    auto* spawner = Make("Area Spawner")->AddComponent<Spawner2pool>();
    spawner->Objectman = walker;
    spawner->enemyCount = 3;
    spawner->timeSpawn = 1;
    Until(10);
    EXPECT_EQ(Alive(), 3);
    // Two taken back at once: one comes again at once (the last spawn is long past), the other only once
    // timeSpawn has passed since.
    const auto living = GameObject::FindGameObjectsWithTag("ai");
    // Leaves one alive. The next frame brings the second, at 0.9 s there are still two, and at 1.2
    // s the third has come, which places it after the full timeSpawn of 1 s.
    pool->Release(living[0]);
    pool->Release(living[1]);
    Until(clock + k_Frame);
    EXPECT_EQ(Alive(), 2);
    Until(clock + 0.85f);
    EXPECT_EQ(Alive(), 2);
    Until(clock + 0.3f);
    EXPECT_EQ(Alive(), 3);
    Until(clock + 5);
    EXPECT_EQ(Alive(), 3);
}

TEST_F(WaveSpawnerTest, ArraySpawnersHoldTheirMaximum) {
    auto* fromPoints = Make("Point Spawner")->AddComponent<SpawnerAray1>();
    fromPoints->Objectman.emplace_back(walker);
    fromPoints->enemyCount = 4;
    fromPoints->timeSpawn = 0.5f;
    for (Transform* point : points) fromPoints->spawnPoints.emplace_back(point);
    // Four spawns 0.5 s apart need about 2 s, so the remaining time shows that the limit holds.
    Until(6);
    EXPECT_EQ(Alive(), 4);
}

TEST_F(WaveSpawnerTest, SimplePoolSpawnerAndRegistrations) {
    auto* gorePool = Make("Pool Manager")->AddComponent<PoolManager>();
    GameObject* gore = Make("Gore");
    // Tagged like the walkers so that Alive counts its copies too.
    gore->SetTag("ai");
    gore->SetActive(false);
    auto* registration = Make("Registration")->AddComponent<imp>();
    registration->tank = gore;
    registration->count = 2;
    auto* placer = Make("Placer")->AddComponent<tmanager1>();
    placer->cug = gore;
    placer->transform().SetPosition({3, 0, 0});
    auto* spawner = Make("Array Spawner")->AddComponent<SpawnerAray>();
    spawner->Objectman.emplace_back(gore);
    spawner->enemyCount = 2;
    spawner->timeSpawn = 0.5f;
    Until(0.1f);
    // Has to stop the test when the key is absent, because operator[] on the next line would
    // insert an empty entry.
    ASSERT_EQ(gorePool->poolDictionary.count(gore->GetInstanceID()), 1u);
    EXPECT_EQ(gorePool->poolDictionary[gore->GetInstanceID()].size(), 2u);
    Until(3);
    EXPECT_EQ(Alive(), 2);  // the placed copy and one more: the pool's two copies, held at the maximum
}

TEST_F(WaveSpawnerTest, SpawnArrayCyclesAndSpawnTestWaitsWholeSeconds) {
    auto* cycle = Make("Cycle")->AddComponent<spawnarray>();
    cycle->asteroids.emplace_back(walker);
    cycle->asteroidCount = 1;
    cycle->spawnWait = 1;
    Until(3.5f);
    EXPECT_EQ(Alive(), 4);  // at 0, 1, 2 and 3 s
    // The loop below counts the Transforms in the world, so walkers still arriving from this
    // spawner would be taken for crates.
    cycle->gameObject().SetActive(false);

    GameObject* crate = Make("Crate");
    auto* maker = Make("Maker")->AddComponent<spawntest>();
    maker->tank = crate;
    const float started = clock;
    // Starting from 0 makes the first reading record the objects that already stand in the world,
    // not a spawn. That is why the gaps are compared from index 2 on.
    int made = 0;
    std::vector<float> times;
    while (clock < started + 40) {
        Until(clock + k_Frame);
        const int now = static_cast<int>(world.FindObjectsOfType<Transform>().size());
        if (now > made) {
            times.push_back(clock - started);
            made = now;
        }
    }
    ASSERT_GE(times.size(), 5u);
    for (size_t i = 2; i < times.size(); ++i) {
        // Accepts waits of 2 to 4 s with 0.1 s, or two frames, to spare on either side.
        const float gap = times[i] - times[i - 1];
        EXPECT_TRUE(gap > 1.9f && gap < 4.1f) << gap;
    }
}

TEST_F(WaveSpawnerTest, BrokenArraySpawnersSayWhyOnce) {
    LogCapture log;
    Make("Empty Cycle")->AddComponent<spawnarray>()->asteroidCount = 3;
    Make("Empty Area")->AddComponent<SpawnerAray>();
    // Twenty frames pass, so a message repeated on each update would push the counts above 1.
    Until(1);
    EXPECT_EQ(log.Count("spawnarray on \"Empty Cycle\"", LogLevel::Error), 1);
    EXPECT_EQ(log.Count("SpawnerAray on \"Empty Area\": Objectman holds no template", LogLevel::Warning), 1);
}

}  // namespace
