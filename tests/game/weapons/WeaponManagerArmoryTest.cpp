// The Armory with the player's weapon manager in it: what the player finds where he stands, the rack's guns,
// the refill objects, and the ladder that puts the weapon away.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "engine/data/AssetStore.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/scene/Scene.h"
#include "game/core/items/Adrenaline.h"
#include "game/core/items/Grenade.h"
#include "game/core/items/_grenade.h"
#include "game/core/managers/BulletDecalsManager.h"
#include "game/core/player/DamageHandler.h"
#include "game/core/player/HealthController.h"
#include "game/core/weapons/Arms.h"
#include "game/core/weapons/GunPickup.h"
#include "game/core/weapons/WeaponManager.h"
#include "game/core/weapons/WeaponStatus.h"
#include "game/weapons/ArmoryFixture.h"

using Tarrow::Core::Weapons::GunPickup;
using Tarrow::Core::Weapons::WeaponManager;

namespace {

using testing_support::ArmoryTest;

TEST_F(ArmoryTest, ThePlayersWeaponManagerIsWiredToItsControllerAndCamera) {
    EnterArmory("Spot Start");
    // EnterArmory() can fail with an ASSERT that returns only from itself. Without this return the
    // test would go on to use a manager that may not have been set.
    if (HasFatalFailure()) return;
    EXPECT_EQ(manager->m_FPController.get(), player);
    ASSERT_TRUE(manager->m_CameraTransformReference);
    EXPECT_EQ(manager->m_CameraTransformReference->gameObject().name, "Main Camera");
    // The list has its three slots from the start, filled or not, so its size says nothing about
    // how many guns are carried. HasFreeSlot() tells that.
    EXPECT_EQ(manager->m_EquippedWeaponsList.size(), 3u);
    EXPECT_TRUE(manager->HasFreeSlot());
    EXPECT_EQ(manager->Target(), nullptr) << "nothing within reach at the start";
}

TEST_F(ArmoryTest, EachSpotFacesWhatLiesThere) {
    struct Case {
        const char* spot;
        const char* target;
    };
    const Case cases[] = {
        {"Spot Pistol", "Pistol Pickup"},
        {"Spot Submachine Gun", "Submachine Gun Pickup"},
        {"Spot Assault Rifle", "Assault Rifle Pickup"},
        {"Spot Shotgun", "Shotgun Pickup"},
        {"Spot Sniper Rifle", "Sniper Rifle Pickup"},
        {"Spot Ammo Crate", "Ammo Crate Left"},
        {"Spot Adrenaline Shelf", "Adrenaline Pack 1"},
    };
    // The scene is entered once. On the first pass there is no player yet, so the Armory is loaded
    // at the first spot, and the later passes only move that player from marker to marker.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spot);
        engine::GameObject* object = world.Find("Player");
        if (!object) {
            EnterArmory(c.spot);
            if (HasFatalFailure()) return;
            object = world.Find("Player");
        } else {
            engine::GameObject* marker = world.Find(c.spot);
            ASSERT_NE(marker, nullptr);
            // The rotation is set along with the position, because the target depends on what the
            // player faces as well as on where he stands.
            object->transform().SetPositionAndRotation(marker->transform().position(), marker->transform().rotation());
            // Gives the manager time to replace the target of the previous spot before it is read.
            Seconds(0.5f);
        }
        ASSERT_NE(manager->Target(), nullptr);
        std::string found = manager->Target()->name;
        // rfind with position 0 is a test for a prefix. Several packs share the shelf, so
        // whichever one is found counts if it has the right tag, while the other targets must
        // match by name.
        if (std::string(c.target).rfind("Adrenaline Pack", 0) == 0)
            EXPECT_TRUE(manager->Target()->CompareTag("Adrenaline Pack")) << found;
        else
            EXPECT_EQ(found, c.target);
    }
}

