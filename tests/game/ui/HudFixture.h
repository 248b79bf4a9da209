// A headless heads-up display on the weapon manager's test player: a gameplay manager, the menu controller with
// its three canvases and black screens, the weapon display with every text, image and crosshair arm it writes,
// and real grenade and adrenaline items.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/ui/Ui.h"
#include "game/core/items/Adrenaline.h"
#include "game/core/items/Grenade.h"
#include "game/core/managers/GameplayManager.h"
#include "game/ui/BlackScreen.h"
#include "game/ui/MenuController.h"
#include "game/ui/WeaponUI.h"
#include "game/weapons/WeaponManagerFixture.h"

namespace testing_support {

// The player, manager, controller and bindings come from the base fixture, whose constructor has
// already run. The raw pointers here refer to objects and components living in the world; the
// fixture itself owns only the sprite and the settings.
class HudTest : public WeaponManagerTest {
public:
    Tarrow::Core::Managers::GameplayManager* gameplay = nullptr;
    engine::GameObject* hudCanvas = nullptr;
    engine::GameObject* pauseCanvas = nullptr;
    engine::GameObject* deathCanvas = nullptr;
    engine::GameObject* eventSystem = nullptr;
    Tarrow::UI::MenuController* menu = nullptr;
    Tarrow::UI::BlackScreen* pauseBlack = nullptr;
    Tarrow::UI::BlackScreen* deathBlack = nullptr;
    engine::Text* quote = nullptr;
    Tarrow::Core::Items::Grenade* grenade = nullptr;
    Tarrow::Core::Items::Adrenaline* adrenaline = nullptr;

    Tarrow::UI::WeaponUI* weaponUI = nullptr;
    engine::Text* nameText = nullptr;
    engine::Text* ammoText = nullptr;
    engine::Text* reserveText = nullptr;
    engine::Text* pickupText = nullptr;
    engine::Text* useKeyText = nullptr;
    engine::Text* grenadeText = nullptr;
    engine::Text* adrenalineText = nullptr;
    engine::Image* icon = nullptr;
    engine::Image* stamina = nullptr;
    engine::GameObject* keyButton = nullptr;
    engine::GameObject* grenadeGroup = nullptr;
    engine::GameObject* adrenalineGroup = nullptr;
    std::array<engine::RectTransform*, 4> arms{};         // up, down, right, left
    std::array<engine::RectTransform*, 4> shotgunArms{};  // the same order
    std::shared_ptr<engine::Sprite> armsIcon = std::make_shared<engine::Sprite>();
    std::shared_ptr<Tarrow::Core::Managers::GameplaySettings> settings =
        std::make_shared<Tarrow::Core::Managers::GameplaySettings>();

