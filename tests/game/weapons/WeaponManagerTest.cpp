// The weapon manager's rules with fake guns, arms and items: slots and the default weapon, switching by number
// keys and the scroll wheel, pick up vs swap vs already equipped, refills, items, weight and ladders.
#include <gtest/gtest.h>

#include "game/weapons/WeaponManagerFixture.h"

using engine::KeyCode;
using Tarrow::Core::Weapons::GunData;
using Tarrow::Core::Weapons::WeaponState;
using Tarrow::Core::Weapons::WeaponSwitchMode;
using Tarrow::Core::Weapons::WeaponType;
using testing_support::FakeGun;
using testing_support::WeaponManagerTest;

// The slot order is deliberately not the order in which the guns are made, and slot 0 is empty.
// The rifle in slot 1 can therefore be drawn only if the manager walks the slots for the first
// filled one, not the rig's own list of guns.
TEST_F(WeaponManagerTest, FirstFrameHidesEverythingAndDrawsTheFirstCarriedGun) {
    FakeGun* pistol = MakeGun("Pistol", 2);
    FakeGun* rifle = MakeGun("Rifle", 6);
    FakeGun* shotgun = MakeGun("Shotgun", 5);
    auto* arms = MakeArms();
    auto* grenade = MakeItem("Grenade");
    manager->m_FragGrenade = grenade;
    Slots({nullptr, rifle, pistol});
    Step(kFrame);

    EXPECT_EQ(Drawn(), rifle);
    EXPECT_TRUE(rifle->gameObject().activeSelf());
    // The whole call list is compared, so hiding the rig at the start must not reach the drawn gun
    // as a Deselect, nor may it be selected twice.
    EXPECT_EQ(rifle->log.calls, std::vector<std::string>{"Select"});
    for (engine::Behaviour* hidden : std::vector<engine::Behaviour*>{pistol, shotgun, arms, grenade})
        EXPECT_FALSE(hidden->gameObject().activeSelf()) << hidden->gameObject().name;
    // Rifle 6 and pistol 2 make 8. Counting the uncarried shotgun as well would give 13.
    EXPECT_FLOAT_EQ(controller->Weight(), 8.0f) << "the weight of the carried guns, not of every gun of the rig";
    EXPECT_TRUE(manager->HasFreeSlot());
    EXPECT_EQ(manager->Type(), WeaponType::Gun);
}

TEST_F(WeaponManagerTest, WithoutACarriedGunTheDefaultWeaponIsDrawnAndWithoutOneNothing) {
    MakeGun("Pistol");
    auto* arms = MakeArms();
    Slots({nullptr, nullptr});
    Step(kFrame);
    EXPECT_EQ(manager->m_CurrentWeapon.get(), arms);
    EXPECT_TRUE(arms->gameObject().activeSelf());
    EXPECT_EQ(manager->Type(), WeaponType::DefaultWeapon);
    EXPECT_EQ(manager->GunID(), arms->Identifier());
    // The arms are no gun, so the readings that belong to guns fall back to -1 and an empty name.
    // A display can use these to tell "no ammunition to show" from an empty magazine, which would
    // read 0.
    EXPECT_EQ(manager->CurrentAmmo(), -1);
    EXPECT_EQ(manager->Magazines(), -1);
    EXPECT_FLOAT_EQ(manager->Accuracy(), -1.0f);
    EXPECT_EQ(manager->GunName(), "");
    EXPECT_FLOAT_EQ(controller->Weight(), 0.0f);
    EXPECT_TRUE(manager->IsEquipped(arms));
}

// The rig holds a gun here although nothing is drawn, and that is what lets the manager steer the
// camera. The last test of the file has no weapon in the rig, and there the field of view stays as
// it was.
TEST_F(WeaponManagerTest, NothingDrawnReadsAsIdleAndTheViewReturnsToTheSettingsFieldOfView) {
    MakeGun("Pistol");  // in the rig, not carried
    Slots({nullptr});
    auto* settingsHolder = Make("Gameplay")->AddComponent<Tarrow::Core::Managers::GameplayManager>();
    (void)settingsHolder;
    auto* camera = cameraObject->GetComponent<engine::Camera>();
    camera->fieldOfView = 40;
    // Two seconds give the view time to ease from 40 to the settings value, which is why it is
    // then compared with a small tolerance.
    Wait(2.0f);
    EXPECT_EQ(manager->m_CurrentWeapon.get(), nullptr);
    EXPECT_EQ(manager->Type(), WeaponType::None);
    EXPECT_EQ(manager->State(), WeaponState::Idle);
    EXPECT_EQ(manager->GunID(), -1);
    EXPECT_TRUE(manager->CanSwitch());
    EXPECT_NEAR(camera->fieldOfView, Tarrow::Core::Managers::GameplayManager::Instance()->FieldOfView(), 0.01f);
}

