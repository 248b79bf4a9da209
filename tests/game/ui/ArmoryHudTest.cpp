// The heads-up display played in the Armory: its texts as the player picks up, fires, reloads, switches, throws
// and injects; a deadly fall brings up the death screen, and its restart reloads the level behind black.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"
#include "game/core/items/Adrenaline.h"
#include "game/core/items/Grenade.h"
#include "game/core/player/DamageHandler.h"
#include "game/ui/BlackScreen.h"
#include "game/ui/HudParts.h"
#include "game/ui/MenuController.h"
#include "game/ui/RadarUI.h"
#include "game/weapons/ArmoryFixture.h"

using testing_support::ArmoryTest;

namespace {

// Reads the display by object name, the way the level's scene names its parts. A part that is
// missing is recorded as a failure, and the helpers then return an empty or false value instead of
// following a null pointer.
class ArmoryHud : public ArmoryTest {
protected:
    // The listener's pause is static and outlives the world, so a test that ends with the game
    // paused would silence the next one.
    void TearDown() override { engine::AudioListener::SetPause(false); }

    // An object of the display by name, shown or hidden.
    engine::GameObject* Part(const std::string& name) {
        // The display is looked up again on each call, so after a restart the parts come from the
        // newly loaded level and not from the old one.
        engine::GameObject* hud = world.Find("HUD");
        return hud ? testing_support::FindBelow(hud->transform(), name) : nullptr;
    }
    // Both checks are non-fatal, so the code goes on and has to guard each pointer itself. An
    // expected empty text cannot hide a missing object, since the failure is recorded anyway.
    std::string TextOf(const std::string& name) {
        engine::GameObject* object = Part(name);
        EXPECT_NE(object, nullptr) << name;
        engine::Text* text = object ? object->GetComponent<engine::Text>() : nullptr;
        EXPECT_NE(text, nullptr) << name;
        return text ? text->text : std::string();
    }
    // Looks at the whole chain of parents: a part that is itself switched on counts as hidden
    // while its canvas is off.
    bool Shown(const std::string& name) {
        engine::GameObject* object = Part(name);
        EXPECT_NE(object, nullptr) << name;
        return object && object->activeInHierarchy();
    }
    Tarrow::UI::MenuController* Menu() {
        engine::GameObject* hud = world.Find("HUD");
        return hud ? hud->GetComponent<Tarrow::UI::MenuController>() : nullptr;
    }
    std::string Rounds() { return std::to_string(manager->CurrentAmmo()); }
    // Presses the button of that name on that canvas, as a click on it does.
    void Press(const std::string& canvas, const std::string& button) {
        // The search starts at the canvas because button names repeat: both the pause and the
        // death canvas have a "Restart".
        engine::GameObject* menu = Part(canvas);
        ASSERT_NE(menu, nullptr) << canvas;
        engine::GameObject* object = testing_support::FindBelow(menu->transform(), button);
        ASSERT_NE(object, nullptr) << button;
        auto* control = object->GetComponent<engine::Button>();
        ASSERT_NE(control, nullptr) << button;
        // The button is pressed directly, so no pointer position or event system is involved.
        control->Press();
    }
};

}  // namespace