TEST_F(ArmoryTest, TheRackHoldsTheFiveGunsAndTheRefillsAreTagged) {
    EnterArmory("Spot Start");
    if (HasFatalFailure()) return;
    // A set drops duplicates, so two pickups that named the same gun would leave fewer than five
    // entries.
    std::set<int> identities;
    for (const char* name : {"Pistol Pickup", "Submachine Gun Pickup", "Assault Rifle Pickup", "Shotgun Pickup",
                             "Sniper Rifle Pickup"}) {
        engine::GameObject* object = world.Find(name);
        ASSERT_NE(object, nullptr) << name;
        auto* pickup = object->GetComponent<GunPickup>();
        ASSERT_NE(pickup, nullptr) << name;
        // -1 is the ID of a pickup without a gun. It is checked apart from the count below, since
        // a single -1 would still be a distinct entry in the set.
        EXPECT_NE(pickup->ID(), -1) << name << " names its gun";
        identities.insert(pickup->ID());
    }
    EXPECT_EQ(identities.size(), 5u) << "five different guns";
    EXPECT_GE(world.FindGameObjectsWithTag("Ammo").size(), 1u);
    EXPECT_GE(world.FindGameObjectsWithTag("Adrenaline Pack").size(), 1u);
    int crates = 0;
    // Each comparison adds 0 or 1. Only objects with a rigidbody are looked at, so a crate that
    // cannot be pushed does not count.
    for (engine::Rigidbody* body : world.FindObjectsOfType<engine::Rigidbody>(false)) crates += body->gameObject().name.find("Crate") != std::string::npos;
    EXPECT_GE(crates, 6) << "crates to push on the range and in the pit";
}

TEST_F(ArmoryTest, ClimbingTheLadderIsReportedToTheWeaponManager) {
    EnterArmory("Spot Ladder");
    if (HasFatalFailure()) return;
    LookUp(3.0f);
    Seconds(0.1f);
    LookUp(0.0f);
    Hold("w");
    // The result is kept and checked after the key is released, so "w" does not stay held whether
    // or not the climb began.
    bool climbing = Until([&] { return manager->m_Climbing; }, 6.0f);
    Release("w");
    EXPECT_TRUE(climbing);
}