TEST_F(WeaponManagerTest, DisplayStateFollowsTheDrawnGun) {
    FakeGun* gun = MakeGun("Shotgun");
    Slots({gun});
    Step(kFrame);
    struct Case {
        const char* what;
        bool firing, reloading, melee, interacting;
        WeaponState state;
    };
    // The flags stand in the order firing, reloading, melee, interacting. Three of the rows also
    // set the next weaker flag: the reloading row has melee on and the melee row has interacting
    // on. Together they pin the whole ranking, firing before reloading before melee before
    // interacting.
    const Case cases[] = {
        {"idle", false, false, false, false, WeaponState::Idle},
        {"firing wins over reloading", true, true, false, false, WeaponState::Firing},
        {"reloading", false, true, true, false, WeaponState::Reloading},
        {"melee", false, false, true, true, WeaponState::MeleeAttacking},
        {"interacting", false, false, false, true, WeaponState::Interacting},
    };
    for (const Case& c : cases) {
        gun->firing = c.firing, gun->reloading = c.reloading, gun->melee = c.melee, gun->interacting = c.interacting;
        EXPECT_EQ(manager->State(), c.state) << c.what;
    }
    EXPECT_EQ(manager->FireMode(), "") << "no secondary mode, no fire-mode line";
    gun->secondary = true;
    gun->mode = GunData::FireMode::ShotgunAuto;
    EXPECT_EQ(manager->FireMode(), "ShotgunAuto");
    EXPECT_TRUE(manager->IsShotgun());
    // The gun is still named "Shotgun" and still has a secondary mode, so the answer turning false
    // shows that IsShotgun goes by the current fire mode and not by the name.
    gun->mode = GunData::FireMode::Burst;
    EXPECT_EQ(manager->FireMode(), "Burst");
    EXPECT_FALSE(manager->IsShotgun());
    EXPECT_EQ(manager->CurrentAmmo(), 10);
    EXPECT_EQ(manager->Magazines(), 20);
    EXPECT_EQ(manager->GunName(), "Shotgun");
    EXPECT_FALSE(manager->HasFreeSlot());
}

// Two lists are searched by the same identifier: the guns of the rig and the slots carried. Gun a
// is in the first but not in the second, so its slot index is -1 although the rig knows it.
TEST_F(WeaponManagerTest, ListLookupsByIdentifier) {
    FakeGun* a = MakeGun("A");
    FakeGun* b = MakeGun("B");
    Slots({nullptr, b});
    EXPECT_EQ(manager->GetWeaponByID(b->Identifier()), b);
    EXPECT_EQ(manager->GetWeaponIndexOnList(b->Identifier()), 1);
    EXPECT_EQ(manager->GetWeaponIndexOnList(12345678), -1);
    EXPECT_EQ(manager->GetWeaponByID(-1), nullptr);
    EXPECT_EQ(manager->GetEquippedWeaponIndexOnList(b->Identifier()), 1);
    EXPECT_EQ(manager->GetEquippedWeaponIndexOnList(a->Identifier()), -1);
    EXPECT_FALSE(manager->IsEquipped(a));
    // The argument is an index into the rig's guns, not a slot. The gun goes to the first free
    // slot, which here is slot 0.
    manager->EquipWeapon(0);
    EXPECT_EQ(manager->m_EquippedWeaponsList[0].get(), a);
    manager->EquipWeapon(1);  // every slot is full: nothing
    EXPECT_EQ(manager->m_EquippedWeaponsList.size(), 2u);
    EXPECT_EQ(manager->m_EquippedWeaponsList[1].get(), b);
    manager->UnequipWeapon(0);
    EXPECT_FALSE(manager->m_EquippedWeaponsList[0]);
    // Slot 0 was just emptied, so there is room. The call can be turned down only because the rig
    // has no gun at index 7.
    manager->EquipWeapon(7);  // no such gun: logged, nothing
    EXPECT_FALSE(manager->m_EquippedWeaponsList[0]);
}

