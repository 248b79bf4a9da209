#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Core.h"
#include "engine/scene/Scene.h"
#include "engine/physics/Physics.h"
#include "game/core/managers/GameplayManager.h"
#include "game/core/weapons/Gun.h"
#include "game/enemies/EnemyShader.h"
#include "game/pooling/WaveSpawnerpool_jAray.h"
#include "game/player/TestRangeFixture.h"

namespace {

using namespace engine;
using Tarrow::Interfaces::EnemyShader;
using State = WaveSpawnerpool_jAray::SpawnState;

// The arena played by a bot that turns toward the nearest living undead and fires the rifle at it.
class ArenaPlaythroughTest : public testing_support::TestRangeTest {
protected:
    void EnterArena() {
        auto& scenes = world.GetSubsystem<SceneManager>();
        ASSERT_TRUE(scenes.Load("Arena"));
        scenes.FinishPendingLoad();
        GameObject* object = world.Find("Player");
        ASSERT_NE(object, nullptr);
        player = object->GetComponent<Tarrow::Core::Player::FirstPersonCharacterController>();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(Tarrow::Core::Managers::GameplayManager::Instance(), nullptr);
        spawner = world.FindObjectOfType<WaveSpawnerpool_jAray>();
        ASSERT_NE(spawner, nullptr);
        spotName = "the arena";
        Settle();
    }
    // The nearest living undead, preferring those in a clear line of fire; whether the line is clear.
    EnemyShader* NearestLiving(bool* inLineOfFire = nullptr) const {
        EnemyShader* nearest = nullptr;
        bool nearestClear = false;
        float best = std::numeric_limits<float>::infinity();
        const Vector3 eye = player->m_MainCamera->position();
        for (GameObject* enemy : GameObject::FindGameObjectsWithTag("ai")) {
            auto* shader = enemy->GetComponent<EnemyShader>();
            if (!shader || !shader->alive) continue;
            const Vector3 toChest = Chest(*shader) - eye;
            RaycastHit hit;
            const bool clear = Physics::Raycast(eye, toChest.normalized(), hit, toChest.magnitude() + 1, 257,
                                                QueryTriggerInteraction::Ignore) &&
                               hit.collider->GetComponentInParent<EnemyShader>() == shader;
            const float distance = toChest.magnitude();
            if ((clear && !nearestClear) || (clear == nearestClear && distance < best)) {
                best = distance;
                nearest = shader;
                nearestClear = clear;
            }
        }
        if (inLineOfFire) *inLineOfFire = nearestClear;
        return nearest;
    }
    static Vector3 Chest(const EnemyShader& enemy) { return enemy.transform().position() + Vector3{0, 1.2f, 0}; }
    // The test hook: the look turned straight at the point, as a perfect mouse would.
    void AimAt(Vector3 point) {
        Transform& camera = *player->m_MainCamera;
        const Vector3 toPoint = point - camera.position();
        const float yaw = std::atan2(toPoint.x, toPoint.z) * 57.2957795f;
        const float pitch = -std::atan2(toPoint.y, std::hypot(toPoint.x, toPoint.z)) * 57.2957795f;
        player->m_CameraController.m_CharacterTargetRot = Quaternion::Euler(0, yaw, 0);
        player->m_CameraController.m_CameraTargetRot = Quaternion::Euler(pitch, 0, 0);
        player->transform().SetLocalRotation(Quaternion::Euler(0, yaw, 0));
        camera.SetLocalRotation(Quaternion::Euler(pitch, 0, 0));
    }
    // One frame of the bot: aiming down the sights at the nearest living enemy's chest, the trigger pulled five
    // times a second once it is in a clear line within 20 m (hip fire and long bursts miss at that range),
    // reloading when empty.
    void PlayFrame(Tarrow::Core::Weapons::Gun* rifle) {
        bool clear = false;
        EnemyShader* target = NearestLiving(&clear);
        if (target) AimAt(Chest(*target));
        Hold("mouse 1");
        const bool inReach = target && Vector3::Distance(target->transform().position(), player->transform().position()) < 20;
        if (clear && inReach && rifle->CurrentRounds > 0 && ++m_Frame % 12 < 2) Hold("mouse 0");
        else Release("mouse 0");
        if (rifle->CurrentRounds == 0) Tap("r");
        Step(kFrame);
    }
    int m_Frame = 0;
    static bool PlayerDead() { return Tarrow::Core::Managers::GameplayManager::Instance()->IsDead(); }
    WaveSpawnerpool_jAray* spawner = nullptr;
};

TEST_F(ArenaPlaythroughTest, TheRifleClearsTheFirstWaveAndTheNextOneComes) {
    LogCapture log;
    EnterArena();
    if (HasFatalFailure()) return;
    auto* rifle = world.FindObjectOfType<Tarrow::Core::Weapons::Gun>();
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(spawner->NextWave(), 1);

    // The first wave comes after the countdown, and the bot clears it.
    bool spawned = false;
    for (float t = 0; t < 90 && spawner->NextWave() == 1; t += kFrame) {
        spawned = spawned || spawner->State() != State::COUNTING;
        PlayFrame(rifle);
        ASSERT_FALSE(PlayerDead()) << "the undead reached the player at " << t << " s";
    }
    EXPECT_TRUE(spawned);
    EXPECT_EQ(log.Count("Spawning Enemy: "), 6);
    EXPECT_EQ(log.Count("Wave Completed!"), 1);
    EXPECT_EQ(spawner->NextWave(), 2);
    EXPECT_EQ(spawner->State(), State::COUNTING);

    // Five seconds later the runners come.
    EXPECT_TRUE(Until([&] { return spawner->State() == State::SPAWNING; }, 6));
    EXPECT_EQ(log.Count("Spawning Wave: Runners"), 1);
    EXPECT_TRUE(Until([&] { return NearestLiving() != nullptr; }, 2));
}

// Left alone, the undead of the first wave walk up to the player and their claws kill him.
TEST_F(ArenaPlaythroughTest, UndeadThatReachThePlayerKillHim) {
    EnterArena();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Until([&] { return PlayerDead(); }, 150));
}

}  // namespace
