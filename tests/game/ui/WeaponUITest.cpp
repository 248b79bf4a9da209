// The weapon display: the prompt for every kind of target and the cases that leave it as it was, the crosshair's
// gap and visibility, the counters, the texts and the icon, all read from a headless player.
#include <gtest/gtest.h>

#include <functional>

#include "game/ui/HudFixture.h"

using testing_support::FakeGun;
using testing_support::HudTest;
using Tarrow::Core::Weapons::GunData;

namespace {

// Puts guns, boxes and pickups in front of a headless player and reads back what the weapon
// display makes of them. For prompts the path has two stages: the manager searches for a target,
// then the display turns it into text, so a test waits long enough for both and checks the target
// before the text. The crosshair, counters and texts follow the held gun and the items within a
// frame or a direct Update. Cases share one fixture and some change its state on purpose, so their
// order and the resets between them matter.
constexpr float kPromptWait = 0.25f;  // the manager's search and the display's prompt both ran since

}  // namespace

TEST_F(HudTest, PromptForEveryKindOfTarget) {
    FakeGun* pistol = MakeGun("Pistol");
    FakeGun* rifle = MakeGun("Rifle");
    FakeGun* shotgun = MakeGun("Shotgun");
    Slots({pistol, nullptr});
    // One shot leaves room for more. With a full item the adrenaline pack would give no prompt at
    // all, as the next test shows.
    adrenaline->m_Amount = 1;
    Step(kFrame);

    struct Case {
        const char* what;
        // A function and not a ready object, because the targets stand at the same distance: each
        // may exist only during its own case. It also lets a case change the fixture at the moment
        // it runs.
        std::function<engine::GameObject*()> place;
        std::string prompt;
        bool keyButton;
    };
    const Case cases[] = {
        {"a carried gun", [&] { return Pickup(pistol, 1.5f); }, "<color=#FCB628>Pistol</color> ALREADY EQUIPPED",
         false},
        {"a new gun, free slot", [&] { return Pickup(rifle, 1.5f); }, "TO PICK UP <color=#FCB628>Rifle</color>",
         true},
        {"a new gun, slots full",
         [&] {
             // Filled only when this case runs, so the free-slot case before it still finds the
             // second slot empty. The slot stays full for the cases after it. The prompt offers to
             // give up the Pistol, not the Rifle put in here.
             manager->m_EquippedWeaponsList[1] = rifle;
             return Pickup(shotgun, 1.5f);
         },
         "TO SWAP <color=#FCB628>Pistol</color> FOR THE <color=#FCB628>Shotgun</color>", true},
        {"an operable object",
         [&] {
             engine::GameObject* door = Box("Door", 1.5f);
             door->AddComponent<testing_support::Operable>();
             return door;
         },
         "TO OPEN THE DOOR", true},
        {"a gun pickup that is also operable: the operation wins",
         [&] {
             // With both slots full this pickup alone would give the swap prompt for the Shotgun,
             // so the text shows which of its two roles was taken.
             engine::GameObject* rack = Pickup(shotgun, 1.5f);
             rack->AddComponent<testing_support::Operable>();
             return rack;
         },
         "TO OPEN THE DOOR", true},
        {"an ammunition box", [&] { return Box("Crate", 1.5f, "Ammo"); }, "REFILL <color=#FCB628>AMMO</color>", true},
        {"an adrenaline pack, shots missing", [&] { return Box("Pack", 1.5f, "Adrenaline Pack"); },
         "TO PICK UP <color=#FCB628>ADRENALINE SHOTS</color>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GameObject* target = c.place();
        Wait(kPromptWait);
        // Stops the test if the search found something else, since the prompt checks below would
        // then say nothing about this target.
        ASSERT_EQ(manager->Target(), target);
        EXPECT_TRUE(Shown(&pickupText->gameObject()));
        EXPECT_EQ(pickupText->text, c.prompt);
        EXPECT_EQ(Shown(keyButton), c.keyButton);
        engine::Object::DestroyImmediate(target);
    }
    Wait(kPromptWait);
    EXPECT_EQ(manager->Target(), nullptr);
    EXPECT_FALSE(Shown(&pickupText->gameObject())) << "looking at nothing hides the prompt";
    EXPECT_FALSE(Shown(keyButton));
}

TEST_F(HudTest, TargetsThatLeaveThePromptAsItWas) {
    FakeGun* pistol = MakeGun("Pistol");
    FakeGun* stranger = MakeGun("Stranger");
    Slots({pistol, nullptr});
    Step(kFrame);
    const std::string shown = "<color=#FCB628>Pistol</color> ALREADY EQUIPPED";

    // Each case looks from a prompt straight at a nearer target, with no moment of looking at nothing between.
    // None makes a prompt of its own, so the text stays; a target that is no gun pickup hides it (a stale
    // prompt about another object would be wrong), one that is a pickup keeps it up.
    struct Case {
        const char* what;
        std::function<engine::GameObject*()> place;
        bool stillShown;
    };
    const Case cases[] = {
        {"an adrenaline pack while the item is full", [&] { return Box("Pack", 1.0f, "Adrenaline Pack"); }, false},
        {"a gun pickup matching no gun of the manager",
         [&] {
             engine::GameObject* object = Pickup(stranger, 1.0f);
             // Without gun data the pickup cannot be matched to a gun the manager knows, so there
             // is no name to put in a prompt.
             object->GetComponent<Tarrow::Core::Weapons::GunPickup>()->m_GunData = nullptr;
             return object;
         },
         true},
        {"an ammunition box while the drawn gun is busy",
         [&] {
             // While the drawn gun cannot switch, the display leaves the prompt for this box
             // alone, so the old one stays up although a box is no gun pickup.
             pistol->canSwitch = false;
             return Box("Crate", 1.0f, "Ammo");
         },
         true},
        {"an ammunition box without a weapon drawn",
         [&] {
             // Unlike the busy gun above, having no gun drawn does hide the prompt. The Pistol is
             // still in its slot; only the drawn weapon is cleared.
             manager->m_CurrentWeapon = nullptr;
             return Box("Crate", 1.0f, "Ammo");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what an earlier case did to the slots and the drawn weapon, so that each case
        // starts from the same prompt.
        Slots({pistol, nullptr});
        manager->m_CurrentWeapon = pistol;
        // Placed at 2 so that the target, at 1, comes in front of it and takes over the look while
        // this one still exists behind.
        engine::GameObject* before = Pickup(pistol, 2.0f);
        Wait(kPromptWait);
        ASSERT_EQ(pickupText->text, shown);
        engine::GameObject* target = c.place();
        Wait(kPromptWait);
        ASSERT_EQ(manager->Target(), target);
        EXPECT_EQ(Shown(&pickupText->gameObject()), c.stillShown);
        EXPECT_EQ(pickupText->text, shown);
        // Must be restored before the next round, whose first prompt needs a gun that is not busy.
        pistol->canSwitch = true;
        engine::Object::DestroyImmediate(target);
        engine::Object::DestroyImmediate(before);
        Step(kFrame);
    }

    // A busy weapon still hides the prompt at once when the player looks at nothing.
    engine::GameObject* before = Pickup(pistol, 2.0f);
    Wait(kPromptWait);
    // Made busy only after the prompt is up; the pickup is then removed, which leaves nothing to
    // look at.
    pistol->canSwitch = false;
    engine::Object::DestroyImmediate(before);
    Wait(kPromptWait);
    EXPECT_FALSE(Shown(&pickupText->gameObject()));
    EXPECT_FALSE(Shown(keyButton));
}

namespace {

// A gun whose accuracy and fire mode the test sets.
class SpreadGun : public FakeGun {
public:
    float accuracy = 1;
    // Replaces the fake gun's accuracy, so that a case picks the crosshair's gap directly; the
    // default of 1 gives no gap.
    float Accuracy() const override { return accuracy; }
};

}  // namespace

TEST_F(HudTest, CrosshairGapFollowsAccuracyAndHidesWhileAiming) {
    engine::GameObject* object = Make("Spread Gun");
    object->transform().SetParent(&cameraObject->transform(), false);
    auto* gun = object->AddComponent<SpreadGun>();
    gun->data->m_GunName = "Spread Gun";
    // The gun is built by hand here and not by MakeGun, so it has to be added to the manager's
    // list before it goes into a slot.
    manager->m_WeaponList.push_back(gun);
    Slots({gun});
    Step(kFrame);
    ASSERT_EQ(manager->m_CurrentWeapon.get(), gun);

    struct Case {
        float accuracy;
        bool shotgun, aiming;
        float gap;
        bool normalShown, shotgunShown;
    };
    // The gap is 192 times what is missing from full accuracy: 0.85 gives 0.15 * 192 = 28.8, and 0
    // gives the full 192. The fire mode chooses which set of arms is shown, and aiming hides both
    // sets but still moves the arms, so the gap is right when they come back.
    const Case cases[] = {
        {1.0f, false, false, 0.0f, true, false},     {0.85f, false, false, 28.8f, true, false},
        {0.5f, false, false, 96.0f, true, false},    {0.0f, false, false, 192.0f, true, false},
        {0.85f, true, false, 28.8f, false, true},    {0.0f, true, false, 192.0f, false, true},
        {0.85f, false, true, 28.8f, false, false},   {0.85f, true, true, 28.8f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "accuracy " << c.accuracy << (c.shotgun ? " shotgun" : "")
                                        << (c.aiming ? " aiming" : ""));
        gun->accuracy = c.accuracy;
        gun->mode = c.shotgun ? GunData::FireMode::ShotgunSingle : GunData::FireMode::FullAuto;
        controller->SetIsAiming(c.aiming);
        Step(kFrame);
        controller->SetIsAiming(c.aiming);  // the controller decides aiming in its own step; hold it for the display
        weaponUI->Update();
        const auto& placed = c.shotgun ? shotgunArms : arms;
        // In the order the fixture keeps the arms: up, down, right, left.
        const engine::Vector3 expected[] = {{0, c.gap, 0}, {0, -c.gap, 0}, {c.gap, 0, 0}, {-c.gap, 0, 0}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Shown(&arms[i]->gameObject()), c.normalShown) << "arm " << i;
            EXPECT_EQ(Shown(&shotgunArms[i]->gameObject()), c.shotgunShown) << "shotgun arm " << i;
            EXPECT_NEAR(placed[i]->localPosition().x, expected[i].x, 1e-3f) << "arm " << i;
            EXPECT_NEAR(placed[i]->localPosition().y, expected[i].y, 1e-3f) << "arm " << i;
        }
    }
}

TEST_F(HudTest, TextsCountersAndIconOfWhatIsHeld) {
    FakeGun* rifle = MakeGun("Rifle");
    rifle->secondary = true;
    rifle->mode = GunData::FireMode::Burst;
    auto rifleIcon = std::make_shared<engine::Sprite>();
    weaponUI->m_WeaponIcons.push_back({nullptr, std::make_shared<engine::Sprite>().get()});  // unassigned: skipped
    weaponUI->m_WeaponIcons.push_back({rifle->data.get(), rifleIcon.get()});
    // A mark that must be gone after the first frame, which shows that the display itself writes
    // the key.
    useKeyText->text = "?";

    // Nothing held: empty texts, the arms' icon, no crosshair.
    grenade->m_Amount = 0;
    adrenaline->m_Amount = 0;
    Step(kFrame);
    ASSERT_EQ(manager->m_CurrentWeapon.get(), nullptr);
    // The label always has two lines, the name and the fire mode. With nothing held both are empty
    // and only the line break is left.
    EXPECT_EQ(nameText->text, "\n");
    EXPECT_EQ(ammoText->text, "");
    EXPECT_EQ(reserveText->text, "");
    EXPECT_EQ(icon->sprite.get(), armsIcon.get());
    // An index of -1 stands for no weapon and must give the arms' icon without looking anything
    // up.
    EXPECT_EQ(weaponUI->GetWeaponIcon(-1), armsIcon.get());
    for (auto* arm : arms) EXPECT_FALSE(Shown(&arm->gameObject()));
    for (auto* arm : shotgunArms) EXPECT_FALSE(Shown(&arm->gameObject()));
    EXPECT_FALSE(Shown(grenadeGroup));
    EXPECT_FALSE(Shown(adrenalineGroup));
    EXPECT_EQ(useKeyText->text, "F") << "the key of the input button \"Use\"";

    Slots({rifle});
    // Sets the drawn weapon directly, so the texts can be checked after one frame without waiting
    // for a draw.
    manager->m_CurrentWeapon = rifle;
    Step(kFrame);
    EXPECT_EQ(nameText->text, "Rifle\nBurst");
    EXPECT_EQ(ammoText->text, "10");
    EXPECT_EQ(reserveText->text, "20");
    EXPECT_EQ(icon->sprite.get(), rifleIcon.get());
    rifle->secondary = false;
    Step(kFrame);
    EXPECT_EQ(nameText->text, "Rifle\n") << "no second mode: an empty fire-mode line";

    // A null text means that the group must be hidden; its label is then not compared, as it may
    // still hold an older number.
    struct Counter {
        int grenades, shots;
        bool infiniteGrenades;
        const char* grenadeText;
        const char* shotText;
    };
    // With infinite grenades the group is shown as "99" although the amount is 0, so visibility
    // cannot depend on the amount alone.
    for (Counter c : {Counter{2, 0, false, "2", nullptr}, Counter{0, 3, false, nullptr, "3"},
                      Counter{0, 1, true, "99", "1"}}) {
        SCOPED_TRACE(testing::Message() << c.grenades << " grenades, " << c.shots << " shots");
        grenade->m_Amount = c.grenades;
        grenade->m_InfiniteGrenades = c.infiniteGrenades;
        adrenaline->m_Amount = c.shots;
        Step(kFrame);
        EXPECT_EQ(Shown(grenadeGroup), c.grenadeText != nullptr);
        if (c.grenadeText) {
            EXPECT_EQ(grenadeText->text, c.grenadeText);
        }
        EXPECT_EQ(Shown(adrenalineGroup), c.shotText != nullptr);
        if (c.shotText) {
            EXPECT_EQ(adrenalineText->text, c.shotText);
        }
    }

    // Without the items the counters stay hidden.
    menu->m_Grenade = nullptr;
    menu->m_Adrenaline = nullptr;
    Step(kFrame);
    EXPECT_FALSE(Shown(grenadeGroup));
    EXPECT_FALSE(Shown(adrenalineGroup));

    // Compared with the controller's own value, so the test does not depend on how much stamina
    // the steps above left.
    EXPECT_FLOAT_EQ(stamina->fillAmount, controller->StaminaPercent());
}