TEST_F(WeaponManagerTest, NumberKeysSwitchAfterTheHideAnimationAndTheDrawnGunsKeyDoesNothing) {
    manager->m_WeaponSwitchMode = WeaponSwitchMode::KeyboardIndex;
    FakeGun* a = MakeGun("A");
    FakeGun* b = MakeGun("B");
    Slots({a, b});
    Step(kFrame);
    // Reselecting the drawn gun must not start a hide and draw cycle, so its call list still holds
    // just the Select of the first frame.
    Press(KeyCode::Digit1);
    EXPECT_EQ(a->log.calls, std::vector<std::string>{"Select"}) << "the drawn gun's own key";

    // Switching takes two steps. The key press calls Deselect at once, but the old gun stays
    // current until its hide length has passed; then it is deactivated and the new one is
    // activated and selected.
    Press(KeyCode::Digit2);
    EXPECT_EQ(a->log.Count("Deselect"), 1);
    EXPECT_EQ(Drawn(), a) << "the gun changes once the hide animation is over";
    Wait(a->hideLength);
    EXPECT_EQ(Drawn(), b);
    EXPECT_FALSE(a->gameObject().activeSelf());
    EXPECT_TRUE(b->gameObject().activeSelf());
    EXPECT_EQ(b->log.Count("Select"), 1);

    // The scroll wheel is not read in this mode.
    keys->SetAxis(engine::VirtualAxis::MouseScrollWheel, 1);
    Step(kFrame);
    keys->SetAxis(engine::VirtualAxis::MouseScrollWheel, 0);
    // A full second is longer than a switch takes, so a switch started by mistake would be over
    // and visible in the check.
    Wait(1.0f);
    EXPECT_EQ(Drawn(), b);
}

TEST_F(WeaponManagerTest, ScrollingStepsThroughSlotsAndSkipsNothingWhenTheNextIsEmpty) {
    manager->m_WeaponSwitchMode = WeaponSwitchMode::PreviousAndNext;
    FakeGun* a = MakeGun("A");
    FakeGun* b = MakeGun("B");
    Slots({a, nullptr});
    Step(kFrame);
    // One notch: the axis is set for a single frame and cleared again, since a value left standing
    // would count as another notch in the next frame. The wait then lets the hide and draw finish
    // before the caller looks.
    auto scroll = [&](float amount) {
        keys->SetAxis(engine::VirtualAxis::MouseScrollWheel, amount);
        Step(kFrame);
        keys->SetAxis(engine::VirtualAxis::MouseScrollWheel, 0);
        Wait(1.0f);
    };
    // From slot 0 one notch leads to slot 1, which is empty. The request is dropped before the
    // drawn gun is told to hide, hence no Deselect.
    scroll(1);
    EXPECT_EQ(Drawn(), a);
    EXPECT_EQ(a->log.Count("Deselect"), 0) << "an empty slot is not switched to";

    // With both slots filled the four notches go from slot 0 to 1, past the end back to 0, below
    // the start to 1, and down to 0 again.
    Slots({a, b});
    scroll(1);
    EXPECT_EQ(Drawn(), b);
    scroll(1);
    EXPECT_EQ(Drawn(), a);
    scroll(-1);
    EXPECT_EQ(Drawn(), b) << "below the first slot is the last";
    scroll(-1);
    EXPECT_EQ(Drawn(), a);
    Press(KeyCode::Digit2);  // number keys are not read in this mode
    Wait(1.0f);
    EXPECT_EQ(Drawn(), a);
}