    // No frame is stepped in here, so all references are in place before a test runs its first
    // one. Each part is made before the component that is to point at it is given the pointer.
    HudTest() {
        bindings->AddButton("Pause", "escape");
        gameplay = Make("Gameplay")->AddComponent<Tarrow::Core::Managers::GameplayManager>();
        // The same bindings the base fixture uses, so a key pressed in a test reaches the menu and
        // the weapons alike.
        gameplay->m_InputBindings = bindings.get();
        gameplay->m_GameplaySettings = settings.get();

        grenade = player->AddComponent<Tarrow::Core::Items::Grenade>();
        adrenaline = player->AddComponent<Tarrow::Core::Items::Adrenaline>();
        // Manager and menu share these two items, so an amount changed on one is what both of them
        // see.
        manager->m_FragGrenade = grenade;
        manager->m_Adrenaline = adrenaline;

        // The three canvases are separate objects with no common parent, so switching one off
        // leaves the others alone.
        hudCanvas = MakeCanvas("HUD");
        pauseCanvas = MakeCanvas("Pause Menu");
        deathCanvas = MakeCanvas("Death Screen");
        // A bare object is enough, as only its being on or off can be observed here.
        eventSystem = Make("EventSystem");
        engine::GameObject* menuObject = Make("Menu Controller");
        menu = menuObject->AddComponent<Tarrow::UI::MenuController>();
        menu->m_HUDCanvas = hudCanvas;
        menu->m_PauseCanvas = pauseCanvas;
        menu->m_DeathScreenCanvas = deathCanvas;
        menu->m_EventSystem = eventSystem;
        menu->m_FirstPersonCharacter = controller;
        menu->m_WeaponManager = manager;
        menu->m_Grenade = grenade;
        menu->m_Adrenaline = adrenaline;
        quote = Label(*deathCanvas, "Quote");
        menu->m_DeathQuote = quote;
        // Each canvas has a black screen of its own, because a child is hidden together with its
        // canvas.
        pauseBlack = MakeBlackScreen(*pauseCanvas);
        deathBlack = MakeBlackScreen(*deathCanvas);
        menu->m_PauseBlackScreen = pauseBlack;
        menu->m_DeathBlackScreen = deathBlack;

        // The display sits on the canvas object itself, so hiding the canvas takes it along.
        weaponUI = hudCanvas->AddComponent<Tarrow::UI::WeaponUI>();
        weaponUI->m_MenuController = menu;
        nameText = Label(*hudCanvas, "Weapon Name");
        ammoText = Label(*hudCanvas, "Current Ammo");
        reserveText = Label(*hudCanvas, "Magazines");
        pickupText = Label(*hudCanvas, "Pickup");
        keyButton = &Rect(*hudCanvas, "Key Button").gameObject();
        // A child of the key button, so hiding the button hides the letter as well.
        useKeyText = Label(*keyButton, "Use Key");
        grenadeGroup = &Rect(*hudCanvas, "Grenades").gameObject();
        // Both groups have a child named "Amount", so tests should use the pointers and not search
        // by that name.
        grenadeText = Label(*grenadeGroup, "Amount");
        adrenalineGroup = &Rect(*hudCanvas, "Adrenaline").gameObject();
        adrenalineText = Label(*adrenalineGroup, "Amount");
        icon = Rect(*hudCanvas, "Weapon Icon").gameObject().AddComponent<engine::Image>();
        stamina = Rect(*hudCanvas, "Stamina").gameObject().AddComponent<engine::Image>();
        // The order must match the indices used when the arms are handed over below: 0 is up, 1
        // down, 2 right and 3 left.
        const char* armNames[] = {"Up", "Down", "Right", "Left"};
        for (int i = 0; i < 4; ++i) {
            arms[i] = &Rect(*hudCanvas, armNames[i]);
            // The std::string makes the plus join text; two plain character pointers cannot be
            // added.
            shotgunArms[i] = &Rect(*hudCanvas, std::string("Shotgun ") + armNames[i]);
        }
        weaponUI->m_WeaponName = nameText;
        weaponUI->m_CurrentAmmo = ammoText;
        weaponUI->m_Magazines = reserveText;
        weaponUI->m_Pickup = pickupText;
        weaponUI->m_KeyButton = keyButton;
        weaponUI->m_UseKey = useKeyText;
        weaponUI->m_GrenadeUI = grenadeGroup;
        weaponUI->m_GrenadesAmount = grenadeText;
        weaponUI->m_AdrenalineUI = adrenalineGroup;
        weaponUI->m_AdrenalineAmount = adrenalineText;
        weaponUI->m_WeaponIcon = icon;
        weaponUI->m_Stamina = stamina;
        weaponUI->m_ArmsIcon = armsIcon.get();
        weaponUI->m_Up = arms[0];
        weaponUI->m_Down = arms[1];
        weaponUI->m_Right = arms[2];
        weaponUI->m_Left = arms[3];
        weaponUI->m_ShotgunUp = shotgunArms[0];
        weaponUI->m_ShotgunDown = shotgunArms[1];
        weaponUI->m_ShotgunRight = shotgunArms[2];
        weaponUI->m_ShotgunLeft = shotgunArms[3];
    }

    // The object gets its RectTransform before the canvas, so children can be placed under it from
    // the start.
    engine::GameObject* MakeCanvas(const std::string& name) {
        engine::GameObject* object = Make(name);
        engine::RectTransform::Of(*object);
        object->AddComponent<engine::Canvas>();
        return object;
    }
    engine::RectTransform& Rect(engine::GameObject& parent, const std::string& name) {
        engine::GameObject* object = Make(name);
        // With false the child keeps its local placement under the new parent instead of being
        // adjusted to hold its place in the world.
        object->transform().SetParent(&parent.transform(), false);
        return engine::RectTransform::Of(*object);
    }
    engine::Text* Label(engine::GameObject& parent, const std::string& name) {
        // Returns the text component; its object can be reached through it when a test needs to
        // check whether it is shown.
        return Rect(parent, name).gameObject().AddComponent<engine::Text>();
    }
    Tarrow::UI::BlackScreen* MakeBlackScreen(engine::GameObject& parent) {
        engine::RectTransform& rect = Rect(parent, "Black Screen");
        auto* black = rect.gameObject().AddComponent<Tarrow::UI::BlackScreen>();
        // Script and image share one object, and the script is told about the image only after
        // both exist.
        black->m_Blackscreen = rect.gameObject().AddComponent<engine::Image>();
        return black;
    }
    // Looks at the object's own switch only: a text inside a hidden canvas still counts as shown,
    // so tests of a whole screen should ask about the canvas. The pointer must not be null.
    bool Shown(const engine::GameObject* object) const { return object->activeSelf(); }
};

}  // namespace testing_support
