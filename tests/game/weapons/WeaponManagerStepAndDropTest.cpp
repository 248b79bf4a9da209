// The weapon manager with fake guns: the next and previous buttons a pad steps with, and the pickup a swap leaves
// behind taking the definition of the gun dropped when its template names none.
#include <gtest/gtest.h>

#include "game/weapons/WeaponManagerFixture.h"

using engine::KeyCode;
using Tarrow::Core::Weapons::GunPickup;
using Tarrow::Core::Weapons::WeaponManager;
using Tarrow::Core::Weapons::WeaponSwitchMode;
using testing_support::FakeGun;
using testing_support::WeaponManagerTest;

namespace {

class StepButtonsTest : public WeaponManagerTest {
public:
    void BindStepButtons() {
        bindings->AddButton(WeaponManager::k_NextWeaponButton, "]");
        bindings->AddButton(WeaponManager::k_PreviousWeaponButton, "[");
    }
    void PressAndWait(KeyCode key) {
        Press(key);
        Wait(1.0f);
    }
};

// Unlike a wheel notch, the buttons pass over empty slots and wrap round both ways; from the bare arms the next
// is the first gun carried.
TEST_F(StepButtonsTest, NextAndPreviousPassOverEmptySlotsAndWrap) {
    BindStepButtons();
    manager->m_WeaponSwitchMode = WeaponSwitchMode::PreviousAndNext;
    FakeGun* a = MakeGun("A");
    FakeGun* b = MakeGun("B");
    MakeArms();
    Slots({nullptr, a, nullptr, b});
    Step(kFrame);
    ASSERT_EQ(Drawn(), a) << "the first carried gun is drawn at the start";

    struct Case {
        KeyCode key;
        FakeGun* drawn;
        const char* why;
    };
    const Case cases[] = {
        {KeyCode::RightBracket, b, "next passes over the empty third slot"},
        {KeyCode::RightBracket, a, "next wraps round past the empty first slot"},
        {KeyCode::LeftBracket, b, "previous wraps round past the empty first slot"},
        {KeyCode::LeftBracket, a, "previous passes over the empty third slot"},
    };
    for (const Case& c : cases) {
        PressAndWait(c.key);
        EXPECT_EQ(Drawn(), c.drawn) << c.why;
    }

    Slots({nullptr, a, nullptr, nullptr});
    const int deselected = a->log.Count("Deselect");
    PressAndWait(KeyCode::RightBracket);
    EXPECT_EQ(Drawn(), a);
    EXPECT_EQ(a->log.Count("Deselect"), deselected) << "the only gun carried is not put away and drawn again";
}

TEST_F(StepButtonsTest, FromTheBareArmsNextDrawsTheFirstGunCarried) {
    BindStepButtons();
    FakeGun* a = MakeGun("A");
    auto* arms = MakeArms();
    Slots({nullptr, nullptr, nullptr});
    Step(kFrame);
    ASSERT_EQ(manager->m_CurrentWeapon.get(), arms);
    manager->m_EquippedWeaponsList[2] = a;
    PressAndWait(KeyCode::RightBracket);
    EXPECT_EQ(Drawn(), a);
}

// The number keys alone: the step buttons are not read, as the wheel is not.
TEST_F(StepButtonsTest, KeyboardIndexModeIgnoresTheStepButtons) {
    BindStepButtons();
    manager->m_WeaponSwitchMode = WeaponSwitchMode::KeyboardIndex;
    FakeGun* a = MakeGun("A");
    FakeGun* b = MakeGun("B");
    Slots({a, b});
    Step(kFrame);
    PressAndWait(KeyCode::RightBracket);
    EXPECT_EQ(Drawn(), a);
}

// Bindings that do not name the step buttons (older files, other devices) lose nothing: no error, and the wheel
// still steps.
TEST_F(StepButtonsTest, UnboundStepButtonsAreNotMissed) {
    FakeGun* a = MakeGun("A");
    FakeGun* b = MakeGun("B");
    Slots({a, b});
    engine::LogCapture log;
    Step(kFrame);
    EXPECT_EQ(manager->m_NextWeaponButton, nullptr);
    EXPECT_EQ(manager->m_PreviousWeaponButton, nullptr);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
    keys->SetAxis(engine::VirtualAxis::MouseScrollWheel, 0.1f);
    Step(kFrame);
    keys->SetAxis(engine::VirtualAxis::MouseScrollWheel, 0);
    Wait(1.0f);
    EXPECT_EQ(Drawn(), b);
}

// A gun's pickup template that names no definition stands for whichever gun drops it; one that names its own
// keeps it. The pickup left behind is found and swapped back like any other.
TEST_F(WeaponManagerTest, ADroppedPickupTakesTheDefinitionOfTheGunDroppedUnlessItNamesOne) {
    FakeGun* rifle = MakeGun("Rifle");
    FakeGun* shotgun = MakeGun("Shotgun");
    FakeGun* pistol = MakeGun("Pistol");
    // Templates live out of the scene, as the asset store keeps them.
    engine::GameObject* store = Make("Templates");
    store->SetActive(false);
    auto pickupTemplate = [&](const std::string& name, Tarrow::Core::Weapons::GunData* definition) {
        engine::GameObject* object = Make(name);
        object->transform().SetParent(&store->transform(), false);
        object->AddComponent<engine::BoxCollider>()->size = engine::Vector3(0.5f, 0.5f, 0.5f);
        object->AddComponent<GunPickup>()->m_GunData = definition;
        return object;
    };
    rifle->droppable = pickupTemplate("Rifle left behind", nullptr);
    auto stranger = std::make_shared<Tarrow::Core::Weapons::GunData>();
    shotgun->droppable = pickupTemplate("Shotgun left behind", stranger.get());
    Slots({pistol, rifle});
    Step(kFrame);
    Press(KeyCode::Digit2);
    Wait(1.0f);
    ASSERT_EQ(Drawn(), rifle);

    auto leftAt = [&](const engine::Vector3& where) -> GunPickup* {
        for (GunPickup* pickup : world.FindObjectsOfType<GunPickup>(false))
            if ((pickup->transform().position() - where).magnitude() < 1e-4f) return pickup;
        return nullptr;
    };
    engine::GameObject* lying = Pickup(shotgun, 1.5f);
    const engine::Vector3 where = lying->transform().position();
    Wait(0.2f);
    Press(KeyCode::F);
    Wait(rifle->hideLength + 0.2f);
    ASSERT_EQ(Drawn(), shotgun);
    GunPickup* rifleLeft = leftAt(where);
    ASSERT_NE(rifleLeft, nullptr) << "the rifle's pickup lies where the shotgun lay";
    EXPECT_EQ(rifleLeft->m_GunData.get(), rifle->data.get()) << "the rifle's definition, from the gun dropped";
    EXPECT_EQ(rifleLeft->ID(), rifle->Identifier());

    ASSERT_EQ(manager->Target(), &rifleLeft->gameObject()) << "the pickup left behind is found";
    Press(KeyCode::F);
    Wait(shotgun->hideLength + 0.2f);
    EXPECT_EQ(Drawn(), rifle) << "and swapped back";
    GunPickup* shotgunLeft = leftAt(where);
    ASSERT_NE(shotgunLeft, nullptr);
    EXPECT_EQ(shotgunLeft->m_GunData.get(), stranger.get()) << "a template's own definition is kept";
}

}  // namespace