// Two selections in one frame: the later one is drawn, and it alone; the other gun is neither shown nor drawn.
TEST_F(WeaponManagerTest, TwoSelectionsInOneFrameDrawOneGun) {
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;
        float scroll;
        int drawn;  // slot of the gun drawn in the end
    };
    // Each row starts with slot 0 drawn. Number keys are gone through in slot order, so key 3
    // beats key 2 whichever was tapped first. The wheel is read after the keys and counts from the
    // gun still drawn: key 3 with a notch forward gives 0 + 1 = slot 1, and key 2 with a notch
    // back gives 0 - 1, which wraps to slot 2.
    const Case cases[] = {
        {"two number keys", {KeyCode::Digit2, KeyCode::Digit3}, 0, 2},
        {"two number keys, the later first", {KeyCode::Digit3, KeyCode::Digit2}, 0, 2},
        {"a key and a scroll notch", {KeyCode::Digit3}, 1, 1},
        {"a key and a scroll notch back", {KeyCode::Digit2}, -1, 2},
    };
    // Lets the loop build a fresh fixture for every row, so no gun or pending switch carries over.
    // TestBody is pure virtual in GoogleTest and needs a body before the type can be created. The
    // using line makes Step callable from outside the class. GoogleTest runs no SetUp or TearDown
    // on an object made by hand like this.
    struct Rig : WeaponManagerTest {
        void TestBody() override {}
        using WeaponManagerTest::Step;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        std::vector<FakeGun*> guns{rig.MakeGun("A"), rig.MakeGun("B"), rig.MakeGun("C")};
        rig.Slots({guns[0], guns[1], guns[2]});
        rig.Step(kFrame);
        // Nothing steps between the taps and the axis, so the single Step below sees them as input
        // of one frame.
        for (KeyCode key : c.keys) rig.keys->Tap(key);
        rig.keys->SetAxis(engine::VirtualAxis::MouseScrollWheel, c.scroll);
        rig.Step(kFrame);
        rig.keys->SetAxis(engine::VirtualAxis::MouseScrollWheel, 0);
        rig.Wait(1.0f);

        EXPECT_EQ(rig.Drawn(), guns[static_cast<size_t>(c.drawn)]);
        int shown = 0;
        for (FakeGun* gun : guns) shown += gun->gameObject().activeSelf();
        EXPECT_EQ(shown, 1) << "one weapon drawn";
        // Both selections hide the same drawn gun, yet it may be told so just once. The loop below
        // checks that the gun that lost was not selected even briefly.
        EXPECT_EQ(guns[0]->log.Count("Deselect"), 1);
        for (int i = 1; i < 3; ++i)
            EXPECT_EQ(guns[static_cast<size_t>(i)]->log.Count("Select"), i == c.drawn ? 1 : 0) << guns[i]->GunName();
    }
}

TEST_F(WeaponManagerTest, ABusyWeaponIsNotSwitched) {
    FakeGun* a = MakeGun("A");
    FakeGun* b = MakeGun("B");
    Slots({a, b});
    Step(kFrame);
    // The weapon itself has a say in switching. While it refuses, the key press must be dropped
    // before Deselect, or the hide animation would cut into what the gun is doing.
    a->canSwitch = false;
    Press(KeyCode::Digit2);
    Wait(1.0f);
    EXPECT_EQ(Drawn(), a);
    EXPECT_EQ(a->log.Count("Deselect"), 0);
}

TEST_F(WeaponManagerTest, GunPickupWithAFreeSlotEquipsDrawsAndRemovesThePickup) {
    FakeGun* pistol = MakeGun("Pistol", 2);
    FakeGun* rifle = MakeGun("Rifle", 6);
    Slots({pistol, nullptr});
    engine::GameObject* pickup = Pickup(rifle, 1.5f);
    // The target is looked for while frames run, so a short wait is needed before the use button
    // can have something to act on.
    Wait(0.2f);
    EXPECT_EQ(manager->Target(), pickup);
    Wait(1.0f);
    EXPECT_EQ(Drawn(), pistol) << "nothing without the use button";

    Press(KeyCode::F);
    // Slot and weight change in the frame of the key press (2 + 6 = 8), before the rifle is seen.
    // The visible change follows once the pistol's hide length has passed.
    EXPECT_EQ(manager->m_EquippedWeaponsList[1].get(), rifle);
    EXPECT_FLOAT_EQ(controller->Weight(), 8.0f);
    Wait(pistol->hideLength);
    EXPECT_EQ(Drawn(), rifle);
    EXPECT_EQ(world.Find("Rifle pickup"), nullptr) << "the pickup is taken";
    EXPECT_FALSE(pistol->gameObject().activeSelf());
}

// A free slot is left open on purpose: the refusal must come from the gun being carried already,
// not from a lack of room. Otherwise the same gun would fill two slots.
TEST_F(WeaponManagerTest, PickingUpACarriedGunDoesNothing) {
    FakeGun* pistol = MakeGun("Pistol");
    Slots({pistol, nullptr});
    Pickup(pistol, 1.5f);
    Wait(0.2f);
    Press(KeyCode::F);
    Wait(1.0f);
    EXPECT_NE(world.Find("Pistol pickup"), nullptr);
    EXPECT_EQ(pistol->log.calls, std::vector<std::string>{"Select"});
    EXPECT_FALSE(manager->m_EquippedWeaponsList[1]);
}