TEST_F(ArmoryHud, TheDisplayFollowsWhatThePlayerDoes) {
    EnterArmory("Spot Assault Rifle");
    // A fatal assertion inside EnterArmory leaves only that function, so the test has to stop
    // itself before it uses a level that is not there.
    if (HasFatalFailure()) return;
    ASSERT_NE(Menu(), nullptr) << "the Armory has the display";
    EXPECT_EQ(Menu()->WeaponManager(), manager) << "found by the player's tag";
    Seconds(0.3f);

    // Bare hands, looking at the rifle on the rack.
    EXPECT_TRUE(Shown("HUD Canvas"));
    // The text is the gun's name, a line break and the fire mode. With bare hands both names are
    // empty and only the break is left.
    EXPECT_EQ(TextOf("Weapon Name"), "\n");
    EXPECT_EQ(TextOf("Current Ammo"), "");
    EXPECT_EQ(TextOf("Grenades Amount"), "3");
    EXPECT_EQ(TextOf("Adrenaline Shots Amount"), "3");
    EXPECT_EQ(TextOf("Use Key"), "F");
    EXPECT_TRUE(Shown("Pickup"));
    EXPECT_TRUE(Shown("Key Button"));
    EXPECT_EQ(TextOf("Pickup"), "TO PICK UP <color=#FCB628>Assault Rifle</color>");
    EXPECT_FALSE(Shown("Up")) << "no crosshair with bare hands";

    // Picked up and drawn.
    Tap("f");
    Seconds(2.0f);
    ASSERT_EQ(manager->GunName(), "Assault Rifle");
    // The expected values are read from the weapon manager, so the test holds whatever magazine
    // size or fire mode the level gives the rifle.
    EXPECT_EQ(TextOf("Weapon Name"), "Assault Rifle\n" + manager->FireMode());
    EXPECT_EQ(TextOf("Current Ammo"), Rounds());
    EXPECT_EQ(TextOf("Magazines"), std::to_string(manager->Magazines()));
    EXPECT_TRUE(Shown("Up"));
    EXPECT_FALSE(Shown("Pickup")) << "the rack's slot is empty now";

    // Fired: fewer rounds.
    const std::string full = Rounds();
    Hold("mouse 0");
    Seconds(0.4f);
    Release("mouse 0");
    Seconds(0.2f);
    // Both checks are needed: equality with the manager alone would also pass if no shot had been
    // fired.
    EXPECT_NE(TextOf("Current Ammo"), full);
    EXPECT_EQ(TextOf("Current Ammo"), Rounds());

    // Reloaded: full again, the reserve lower.
    Tap("r");
    // Polls for up to five seconds, as the rounds return only when the reload completes. The short
    // wait after it gives the display frames in which to catch up.
    ASSERT_TRUE(Until([&] { return Rounds() == full; }, 5.0f)) << "reloaded";
    Seconds(0.1f);
    EXPECT_EQ(TextOf("Current Ammo"), full);
    EXPECT_EQ(TextOf("Magazines"), std::to_string(manager->Magazines()));

    // Another gun from the rack, then back to the rifle by its slot.
    Place("Spot Pistol");
    Seconds(0.5f);
    EXPECT_EQ(TextOf("Pickup"), "TO PICK UP <color=#FCB628>Pistol</color>");
    Tap("f");
    ASSERT_TRUE(Until([&] { return manager->GunName() == "Pistol"; }, 3.0f));
    Seconds(0.1f);
    // Finding the prefix at position 0 means the text starts with it; the fire mode after the
    // break is left open.
    EXPECT_EQ(TextOf("Weapon Name").rfind("Pistol\n", 0), 0u) << TextOf("Weapon Name");
    Seconds(1.5f);  // drawn and ready
    Tap("1");
    ASSERT_TRUE(Until([&] { return manager->GunName() == "Assault Rifle"; }, 3.0f));
    Seconds(0.1f);
    EXPECT_EQ(TextOf("Weapon Name"), "Assault Rifle\n" + manager->FireMode());

    // A grenade thrown, a syringe injected: one fewer of each.
    Place("Spot Grenade Pit");
    Seconds(1.0f);
    Tap("g");
    // The manager keeps its items under a more general type, and LastThrown belongs to the grenade
    // itself.
    auto* grenade = dynamic_cast<Tarrow::Core::Items::Grenade*>(manager->m_FragGrenade.get());
    // The count is read only once a grenade has really left the hand, which comes some time after
    // the key press.
    ASSERT_TRUE(Until([&] { return grenade->LastThrown() != nullptr; }, 3.0f));
    Seconds(0.1f);
    EXPECT_EQ(TextOf("Grenades Amount"), "2");
    Seconds(2.0f);
    auto* chest = world.Find("Chest")->GetComponent<Tarrow::Core::Player::DamageHandler>();
    // Halved from its current value, so no particular starting vitality is assumed.
    chest->SetCurrentVitality(chest->CurrentVitality() * 0.5f);
    Tap("x");
    auto* syringe = dynamic_cast<Tarrow::Core::Items::Adrenaline*>(manager->m_Adrenaline.get());
    // The player starts with three shots, so an amount of 2 is the sign that the injection has
    // happened.
    ASSERT_TRUE(Until([&] { return syringe->Amount() == 2; }, 4.0f));
    Seconds(0.1f);
    EXPECT_EQ(TextOf("Adrenaline Shots Amount"), "2");
}

