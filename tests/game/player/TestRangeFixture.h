// The test range scene with the player in it, driven by scripted keys and look input, recording what the
// character controller reports.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/input/InputSubsystem.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"
#include "game/core/input/InputManager.h"
#include "game/core/managers/GameplayManager.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "support/WorldFixture.h"

namespace testing_support {

class TestRangeTest : public WorldTest {
public:  // table-driven cases drive the range through these
    static constexpr float kFrame = 1.0f / 60.0f;

    std::shared_ptr<engine::ScriptedInput> keys = std::make_shared<engine::ScriptedInput>();
    Tarrow::Core::Player::FirstPersonCharacterController* player = nullptr;
    engine::Rigidbody* body = nullptr;

    // What the controller raised, in order.
    std::vector<float> landings;
    std::vector<float> fallDistances;  // the measured height of each landing
    std::vector<float> landingHeights;  // where the player's centre was as each landing was judged
    int preJumps = 0;
    int jumps = 0;
    int preJumpFrame = -1, jumpFrame = -1;
    // The frames on which each of these was raised.
    std::vector<int> vaultFrames, slideStartFrames, gettingUpFrames;
    // The ladder reports: the frame and whether the player was on a ladder.
    std::vector<std::pair<int, bool>> ladderReports;
    std::string spotName;

    TestRangeTest() { world.GetSubsystem<engine::InputSubsystem>().AddSource(keys); }

    // Loads the range and puts the player on the named spot (its position and facing), before his first frame.
    void Load(const std::string& spot = "") {
        auto& scenes = world.GetSubsystem<engine::SceneManager>();
        ASSERT_TRUE(scenes.Load("TestRange"));
        scenes.FinishPendingLoad();
        engine::GameObject* object = world.Find("Player");
        ASSERT_NE(object, nullptr);
        player = object->GetComponent<Tarrow::Core::Player::FirstPersonCharacterController>();
        body = object->GetComponent<engine::Rigidbody>();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(body, nullptr);
        spotName = spot.empty() ? "the ground" : spot;
        if (!spot.empty()) {
            engine::GameObject* marker = world.Find(spot);
            ASSERT_NE(marker, nullptr) << spot;
            object->transform().SetPositionAndRotation(marker->transform().position(), marker->transform().rotation());
        }
        player->LandingEvent.Subscribe([this](float damage) {
            landings.push_back(damage);
            fallDistances.push_back(player->m_FallDistance);
            landingHeights.push_back(Position().y);
        });
        player->PreJumpEvent.Subscribe([this] {
            ++preJumps;
            preJumpFrame = engine::Time::frameCount();
        });
        player->JumpEvent.Subscribe([this] {
            ++jumps;
            jumpFrame = engine::Time::frameCount();
        });
        player->VaultEvent.Subscribe([this] { vaultFrames.push_back(engine::Time::frameCount()); });
        player->StartSlidingEvent.Subscribe([this] { slideStartFrames.push_back(engine::Time::frameCount()); });
        player->GettingUpEvent.Subscribe([this] { gettingUpFrames.push_back(engine::Time::frameCount()); });
        player->LadderEvent.Subscribe(
            [this](bool onLadder) { ladderReports.emplace_back(engine::Time::frameCount(), onLadder); });
    }
    // Lets the player settle where he was put.
    void Settle() {
        Seconds(0.5f);
        ASSERT_TRUE(player->Grounded()) << "the player should stand on " << spotName;
    }
    void Enter(const std::string& spot = "") {
        Load(spot);
        if (!HasFatalFailure()) Settle();
    }

    void Seconds(float seconds) {
        for (float t = 0; t < seconds - kFrame * 0.5f; t += kFrame) Step(kFrame);
    }
    // Steps until the condition holds, at most `seconds`; whether it came.
    template <class Condition>
    bool Until(Condition condition, float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            if (condition()) return true;
            Step(kFrame);
        }
        return condition();
    }

    void Hold(const char* key) { keys->Hold(*engine::KeyCodeFromName(key)); }
    void Release(const char* key) { keys->Release(*engine::KeyCodeFromName(key)); }
    void Tap(const char* key) { keys->Tap(*engine::KeyCodeFromName(key)); }
    void Look(float mouseX) { keys->SetAxis(engine::VirtualAxis::MouseX, mouseX); }
    void LookUp(float mouseY) { keys->SetAxis(engine::VirtualAxis::MouseY, mouseY); }
    // The world box of the named object's collider.
    engine::Bounds BoundsOf(const std::string& name) {
        engine::GameObject* object = world.Find(name);
        EXPECT_NE(object, nullptr) << name;
        engine::Collider* collider = object ? object->GetComponent<engine::Collider>() : nullptr;
        EXPECT_NE(collider, nullptr) << name;
        return collider ? collider->bounds() : engine::Bounds{};
    }

    Tarrow::Core::Managers::GameplaySettings& Settings() {
        return *Tarrow::Core::Managers::GameplayManager::Instance()->m_GameplaySettings;
    }
    engine::Vector3 Position() const { return player->transform().position(); }
};

}  // namespace testing_support