TEST_F(WeaponManagerTest, APickupOfAGunNotInTheRigIsIgnored) {
    FakeGun* pistol = MakeGun("Pistol");
    Slots({pistol, nullptr});
    engine::GameObject* stray = Box("Stray pickup", 1.5f);
    // Data that no gun of the rig uses, so the manager finds nothing to equip. The shared pointer
    // must live as long as the test, because the pickup is given just the bare address.
    auto stranger = std::make_shared<GunData>();
    stray->AddComponent<Tarrow::Core::Weapons::GunPickup>()->m_GunData = stranger.get();
    Wait(0.2f);
    Press(KeyCode::F);
    Wait(1.0f);
    EXPECT_NE(world.Find("Stray pickup"), nullptr);
    EXPECT_FALSE(manager->m_EquippedWeaponsList[1]);
}

TEST_F(WeaponManagerTest, SwapWithAllSlotsFullDropsTheDrawnGunWhereThePickupLay) {
    FakeGun* rifle = MakeGun("Rifle", 6);
    FakeGun* shotgun = MakeGun("Shotgun", 5);
    FakeGun* pistol = MakeGun("Pistol", 2);
    engine::GameObject* rifleDrop = Make("Rifle drop");
    rifleDrop->AddComponent<engine::BoxCollider>();
    // The template is parked far from the player, so it neither gets in the way of the search nor
    // counts as a drop in the check at the end.
    rifleDrop->transform().SetPosition(engine::Vector3(50, 0, 50));
    rifle->droppable = rifleDrop;
    Slots({pistol, rifle});
    Step(kFrame);
    // The second slot is drawn first, so that the swap has to find the slot of the drawn gun. With
    // slot 0 drawn, code that always replaced the first slot would pass too.
    Press(KeyCode::Digit2);
    Wait(1.0f);
    ASSERT_EQ(Drawn(), rifle);

    engine::GameObject* pickup = Pickup(shotgun, 1.5f);
    // Copied now, because the pickup object is gone by the time the drop is compared with it.
    engine::Vector3 where = pickup->transform().position();
    Wait(0.2f);
    Press(KeyCode::F);
    EXPECT_EQ(manager->m_EquippedWeaponsList[1].get(), shotgun) << "the drawn gun's slot takes the new one";
    EXPECT_EQ(manager->m_EquippedWeaponsList[0].get(), pistol);
    // The rifle's 6 leaves and the shotgun's 5 comes in: 2 + 5 = 7.
    EXPECT_FLOAT_EQ(controller->Weight(), 7.0f);
    Wait(rifle->hideLength);
    EXPECT_EQ(Drawn(), shotgun);
    EXPECT_EQ(world.Find("Shotgun pickup"), nullptr);
    int drops = 0;
    // The name is compared by its beginning, so a suffix on the copy's name does not matter. The
    // template matches by name as well but fails the distance test, which leaves the copy to be
    // counted.
    for (engine::BoxCollider* box : world.FindObjectsOfType<engine::BoxCollider>(false))
        if (box->gameObject().name.rfind("Rifle drop", 0) == 0 && (box->transform().position() - where).magnitude() < 1e-4f)
            ++drops;
    EXPECT_EQ(drops, 1) << "the drawn gun's droppable template is left where the pickup lay";
}

TEST_F(WeaponManagerTest, SwapWhileTheDefaultWeaponIsDrawnDoesNotFail) {
    FakeGun* rifle = MakeGun("Rifle");
    FakeGun* pistol = MakeGun("Pistol");
    auto* arms = MakeArms();
    Slots({nullptr});
    Step(kFrame);
    // The slots are now full while the drawn weapon sits in none of them. A swap needs the slot of
    // the drawn gun, and here there is none, so the arms, the slot and the pickup must stay as
    // they are.
    manager->m_EquippedWeaponsList[0] = pistol;  // a slot filled behind the drawn arms
    Pickup(rifle, 1.5f);
    Wait(0.2f);
    Press(KeyCode::F);
    Wait(1.0f);
    EXPECT_EQ(manager->m_CurrentWeapon.get(), arms);
    EXPECT_EQ(manager->m_EquippedWeaponsList[0].get(), pistol);
    EXPECT_NE(world.Find("Rifle pickup"), nullptr);
}