TEST_F(ArmoryHud, TheGalleryIsOnTheRadar) {
    EnterArmory("Spot Start");
    if (HasFatalFailure()) return;
    engine::GameObject* background = Part("Radar");
    ASSERT_NE(background, nullptr);
    const std::vector<Tarrow::UI::RadarObject>& list = Tarrow::UI::RadarUI::RadarObjectList(*background);
    // Fatal, because with an empty list the loop below would check nothing and pass.
    ASSERT_EQ(list.size(), 5u) << "the five undead of the gallery";
    const engine::Transform& body = world.Find("Player")->transform();
    for (const Tarrow::UI::RadarObject& entry : list) {
        SCOPED_TRACE(entry.Owner->name);
        ASSERT_NE(entry.Icon.get(), nullptr);
        EXPECT_EQ(entry.Icon->transform().parent(), &background->transform());
        EXPECT_TRUE(entry.Icon->gameObject().activeInHierarchy());
        // Behind the player (he faces +z, they stand at the back wall): below the radar's centre.
        const engine::Vector3 delta = entry.Owner->transform().position() - body.position();
        EXPECT_LT(entry.Icon->rectTransform().localPosition().y, 0.0f);
        // The radar shows two units for each unit of distance in the world: an undead 10 away has
        // its icon 20 from the centre.
        EXPECT_NEAR(entry.Icon->rectTransform().localPosition().magnitude(), delta.magnitude() * 2, 0.05f);
        // Around the radar's middle, where its pivot is.
        engine::UiSystem::Of(world).Layout(1280, 720);
        // Screen rectangles are read after the layout for a 1280 by 720 screen, so they reflect
        // where the icon has just been put.
        const engine::Rect radar = engine::RectTransform::Of(*background).screenBounds();
        EXPECT_TRUE(radar.Contains(entry.Icon->rectTransform().screenBounds().center()));
    }
}