// The scripted walk from the start to the rack: the assault rifle in front comes into reach, the use button
// takes it from the rack and draws it, and the trigger fires it at the range.
TEST_F(ArmoryTest, ReplayWalksToTheRackTakesTheRifleAndFires) {
    EnterArmory("Spot Start");
    if (HasFatalFailure()) return;
    std::string error;
    // The path is built from this source file's own folder, so the script is found whatever
    // directory the tests are run from.
    const std::string script = (std::filesystem::path(__FILE__).parent_path() / "replays/ArmoryRack.json").string();
    ASSERT_TRUE(keys->LoadFile(script, &error)) << error;
    // Waits for a point on the engine's clock, not for a span as Seconds() does, so the checks
    // stay in step with the script's own timeline. A time already past returns at once.
    auto until = [&](float seconds) {
        while (engine::Time::time() < seconds) Step(kFrame);
    };
    until(3.4f);
    ASSERT_NE(manager->Target(), nullptr) << "at the rack, z = " << Position().z;
    EXPECT_EQ(manager->Target()->name, "Assault Rifle Pickup");
    EXPECT_LT(Position().z, 2.1f) << "the rack stops the player";
    until(5.9f);
    EXPECT_EQ(world.Find("Assault Rifle Pickup"), nullptr) << "taken from the rack";
    ASSERT_EQ(manager->GunName(), "Assault Rifle");
    EXPECT_EQ(manager->GetEquippedWeaponIndexOnList(manager->GunID()), 0) << "into the first free slot";
    // The rounds and the marks are both noted before the burst, so the checks after it compare
    // against this moment and not against fixed numbers.
    const int loaded = manager->CurrentAmmo();
    auto* decals = Tarrow::Core::Managers::BulletDecalsManager::Instance();
    ASSERT_NE(decals, nullptr) << "the Armory leaves bullet marks";
    const std::size_t marksBefore = decals->m_DecalList.size();
    until(7.0f);
    EXPECT_LT(manager->CurrentAmmo(), loaded) << "the held trigger fired";
    EXPECT_GT(decals->m_DecalList.size(), marksBefore) << "the burst marked the range";

    // Then by hand: reload, take the pistol too, switch to the rifle by its number key and on by the wheel.
    const int fired = manager->CurrentAmmo();
    Tap("r");
    Seconds(4.0f);
    EXPECT_GT(manager->CurrentAmmo(), fired) << "reloaded";
    engine::GameObject* marker = world.Find("Spot Pistol");
    ASSERT_NE(marker, nullptr);
    // Only the position changes. The player keeps the direction he faced at the rack, which is why
    // the pickup there comes into view without a turn.
    world.Find("Player")->transform().SetPosition(marker->transform().position());
    Seconds(0.5f);
    Tap("f");
    Seconds(2.0f);
    EXPECT_EQ(manager->GunName(), "Pistol");
    EXPECT_EQ(manager->GetEquippedWeaponIndexOnList(manager->GunID()), 1);
    Tap("1");
    Seconds(2.0f);
    EXPECT_EQ(manager->GunName(), "Assault Rifle") << "by the number key of the first slot";
    // The axis is held for a single frame and then set back to zero. Left at 0.1 it would keep
    // reading as a turning wheel and could step past the pistol.
    keys->SetAxis(engine::VirtualAxis::MouseScrollWheel, 0.1f);
    Step(kFrame);
    keys->SetAxis(engine::VirtualAxis::MouseScrollWheel, 0.0f);
    Seconds(2.0f);
    EXPECT_EQ(manager->GunName(), "Pistol") << "the wheel steps to the next slot";

    // Fill the last slot, then swap the drawn gun for the shotgun, and refill at the ammunition locker.
    auto goTo = [&](const char* spot) {
        engine::GameObject* where = world.Find(spot);
        ASSERT_NE(where, nullptr) << spot;
        world.Find("Player")->transform().SetPosition(where->transform().position());
        Seconds(0.5f);
    };
    goTo("Spot Submachine Gun");
    Tap("f");
    Seconds(2.0f);
    EXPECT_EQ(manager->GunName(), "Submachine Gun");
    // Rifle, pistol and submachine gun now fill the three slots, which the swap below depends on:
    // with a free slot the shotgun would simply be added.
    EXPECT_FALSE(manager->HasFreeSlot());
    goTo("Spot Shotgun");
    Tap("f");
    Seconds(2.0f);
    EXPECT_EQ(manager->GunName(), "Shotgun") << "swapped for the drawn gun";
    // The submachine gun was drawn from slot 2, so the shotgun has to turn up at index 2 while the
    // rifle and the pistol keep 0 and 1.
    EXPECT_EQ(manager->GetEquippedWeaponIndexOnList(manager->GunID()), 2) << "in the slot it gave up";
    EXPECT_EQ(world.Find("Shotgun Pickup"), nullptr);
    // Some rounds are fired first so that there is something to refill. With full ammunition the
    // count could not rise.
    Hold("mouse 0");
    Seconds(0.5f);
    Release("mouse 0");
    Seconds(1.0f);
    // Loaded rounds and reserve are added together, so the check holds whichever of the two the
    // refill goes to. No key is pressed at the locker.
    const int before = manager->CurrentAmmo() + manager->Magazines();
    goTo("Spot Ammo Crate");
    Seconds(3.0f);
    EXPECT_GT(manager->CurrentAmmo() + manager->Magazines(), before) << "refilled by looking at the locker";

    // With the shotgun in hand: a grenade into the pit, then a syringe; the shotgun comes back after each.
    auto* grenade = dynamic_cast<Tarrow::Core::Items::Grenade*>(manager->m_FragGrenade.get());
    auto* syringe = dynamic_cast<Tarrow::Core::Items::Adrenaline*>(manager->m_Adrenaline.get());
    ASSERT_NE(grenade, nullptr);
    ASSERT_NE(syringe, nullptr);
    goTo("Spot Grenade Pit");
    const int grenades = grenade->Amount();
    Tap("g");
    // LastThrown() stays null until the grenade leaves the hand, so this waits for the release and
    // not merely for the key press.
    ASSERT_TRUE(Until([&] { return grenade->LastThrown() != nullptr; }, 3.0f)) << "thrown with a gun drawn";
    EXPECT_EQ(grenade->Amount(), grenades - 1);
    bool blasted = false;
    // The blast is looked for after each frame, since an exploded grenade may be gone by the time
    // a single later check ran. The |= keeps a hit once seen, and the loop gives up after eight
    // seconds.
    for (float t = 0; t < 8.0f && !blasted; t += kFrame) {
        Step(kFrame);
        for (auto* blast : world.FindObjectsOfType<Tarrow::Core::Items::_grenade>(false)) blasted |= blast->Exploded();
    }
    EXPECT_TRUE(blasted);
    Seconds(2.0f);
    EXPECT_EQ(manager->GunName(), "Shotgun") << "drawn again after the throw";
    auto* health = world.Find("Player")->GetComponent<Tarrow::Core::Player::HealthController>();
    auto* legs = world.Find("Legs")->GetComponent<Tarrow::Core::Player::DamageHandler>();
    ASSERT_NE(health, nullptr);
    ASSERT_NE(legs, nullptr);
    // Halving the vitality of one body part gives the syringe something to heal. The pause after
    // it lets the overall health follow before it is read.
    legs->SetCurrentVitality(legs->CurrentVitality() * 0.5f);
    Seconds(0.5f);
    const float hurt = health->HealthPercent();
    const int shots = syringe->Amount();
    Tap("x");
    // The wait is taken from the syringe's own clip length plus three seconds to draw the gun
    // again, so a longer clip does not break the test.
    Seconds(syringe->ShotLength() + 3.0f);
    EXPECT_EQ(syringe->Amount(), shots - 1);
    EXPECT_GT(health->HealthPercent(), hurt) << "healed by the injection";
    EXPECT_EQ(manager->GunName(), "Shotgun") << "drawn again after the injection";
}