TEST_F(WeaponManagerTest, PickupWithoutADrawnWeaponSelectsAtOnceAndTheUiGrabNeedsNoButton) {
    FakeGun* rifle = MakeGun("Rifle", 6);
    Slots({nullptr, nullptr});
    Pickup(rifle, 1.5f);
    Wait(0.2f);
    // Standing in front of the pickup is not enough to take it; the rifle comes with the explicit
    // call below. As there is no weapon to hide first, it is drawn within that call, without a
    // further frame.
    ASSERT_EQ(manager->m_CurrentWeapon.get(), nullptr);
    manager->SearchForWeaponsUi();
    EXPECT_EQ(Drawn(), rifle) << "drawn at once";
    EXPECT_EQ(manager->m_EquippedWeaponsList[0].get(), rifle);
    EXPECT_FLOAT_EQ(controller->Weight(), 6.0f);
}

TEST_F(WeaponManagerTest, LookingAtAnAmmunitionBoxRefillsEveryCarriedGunAndTheGrenadesOnce) {
    FakeGun* pistol = MakeGun("Pistol");
    FakeGun* rifle = MakeGun("Rifle");
    FakeGun* spare = MakeGun("Spare");
    auto* grenade = MakeItem("Grenade");
    auto* adrenaline = MakeItem("Adrenaline");
    grenade->amount = 0;
    adrenaline->amount = 1;
    manager->m_FragGrenade = grenade;
    manager->m_Adrenaline = adrenaline;
    Slots({pistol, rifle});
    // The two guns lack different things, the pistol loaded rounds and the rifle its reserve, so
    // the refill has to top up both.
    pistol->rounds = 1;
    rifle->reserve = 0;
    Step(kFrame);
    Box("Ammo box", 1.8f, "Ammo");
    // Long enough to notice the box and begin, too short for the hide animation to end. The refill
    // runs in steps: hide the weapon, fill up, pause, draw again, with the cooldown flag set
    // throughout.
    Wait(0.15f);
    EXPECT_TRUE(manager->m_ItemCoolDown);
    EXPECT_EQ(pistol->log.Count("Deselect"), 1);
    Wait(pistol->hideLength);
    EXPECT_FALSE(pistol->gameObject().activeSelf()) << "put away while refilling";
    EXPECT_EQ(pistol->rounds, pistol->capacity);
    EXPECT_EQ(rifle->reserve, rifle->maxReserve);
    EXPECT_EQ(spare->log.Count("Refill"), 0) << "only carried guns";
    EXPECT_EQ(grenade->amount, 3);
    EXPECT_EQ(adrenaline->amount, 1) << "the adrenaline is not refilled by ammunition";
    Wait(Tarrow::Core::Weapons::WeaponManager::k_RefillPause);
    EXPECT_TRUE(pistol->gameObject().activeSelf());
    // One Select from the first frame and one from drawing the gun again after the pause.
    EXPECT_EQ(pistol->log.Count("Select"), 2);
    EXPECT_FALSE(manager->m_ItemCoolDown);
    EXPECT_NE(world.Find("Ammo box"), nullptr) << "the box stays";

    Wait(3.0f);
    EXPECT_EQ(pistol->log.Count("Refill"), 1) << "once per look";
    Box("Wall", 0.8f);  // looking away: the wall hides the box
    Wait(0.3f);
    // The box comes back into view as if newly looked at. Losing it as a target in between is what
    // arms the refill again; the three seconds of steady looking above did not.
    engine::Object::DestroyImmediate(world.Find("Wall"));
    Wait(2.0f);
    EXPECT_EQ(pistol->log.Count("Refill"), 2) << "a new look refills again";
}

TEST_F(WeaponManagerTest, AnAmmunitionBoxOutOfReachOrBehindAWallIsNotTargeted) {
    FakeGun* pistol = MakeGun("Pistol");
    Slots({pistol});
    Step(kFrame);
    Box("Ammo box", 3.0f, "Ammo");
    Wait(0.5f);
    EXPECT_EQ(manager->Target(), nullptr);
    EXPECT_EQ(pistol->log.Count("Refill"), 0);
    engine::GameObject* box = world.Find("Ammo box");
    // The box now lies within reach at eye height, the distance at which the test before gets its
    // refill. The pane is placed before the next step, so there is no frame in which the box could
    // be seen without it.
    box->transform().SetPosition(engine::Vector3(0, 1.6f, 1.8f));
    Box("Glass", 1.0f);
    Wait(0.5f);
    EXPECT_EQ(manager->Target(), nullptr) << "an untagged wall between hides the box";
}

