// The Armory with the player in it, placed on a named spot: the fixture of the tests that play the Armory.
#pragma once

#include <string>

#include "engine/scene/Scene.h"
#include "game/core/weapons/WeaponManager.h"
#include "game/player/TestRangeFixture.h"

namespace testing_support {

class ArmoryTest : public TestRangeTest {
public:
    Tarrow::Core::Weapons::WeaponManager* manager = nullptr;

    // Loads the Armory, puts the player on the spot (its position and facing) and lets him settle on the floor.
    void EnterArmory(const std::string& spot) {
        auto& scenes = world.GetSubsystem<engine::SceneManager>();
        ASSERT_TRUE(scenes.Load("Armory"));
        scenes.FinishPendingLoad();
        engine::GameObject* object = world.Find("Player");
        ASSERT_NE(object, nullptr);
        player = object->GetComponent<Tarrow::Core::Player::FirstPersonCharacterController>();
        manager = object->GetComponent<Tarrow::Core::Weapons::WeaponManager>();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(manager, nullptr) << "the player carries a weapon manager";
        Place(spot);
        if (HasFatalFailure()) return;
        spotName = spot;
        Settle();
    }
    // Puts the player on a spot at once.
    void Place(const std::string& spot) {
        engine::GameObject* marker = world.Find(spot);
        ASSERT_NE(marker, nullptr) << spot;
        world.Find("Player")->transform().SetPositionAndRotation(marker->transform().position(),
                                                                 marker->transform().rotation());
    }
};

}  // namespace testing_support