TEST_F(ArmoryTest, TheRifleOnTheRackIsPickedUpDrawnAndShownInTheOverlay) {
    EnterArmory("Spot Assault Rifle");
    if (HasFatalFailure()) return;
    // The rig holds a weapon for each of the five guns, although only three can be equipped at a
    // time.
    ASSERT_EQ(manager->m_WeaponList.size(), 5u) << "the rig holds the five guns";
    Seconds(0.3f);
    ASSERT_NE(manager->Target(), nullptr);
    Tap("f");
    Seconds(2.0f);
    EXPECT_EQ(manager->GunName(), "Assault Rifle") << "drawn: " << manager->GunName();
    EXPECT_EQ(world.Find("Assault Rifle Pickup"), nullptr);
    EXPECT_GT(manager->CurrentAmmo(), 0);
    EXPECT_GT(player->Weight(), 0.0f);
    std::vector<std::string> lines;
    Tarrow::Core::Weapons::DescribeWeaponStatus(world, lines);
    // Stops the test before lines[0] is read from an empty list.
    ASSERT_FALSE(lines.empty());
    // Only the start of the line is compared, so whatever the overlay writes after the gun's name
    // is left free.
    EXPECT_EQ(lines[0].rfind("Assault Rifle", 0), 0u) << lines[0];
}