TEST_F(WeaponManagerTest, AdrenalinePackRefillsOnUseOnlyWhenShotsAreMissing) {
    FakeGun* pistol = MakeGun("Pistol");
    auto* adrenaline = MakeItem("Adrenaline");
    manager->m_Adrenaline = adrenaline;
    Slots({pistol});
    Step(kFrame);
    Box("Pack", 1.5f, "Adrenaline Pack");
    Wait(0.2f);
    Press(KeyCode::F);
    Wait(2.0f);
    EXPECT_EQ(adrenaline->log.Count("Refill"), 0) << "full: nothing";
    EXPECT_EQ(pistol->log.Count("Interact"), 0);

    adrenaline->amount = 1;
    // Unlike the ammunition box, which works by being looked at, the pack waits for the button
    // even when shots are missing.
    Wait(1.0f);
    EXPECT_EQ(adrenaline->log.Count("Refill"), 0) << "the pack needs the use button";
    Press(KeyCode::F);
    EXPECT_EQ(pistol->log.Count("Interact"), 1);
    EXPECT_TRUE(manager->m_ItemCoolDown);
    EXPECT_EQ(adrenaline->amount, 1);
    // The refill comes in the middle of the hand movement, after the delay. The cooldown lasts
    // until the rest of the movement, length minus delay, is over.
    Wait(pistol->interactDelay);
    EXPECT_EQ(adrenaline->amount, 3);
    Wait(pistol->interactLength - pistol->interactDelay);
    EXPECT_FALSE(manager->m_ItemCoolDown);
    EXPECT_NE(world.Find("Pack"), nullptr);
}

TEST_F(WeaponManagerTest, GrenadeAndAdrenalineButtonsUseTheItemAndDrawTheWeaponAgain) {
    FakeGun* pistol = MakeGun("Pistol");
    auto* grenade = MakeItem("Grenade");
    auto* adrenaline = MakeItem("Adrenaline");
    manager->m_FragGrenade = grenade;
    manager->m_Adrenaline = adrenaline;
    Slots({pistol});
    Step(kFrame);

    // The item follows a fixed course: the weapon hides, the item is shown and used (3 grenades
    // become 2), its use length passes, and the weapon is selected again. The cooldown flag spans
    // all of it and keeps the other item's button from starting a second course.
    Press(KeyCode::G);
    EXPECT_TRUE(manager->m_ItemCoolDown);
    EXPECT_EQ(pistol->log.Count("Deselect"), 1);
    Wait(pistol->hideLength);
    EXPECT_FALSE(pistol->gameObject().activeSelf());
    EXPECT_TRUE(grenade->gameObject().activeSelf());
    EXPECT_EQ(grenade->amount, 2);
    Press(KeyCode::X);
    EXPECT_EQ(adrenaline->log.Count("Use"), 0) << "the hands are busy with the grenade";
    Wait(grenade->useLength);
    EXPECT_FALSE(grenade->gameObject().activeSelf());
    EXPECT_TRUE(pistol->gameObject().activeSelf());
    EXPECT_EQ(pistol->log.Count("Select"), 2);
    EXPECT_FALSE(manager->m_ItemCoolDown);

    Press(KeyCode::X);
    Wait(pistol->hideLength + adrenaline->useLength);
    EXPECT_EQ(adrenaline->amount, 2);
    EXPECT_FALSE(manager->m_ItemCoolDown);

    // The count stays at 0 for both presses, so it is the infinite flag alone that lets the second
    // one through.
    grenade->amount = 0;
    Press(KeyCode::G);
    EXPECT_FALSE(manager->m_ItemCoolDown) << "no grenades left";
    grenade->infinite = true;
    Press(KeyCode::G);
    EXPECT_TRUE(manager->m_ItemCoolDown) << "infinite grenades";
    Wait(pistol->hideLength + grenade->useLength);

    // The grenades are still infinite, so the refusal can come only from the weapon.
    pistol->canUseItems = false;
    Press(KeyCode::G);
    EXPECT_FALSE(manager->m_ItemCoolDown) << "the weapon cannot use items now";
}

// Both item fields stay unset. The buttons must be turned down before the weapon is hidden, or it
// would be put away for nothing.
TEST_F(WeaponManagerTest, WithoutItemsTheirButtonsDoNothing) {
    FakeGun* pistol = MakeGun("Pistol");
    Slots({pistol});
    Step(kFrame);
    Press(KeyCode::G);
    Press(KeyCode::X);
    EXPECT_FALSE(manager->m_ItemCoolDown);
    EXPECT_EQ(pistol->log.Count("Deselect"), 0);
}

