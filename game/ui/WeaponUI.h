// The heads-up display of what the player holds and looks at: the drawn weapon's name and fire mode, its rounds
// and reserve, its icon, the crosshair (its arms spread with the gun's inaccuracy; a shotgun has its own), the
// stamina bar, the grenade and adrenaline counters, and the prompt saying what the use button would do with the
// object in front of the player. It keeps no game state: every value is read each frame through the menu
// controller; the prompt is decided ten times a second of game time (so it stays put while paused).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/WeaponIcon.h"

namespace Tarrow::UI {

class MenuController;

class WeaponUI : public engine::Behaviour {
public:
    static constexpr float k_PromptInterval = 0.1f;
    static constexpr const char* k_Highlight = "<color=#FCB628>";
    static constexpr const char* k_EndHighlight = "</color>";

    // ---- Configuration --------------------------------------------------------------------------------------
    engine::Ref<MenuController> m_MenuController;  // required, as are its weapon manager and controller
    engine::Ref<engine::Text> m_WeaponName;        // two lines: the name, the fire mode
    engine::Ref<engine::Text> m_CurrentAmmo;
    engine::Ref<engine::Text> m_Magazines;
    engine::Ref<engine::Image> m_WeaponIcon;
    engine::Ref<engine::Text> m_Pickup;            // the prompt; its object is shown and hidden with it
    std::vector<WeaponIcon> m_WeaponIcons;
    engine::Ref<engine::Sprite> m_ArmsIcon;        // bare hands, or a gun the table does not list
    engine::Ref<engine::GameObject> m_KeyButton;   // the use key shown beside the prompt
    engine::Ref<engine::Text> m_UseKey;
    float m_CrosshairAperture = 192;               // an arm's distance from the centre at accuracy 0
    engine::Ref<engine::RectTransform> m_Up;
    engine::Ref<engine::RectTransform> m_Down;
    engine::Ref<engine::RectTransform> m_Right;
    engine::Ref<engine::RectTransform> m_Left;
    engine::Ref<engine::RectTransform> m_ShotgunUp;
    engine::Ref<engine::RectTransform> m_ShotgunDown;
    engine::Ref<engine::RectTransform> m_ShotgunRight;
    engine::Ref<engine::RectTransform> m_ShotgunLeft;
    engine::Ref<engine::Image> m_Stamina;          // filled
    engine::Ref<engine::GameObject> m_GrenadeUI;
    engine::Ref<engine::Text> m_GrenadesAmount;
    engine::Ref<engine::GameObject> m_AdrenalineUI;
    engine::Ref<engine::Text> m_AdrenalineAmount;

    void Start() override;
    void Update() override;

    // The icon of the first table entry whose definition is `id`; m_ArmsIcon for none (also for -1).
    engine::Sprite* GetWeaponIcon(int id) const;
    // Shows the prompt's object with this text; the use-key button is left as it is.
    void ShowPickupMessage(const std::string& message);
    // Hides the use-key button and the prompt's object.
    void HidePickupMessage();
    // Decides the prompt for what the weapon manager is aimed at.
    void UpdatePickupMessage();

private:
    // Whether the required references are there; says which is missing, once.
    bool Ready();
    void PlaceCrosshair(bool aiming, float accuracy, bool shotgun);
    void ShowKeyButton(bool shown);

    bool m_ReportedMissing = false;
};

}  // namespace Tarrow::UI