// Empty-handed the player holds up his arms; the grenade and the syringe stay out of sight until they are used.
TEST_F(ArmoryTest, ThePlayerStartsWithHisArmsAndCarriesGrenadesAndAdrenaline) {
    EnterArmory("Spot Start");
    if (HasFatalFailure()) return;
    // The slot is typed as a general weapon. The cast gives null both for an empty slot and for
    // some other weapon, so the ASSERT covers both cases.
    auto* arms = dynamic_cast<Tarrow::Core::Weapons::Arms*>(manager->m_DefaultWeapon.get());
    ASSERT_NE(arms, nullptr) << "the default weapon is the arms";
    EXPECT_EQ(manager->m_CurrentWeapon.get(), arms);
    EXPECT_TRUE(arms->ArmsActive());
    EXPECT_TRUE(arms->gameObject().activeInHierarchy());
    EXPECT_TRUE(arms->m_ArmsAnimator.m_Animator) << "on the generated arms model";
    auto* grenade = dynamic_cast<Tarrow::Core::Items::Grenade*>(manager->m_FragGrenade.get());
    auto* syringe = dynamic_cast<Tarrow::Core::Items::Adrenaline*>(manager->m_Adrenaline.get());
    ASSERT_NE(grenade, nullptr);
    ASSERT_NE(syringe, nullptr);
    EXPECT_FALSE(grenade->gameObject().activeInHierarchy());
    EXPECT_FALSE(syringe->gameObject().activeInHierarchy());
    // A length of zero would mean the clips were not found by name, and waits based on it would
    // end too early.
    EXPECT_GT(grenade->PullAndThrowLength(), 0.0f) << "the pull and throw clips are found";
    EXPECT_GT(syringe->ShotLength(), 0.0f);
    // The syringe must point at the health of this very player, or an injection would not heal
    // him.
    EXPECT_EQ(syringe->m_HealthController.get(), world.Find("Player")->GetComponent<Tarrow::Core::Player::HealthController>());
    EXPECT_EQ(manager->Type(), Tarrow::Core::Weapons::WeaponType::DefaultWeapon);
}

// At the pit: the grenade button throws one grenade, which lands in the pit and blasts after its fuse; then the
// adrenaline button injects one syringe, which heals the hurt player. The arms come back after each.
TEST_F(ArmoryTest, AGrenadeThrownIntoThePitBlastsAndAnInjectionHeals) {
    EnterArmory("Spot Grenade Pit");
    if (HasFatalFailure()) return;
    auto* grenade = dynamic_cast<Tarrow::Core::Items::Grenade*>(manager->m_FragGrenade.get());
    auto* syringe = dynamic_cast<Tarrow::Core::Items::Adrenaline*>(manager->m_Adrenaline.get());
    ASSERT_NE(grenade, nullptr);
    ASSERT_NE(syringe, nullptr);
    const int grenades = grenade->Amount();
    ASSERT_GT(grenades, 0);

    Tap("g");
    ASSERT_TRUE(Until([&] { return grenade->LastThrown() != nullptr; }, 3.0f)) << "released";
    EXPECT_EQ(grenade->Amount(), grenades - 1);
    // Held as a Ref, which tests false once the object is destroyed. A plain pointer would be left
    // dangling after the blast.
    engine::Ref<engine::GameObject> thrown = grenade->LastThrown();
    engine::Vector3 landed = thrown->transform().position();
    bool blasted = false;
    for (float t = 0; t < 8.0f && !blasted; t += kFrame) {
        Step(kFrame);
        // The position is copied each frame while the grenade exists, so landed keeps its last
        // place after the object has gone.
        if (thrown) landed = thrown->transform().position();
        for (auto* blast : world.FindObjectsOfType<Tarrow::Core::Items::_grenade>(false)) blasted |= blast->Exploded();
    }
    EXPECT_TRUE(blasted) << "a blast after the fuse";
    // The pit spans x from -16 to -10 and z from 4 to 12. The last position seen must lie inside
    // on both axes.
    EXPECT_GT(landed.x, -16.0f);
    EXPECT_LT(landed.x, -10.0f);
    EXPECT_GT(landed.z, 4.0f) << "in the pit";
    EXPECT_LT(landed.z, 12.0f) << "in the pit";
    Seconds(1.0f);
    EXPECT_NE(dynamic_cast<Tarrow::Core::Weapons::Arms*>(manager->m_CurrentWeapon.get()), nullptr);
    EXPECT_FALSE(grenade->gameObject().activeInHierarchy()) << "put away after the throw";

    // Hurt, then inject.
    auto* health = world.Find("Player")->GetComponent<Tarrow::Core::Player::HealthController>();
    ASSERT_NE(health, nullptr);
    auto* chest = world.Find("Chest")->GetComponent<Tarrow::Core::Player::DamageHandler>();
    ASSERT_NE(chest, nullptr);
    chest->SetCurrentVitality(chest->CurrentVitality() * 0.5f);
    Seconds(0.5f);
    const float hurt = health->HealthPercent();
    // Health is a fraction with 1 as full. If the wound did not show here, the later check for a
    // higher value would prove nothing.
    ASSERT_LT(hurt, 1.0f);
    const int shots = syringe->Amount();
    Tap("x");
    // Half a second falls within the injection, when the syringe must be visible. The longer wait
    // below covers the rest of the clip and the return of the arms.
    Seconds(0.5f);
    EXPECT_TRUE(syringe->gameObject().activeInHierarchy()) << "the syringe is shown while injecting";
    Seconds(syringe->ShotLength() + 2.5f);
    EXPECT_EQ(syringe->Amount(), shots - 1);
    EXPECT_GT(health->HealthPercent(), hurt) << "healed";
    EXPECT_FALSE(syringe->gameObject().activeInHierarchy());
    EXPECT_NE(dynamic_cast<Tarrow::Core::Weapons::Arms*>(manager->m_CurrentWeapon.get()), nullptr);
}