TEST_F(WeaponManagerTest, OnALadderTheWeaponIsPutAwayAndDrawnAgainWhenClimbingEnds) {
    FakeGun* pistol = MakeGun("Pistol");
    FakeGun* rifle = MakeGun("Rifle");
    auto* grenade = MakeItem("Grenade");
    manager->m_FragGrenade = grenade;
    Slots({pistol, rifle});
    Step(kFrame);
    controller->SetEnabled(false);  // its own ladder reports would answer the scripted ones
    controller->LadderEvent.Invoke(true);
    Step(kFrame);
    EXPECT_TRUE(manager->m_OnLadder);
    EXPECT_TRUE(manager->m_ItemCoolDown);
    EXPECT_EQ(pistol->log.Count("Deselect"), 1);
    EXPECT_TRUE(pistol->gameObject().activeSelf()) << "only the hide animation plays";
    // A repeated report must not start another hide; Deselect is still at one below. The cooldown
    // set by the first report is also what makes the grenade and number keys idle while climbing.
    controller->LadderEvent.Invoke(true);  // repeated every climbing frame
    Press(KeyCode::G);
    Press(KeyCode::Digit2);
    Wait(1.0f);
    EXPECT_EQ(grenade->log.Count("Use"), 0);
    EXPECT_EQ(Drawn(), pistol);
    EXPECT_EQ(pistol->log.Count("Deselect"), 1);

    // No frame is stepped after this report, so the weapon must be selected and the cooldown
    // cleared inside the event itself.
    controller->LadderEvent.Invoke(false);
    EXPECT_FALSE(manager->m_OnLadder);
    EXPECT_FALSE(manager->m_ItemCoolDown);
    EXPECT_EQ(pistol->log.Count("Select"), 2);
}

TEST_F(WeaponManagerTest, OperableObjectsRunWithTheWeaponsInteraction) {
    FakeGun* pistol = MakeGun("Pistol");
    Slots({pistol});
    Step(kFrame);
    auto* door = Box("Door", 1.5f)->AddComponent<testing_support::Operable>();
    Wait(0.2f);
    Press(KeyCode::F);
    EXPECT_EQ(pistol->log.Count("Interact"), 1);
    EXPECT_EQ(door->operated, 0) << "the hand reaches first";
    // The object is operated when the hand arrives, after the interaction delay, and the cooldown
    // ends with the full length of the movement.
    Wait(pistol->interactDelay);
    EXPECT_EQ(door->operated, 1);
    Wait(pistol->interactLength - pistol->interactDelay);
    EXPECT_FALSE(manager->m_ItemCoolDown);

    // The object decides whether the hands take part. Without the animation it runs in the frame
    // of the press, and the weapon's Interact count stays at one.
    door->requiresAnimation = false;
    Press(KeyCode::F);
    EXPECT_EQ(door->operated, 2) << "no animation: at once";
    EXPECT_EQ(pistol->log.Count("Interact"), 1);
}

TEST_F(WeaponManagerTest, ARestingGunPickupStopsBlockingButStaysTargetable) {
    FakeGun* rifle = MakeGun("Rifle");
    Slots({nullptr});
    engine::GameObject* pickup = Pickup(rifle, 1.5f);
    auto* body = pickup->AddComponent<engine::Rigidbody>();
    Step(kFrame);
    // Once the body sleeps, the next frame makes it kinematic and its collider a trigger. The
    // player can then walk through it, and the search for targets has to accept triggers to go on
    // finding it.
    body->Sleep();
    Step(kFrame);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_TRUE(pickup->GetComponent<engine::Collider>()->isTrigger);
    Wait(0.2f);
    EXPECT_EQ(manager->Target(), pickup);
}

// Neither a gun nor arms are made here. With no weapon in the rig the manager must not pull the
// view toward the settings value, so 40 has to hold exactly.
TEST_F(WeaponManagerTest, AnEmptyRigLeavesTheViewAlone) {
    Slots({nullptr});
    Make("Gameplay")->AddComponent<Tarrow::Core::Managers::GameplayManager>();
    auto* camera = cameraObject->GetComponent<engine::Camera>();
    camera->fieldOfView = 40;
    Wait(1.0f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40.0f) << "another component may be zooming a gun of its own";
}
