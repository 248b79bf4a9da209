// The interaction prompt and the overlay lines the weapon manager's state gives, for every kind of target.
#include <gtest/gtest.h>

#include "game/core/weapons/WeaponStatus.h"
#include "game/weapons/WeaponManagerFixture.h"

using Tarrow::Core::Weapons::DescribeWeaponStatus;
using Tarrow::Core::Weapons::InteractionPrompt;
using Tarrow::Core::Weapons::WithoutColourTags;
using testing_support::FakeGun;
using testing_support::WeaponManagerTest;

// The cases share one manager and run in order, since some change state that later ones see.
TEST_F(WeaponManagerTest, PromptNamesWhatTheUseButtonWouldDo) {
    FakeGun* pistol = MakeGun("Pistol");
    FakeGun* rifle = MakeGun("Rifle");
    FakeGun* shotgun = MakeGun("Shotgun");
    auto* adrenaline = MakeItem("Adrenaline");
    manager->m_Adrenaline = adrenaline;
    Slots({pistol, nullptr});
    Step(kFrame);
    EXPECT_EQ(InteractionPrompt(*manager), "") << "nothing aimed at";

    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::string prompt;
    };
    engine::GameObject* target = nullptr;
    auto place = [&](engine::GameObject* object) { target = object; };
    // Order matters: the third case fills the second slot for good, and full adrenaline has to
    // come before the case that lowers the stock to 1 of 3.
    const Case cases[] = {
        {"a carried gun", [&] { place(Pickup(pistol, 1.5f)); }, "<color=#FCB628>Pistol</color> ALREADY EQUIPPED"},
        {"a new gun, free slot", [&] { place(Pickup(rifle, 1.5f)); }, "TO PICK UP <color=#FCB628>Rifle</color>"},
        {"a new gun, slots full",
         [&] {
             // Put straight into the slot without being drawn, so the pistol stays in hand and is
             // the gun named as given up.
             manager->m_EquippedWeaponsList[1] = rifle;
             place(Pickup(shotgun, 1.5f));
         },
         "TO SWAP <color=#FCB628>Pistol</color> FOR THE <color=#FCB628>Shotgun</color>"},
        {"an operable object", [&] { place(Box("Door", 1.5f)); target->AddComponent<testing_support::Operable>(); },
         "TO OPEN THE DOOR"},
        {"adrenaline, full", [&] { place(Box("Pack", 1.5f, "Adrenaline Pack")); }, ""},
        {"adrenaline, missing shots",
         [&] {
             adrenaline->amount = 1;
             place(Box("Pack", 1.5f, "Adrenaline Pack"));
         },
         "TO PICK UP <color=#FCB628>ADRENALINE SHOTS</color>"},
    };
    for (const Case& c : cases) {
        c.setUp();
        // About 0.12 s for the manager to notice the new object. The assertion on Target() then
        // separates a missed target from a wrong prompt.
        Frames(7, kFrame);
        ASSERT_EQ(manager->Target(), target) << c.what;
        EXPECT_EQ(InteractionPrompt(*manager), c.prompt) << c.what;
        // Every target stands at the same spot, so each is removed at once, before the next is
        // placed there.
        engine::Object::DestroyImmediate(target);
    }
    EXPECT_EQ(WithoutColourTags("TO SWAP <color=#FCB628>Pistol</color> FOR THE <color=#FCB628>Shotgun</color>"),
              "TO SWAP Pistol FOR THE Shotgun");
}

TEST_F(WeaponManagerTest, AmmunitionPromptAndOverlayLines) {
    FakeGun* rifle = MakeGun("Rifle");
    rifle->secondary = true;
    rifle->mode = Tarrow::Core::Weapons::GunData::FireMode::Burst;
    auto* grenade = MakeItem("Grenade");
    manager->m_FragGrenade = grenade;
    Slots({rifle});
    Step(kFrame);
    std::vector<std::string> lines;
    DescribeWeaponStatus(world, lines);
    // 10 / 20 are the fake gun's starting rounds and reserve, and 3 is a new item's stock.
    // Adrenaline reads 0 because no such item was assigned.
    EXPECT_EQ(lines, (std::vector<std::string>{"Rifle Burst: 10 / 20", "grenades 3, adrenaline 0"}));

    Box("Crate", 1.5f, "Ammo");
    Frames(7, kFrame);
    // Changed after the crate has been found and with no frame in between, so the prompt vanishes
    // because of the weapon and not for want of a target.
    rifle->canSwitch = false;
    EXPECT_EQ(InteractionPrompt(*manager), "") << "a busy weapon shows no prompt";
    rifle->canSwitch = true;
    // Emptied so that the count of three covers this call alone: the two status lines, then the
    // prompt with its button.
    lines.clear();
    DescribeWeaponStatus(world, lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "[Use] REFILL AMMO");
}