// The level change a game makes: the Armory loaded in the background while the range runs, built on the worker
// (models, sounds, gun files and all), shares what the range had already loaded and plays as a loaded Armory does.
TEST_F(ArmoryTest, TheArmoryLoadedInTheBackgroundSharesTheRangesAssetsAndPlays) {
    // The range is entered first, so there is a running scene whose assets the Armory can share.
    Enter();
    if (HasFatalFailure()) return;
    engine::AssetStore& store = world.GetSubsystem<engine::AssetStore>();
    engine::DataErrors errors;
    // These pointers are the reference for the checks after the load: sharing is proved when the
    // Armory's objects have the same addresses, not merely equal contents.
    engine::Object* pistol = store.LoadAsset("data/guns/pistol.json", errors);
    engine::Object* cube = store.LoadAsset("data/meshes/Cube.json", errors);
    engine::GameObject* player = store.LoadTemplate("templates/Player.json", errors);
    ASSERT_TRUE(pistol && cube && player && errors.empty());

    // Capturing starts after the assets above are loaded, so the error counts cover only the
    // change of level and the play after it.
    engine::LogCapture log;
    auto operation = engine::SceneManager::LoadSceneAsync("Armory");
    // Stepping lets the main thread do its share of the load, and the sleep gives the worker real
    // time, since simulated frames can pass far faster than the clock. 3000 passes leave it at
    // least about three seconds before the test gives up.
    for (int frame = 0; frame < 3000 && !operation->isDone(); ++frame) {
        Step(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(operation->isDone());
    ASSERT_FALSE(operation->failed());
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Armory");

    engine::GameObject* pickup = world.Find("Pistol Pickup");
    ASSERT_NE(pickup, nullptr);
    EXPECT_EQ(pickup->GetComponent<GunPickup>()->m_GunData.get(), pistol) << "the gun file the range had loaded";
    auto* visual = pickup->transform().Find("Pistol Pickup Visual")->gameObject().GetComponent<engine::MeshFilter>();
    EXPECT_EQ(visual->sharedMesh.get(), cube);
    // Asking for the template again must return the object loaded before the level change, not a
    // second one.
    EXPECT_EQ(store.LoadTemplate("templates/Player.json", errors), player);

    engine::GameObject* object = world.Find("Player");
    ASSERT_NE(object, nullptr);
    // The Armory was not entered through EnterArmory() here, so the manager of the new scene's
    // player is looked up by hand.
    manager = object->GetComponent<WeaponManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->m_EquippedWeaponsList.size(), 3u);
    Frames(30);
    EXPECT_NE(dynamic_cast<Tarrow::Core::Weapons::Arms*>(manager->m_CurrentWeapon.get()), nullptr)
        << "the player holds his arms, as in an Armory loaded at once";
    // Counted a second time because errors can also come up in the thirty frames of play, after
    // the load itself went through without one.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
}

}  // namespace
