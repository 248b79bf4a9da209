// The weapon manager with a real gun of the rig: picked up from its pickup, drawn, read by the display, weighed
// and refilled.
#include <gtest/gtest.h>

#include "game/core/weapons/Gun.h"
#include "game/weapons/WeaponManagerFixture.h"

using Tarrow::Core::Weapons::Gun;
using Tarrow::Core::Weapons::GunData;
using testing_support::WeaponManagerTest;

// One gun goes through every stage in turn, so each block depends on the state the one before it
// left.
TEST_F(WeaponManagerTest, ARealGunIsPickedUpDrawnWeighedAndRefilled) {
    auto data = std::make_shared<GunData>();
    data->name = "rifle";
    data->m_GunName = "Assault Rifle";
    data->m_Weight = 7;
    world.AddAsset(data);
    engine::GameObject* object = Make("Assault Rifle");
    // Kept inactive until the definition, camera and controller are assigned, so the gun is not
    // activated with those fields unset.
    object->SetActive(false);
    object->transform().SetParent(&cameraObject->transform(), false);
    Gun* rifle = object->AddComponent<Gun>();
    rifle->m_GunData = data.get();
    rifle->m_CameraTransformReference = &cameraObject->transform();
    rifle->m_FPController = controller;
    object->SetActive(true);
    manager->m_WeaponList.push_back(rifle);
    // Two free slots: the gun is known to the manager but not carried, which lets the pickup add
    // it without a swap.
    Slots({nullptr, nullptr});
    Step(kFrame);
    EXPECT_FALSE(object->activeSelf()) << "hidden until drawn";

    engine::GameObject* pickup = Box("Rifle pickup", 1.5f);
    pickup->AddComponent<Tarrow::Core::Weapons::GunPickup>()->m_GunData = data.get();
    Wait(0.2f);
    Press(engine::KeyCode::F);
    Wait(2.0f);
    ASSERT_EQ(manager->m_CurrentWeapon.get(), rifle);
    EXPECT_TRUE(object->activeSelf());
    EXPECT_EQ(manager->GunID(), GunData::IdentifierOf(data.get()));
    EXPECT_EQ(manager->GunName(), "Assault Rifle");
    EXPECT_EQ(manager->CurrentAmmo(), rifle->CurrentRounds);
    EXPECT_EQ(manager->Magazines(), rifle->Magazines);
    // The rifle is the only gun carried, so the total is its definition's weight of 7.
    EXPECT_FLOAT_EQ(controller->Weight(), 7.0f);
    EXPECT_EQ(world.Find("Rifle pickup"), nullptr);

    // Emptied first, so that the full counts below can only come from the refill.
    rifle->SetAmmo(0, 0);
    manager->puckupAmmo();
    Wait(3.0f);
    EXPECT_EQ(rifle->CurrentRounds, rifle->Capacity());
    // Magazines holds spare rounds rather than a number of magazines: 3 magazines of 30 would read
    // 90.
    EXPECT_EQ(rifle->Magazines, data->MaxMagazines() * rifle->Capacity());
    EXPECT_FALSE(manager->m_ItemCoolDown);
    EXPECT_TRUE(object->activeSelf()) << "drawn again after the refill";
}