TEST_F(ArmoryHud, ThePauseMenusButtons) {
    EnterArmory("Spot Start");
    if (HasFatalFailure()) return;
    Tap("escape");
    Seconds(0.1f);
    ASSERT_TRUE(Shown("Pause Canvas"));
    EXPECT_TRUE(Shown("EventSystem")) << "the menu hears the pointer";
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);

    // Each press is followed by one frame before the result is read.
    Press("Pause Canvas", "Settings");
    Step(kFrame);
    EXPECT_TRUE(Shown("Settings Panel")) << "a placeholder until the settings menu";
    Press("Settings Panel", "Back");
    Step(kFrame);
    EXPECT_FALSE(Shown("Settings Panel"));

    engine::LogCapture log;
    Press("Pause Canvas", "Quit to menu");
    Step(kFrame);
    // A scene that cannot be loaded leaves the level and the pause menu as they are, with one
    // message in the log.
    EXPECT_EQ(log.Count("the scene \"MainMenu\" is not in the build list; staying in this level"), 1);
    EXPECT_TRUE(Shown("Pause Canvas"));

    // Resuming has to undo all that pausing did: the canvases, the event system, the time scale
    // and the freed cursor.
    Press("Pause Canvas", "Resume");
    Step(kFrame);
    EXPECT_FALSE(Shown("Pause Canvas"));
    EXPECT_TRUE(Shown("HUD Canvas"));
    EXPECT_FALSE(Shown("EventSystem"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(engine::Input::cursorLockState(), engine::CursorLockMode::Locked);

    // Restart from the pause menu: the game runs again at once, so the fade and the reload happen.
    Tap("escape");
    Seconds(0.1f);
    // Kept only to compare addresses; after the reload it must not be dereferenced.
    const engine::GameObject* firstHud = world.Find("HUD");
    Press("Pause Canvas", "Restart");
    // Checked before any frame runs. The fade needs running time, so a scale still at 0 would keep
    // the reload from coming.
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    Seconds(1.1f);
    EXPECT_NE(world.Find("HUD"), firstHud) << "the level was loaded again";
}

TEST_F(ArmoryHud, EveryWayOfDyingShowsTheDeathScreen) {
    struct Case {
        const char* what;
        std::function<void(engine::World&)> kill;
    };
    const Case cases[] = {
        {"a shot to the head",
         [](engine::World& world) {
             world.Find("Head")->GetComponent<Tarrow::Core::Player::DamageHandler>()->Damage(1000);
         }},
        {"touching something tagged \"Crawl\"",
         [](engine::World& world) {
             engine::GameObject* crawler = world.CreateGameObject("Crawler");
             crawler->SetTag("Crawl");
             const engine::Transform& player = world.Find("Player")->transform();
             // The trigger is 2 deep and centred 2.5 ahead, so its near side is about 1.5 away.
             // The player is not inside it yet and enters by walking on.
             crawler->transform().SetPosition(player.position() + player.forward() * 2.5f);
             auto* volume = crawler->AddComponent<engine::BoxCollider>();
             volume->size = {2, 2, 2};
             volume->isTrigger = true;
         }},
        // The shipped legs are not vital, so no fall kills in the Armory; a level whose legs are makes the
        // fall deadly, as here.
        {"a fall of 60 units on vital legs",
         [](engine::World& world) {
             world.Find("Legs")->GetComponent<Tarrow::Core::Player::DamageHandler>()->m_Vital = true;
             engine::GameObject* body = world.Find("Player");
             body->transform().SetPosition(body->transform().position() + engine::Vector3(0, 60, 0));
         }},
        {"the hit counter's death (it sets the gameplay manager's IsDead)",
         [](engine::World&) { Tarrow::Core::Managers::GameplayManager::Instance()->SetIsDead(true); }},
    };
    // The level is entered afresh for each case, since the one before left the player dead.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnterArmory("Spot Start");
        if (HasFatalFailure()) return;
        Tap("escape");  // dying while paused is dying too
        Seconds(0.1f);
        ASSERT_TRUE(Shown("Pause Canvas"));
        engine::Time::SetTimeScale(1);  // the game goes on behind the menu, as it would for an enemy's blow
        c.kill(world);
        Hold("w");  // walking on, into whatever waits ahead
        auto* gameplay = Tarrow::Core::Managers::GameplayManager::Instance();
        // All four ways meet in this one flag. The limit is long because the fall and the walk
        // take time, while the last case has set it already.
        ASSERT_TRUE(Until([&] { return gameplay->IsDead(); }, 8.0f));
        // One frame lets the menu controller see the flag and change the canvases.
        Step(kFrame);
        EXPECT_TRUE(Shown("Death Canvas"));
        EXPECT_FALSE(Shown("HUD Canvas"));
        EXPECT_FALSE(Shown("Pause Canvas"));
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
        EXPECT_FALSE(engine::AudioListener::pause()) << "the death screen plays with sound";
        // The quotation itself is not fixed, so only the line break and the dash before the author
        // are looked for.
        EXPECT_NE(TextOf("Death Quote").find("\n\u2014 "), std::string::npos) << "a quotation and its author";
        // A key still held would make the player walk at the start of the next case.
        Release("w");
    }
}

TEST_F(ArmoryHud, RestartFromTheDeathScreenReloadsBehindBlack) {
    EnterArmory("Spot Start");
    if (HasFatalFailure()) return;
    Tarrow::UI::MenuController* menu = Menu();
    ASSERT_NE(menu, nullptr);
    const engine::GameObject* firstHud = world.Find("HUD");
    world.Find("Head")->GetComponent<Tarrow::Core::Player::DamageHandler>()->Damage(1000);
    Step(kFrame);
    ASSERT_TRUE(Shown("Death Canvas"));

    Press("Death Canvas", "Restart");
    // Set by the press itself, before any frame has run.
    EXPECT_TRUE(menu->m_Restarting);
    auto* black = Part("Death Black Screen")->GetComponent<Tarrow::UI::BlackScreen>();
    Seconds(0.5f);
    // The alpha climbs to 1 in about a second, so halfway through it is near 0.5.
    EXPECT_NEAR(black->m_Blackscreen->color.a, 0.5f, 0.05f) << "fading to black";
    EXPECT_EQ(world.Find("HUD"), firstHud) << "not yet reloaded";
    Seconds(0.6f);
    // Menu and black screen found earlier belong to the old level, so from here on everything is
    // looked up again.
    engine::GameObject* hud = world.Find("HUD");
    ASSERT_NE(hud, nullptr);
    EXPECT_NE(hud, firstHud) << "the level was loaded again";
    Step(kFrame);
    EXPECT_FALSE(Tarrow::Core::Managers::GameplayManager::Instance()->IsDead());
    EXPECT_TRUE(Shown("HUD Canvas"));
    EXPECT_FALSE(Shown("Death Canvas"));
}
