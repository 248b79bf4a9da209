/*
 * Drives the weapon display on two clocks: Update refreshes texts, icon, crosshair and counters,
 * while UpdatePickupMessage, repeated from Start, words the prompt. Both first pass through Ready,
 * which checks the menu controller, weapon manager and character they then dereference. The prompt
 * and its key button are shared between them: the tick shows or hides both, and Update hides them
 * when there is no target. Widgets left unassigned are skipped, so a partly wired display still
 * works.
 */
#include "game/ui/WeaponUI.h"

#include "engine/core/Reflection.h"
#include "game/core/items/Adrenaline.h"
#include "game/core/items/Grenade.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/core/weapons/GunPickup.h"
#include "game/core/weapons/WeaponManager.h"
#include "game/interfaces/Interfaces.h"
#include "game/ui/MenuController.h"

namespace Tarrow::UI {

using Core::Weapons::WeaponManager;

namespace {

std::string Highlighted(const std::string& text) {
    return WeaponUI::k_Highlight + text + WeaponUI::k_EndHighlight;
}

// The rounds as the counters show them: nothing without a gun.
std::string RoundsText(int rounds) { return rounds == -1 ? std::string() : std::to_string(rounds); }

void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get()) t->text = text;
}

void ShowObject(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

void ShowArm(const engine::Ref<engine::RectTransform>& arm, bool shown) {
    if (engine::RectTransform* a = arm.get()) a->gameObject().SetActive(shown);
}

void PlaceArm(const engine::Ref<engine::RectTransform>& arm, float x, float y) {
    if (engine::RectTransform* a = arm.get()) a->SetLocalPosition({x, y, 0});
}

// A counter group shown with its number while the item has some left; hidden without the item.
void ShowCounter(const Core::Weapons::IItemStock* item, const engine::Ref<engine::GameObject>& group,
                 const engine::Ref<engine::Text>& amount) {
    // An amount of 0 hides the group just as a missing item does.
    if (item && item->Amount() > 0) {
        ShowObject(group, true);
        SetText(amount, std::to_string(item->Amount()));
    } else {
        ShowObject(group, false);
    }
}

}  // namespace

void WeaponUI::Start() { InvokeRepeating(&WeaponUI::UpdatePickupMessage, 0, k_PromptInterval); }

// The menu is tested first because the later tests call through it. Both callers share one flag
// that is not reset, so a reference lost again later is not reported a second time.
bool WeaponUI::Ready() {
    MenuController* menu = m_MenuController.get();
    const char* missing = !menu                           ? "m_MenuController was not assigned"
                          : !menu->WeaponManager()        ? "its menu controller has no m_WeaponManager"
                          : !menu->FirstPersonCharacter() ? "its menu controller has no m_FirstPersonCharacter"
                                                          : nullptr;
    if (!missing) return true;
    if (!m_ReportedMissing) {
        m_ReportedMissing = true;
        engine::Log::Error("WeaponUI on \"{}\": {}; the weapon display stays as it is", gameObject().name, missing);
    }
    return false;
}

void WeaponUI::Update() {
    if (!Ready()) return;
    MenuController& menu = *m_MenuController;
    const WeaponManager& weapons = *menu.WeaponManager();
    const Core::Player::FirstPersonCharacterController& player = *menu.FirstPersonCharacter();

    SetText(m_UseKey, menu.UseKey());
    if (engine::Image* stamina = m_Stamina.get()) stamina->fillAmount = player.StaminaPercent();
    SetText(m_WeaponName, weapons.GunName() + "\n" + weapons.FireMode());
    SetText(m_CurrentAmmo, RoundsText(weapons.CurrentAmmo()));
    SetText(m_Magazines, RoundsText(weapons.Magazines()));
    if (engine::Image* icon = m_WeaponIcon.get()) icon->sprite = GetWeaponIcon(weapons.GunID());
    PlaceCrosshair(player.IsAiming(), weapons.Accuracy(), weapons.IsShotgun());
    // Hidden here as well as in the tick, so the prompt goes in the frame that finds no target,
    // not up to 0.1 s later.
    if (!weapons.Target()) HidePickupMessage();
    ShowCounter(menu.Grenade(), m_GrenadeUI, m_GrenadesAmount);
    ShowCounter(menu.Adrenaline(), m_AdrenalineUI, m_AdrenalineAmount);
}

// An accuracy of exactly -1 stands for no gun and hides both sets of arms, as aiming does;
// otherwise one set shows.
void WeaponUI::PlaceCrosshair(bool aiming, float accuracy, bool shotgun) {
    const bool gunDrawn = accuracy != -1.0f;
    const bool normal = !aiming && gunDrawn && !shotgun;
    const bool spread = !aiming && gunDrawn && shotgun;
    for (const auto* arm : {&m_Up, &m_Down, &m_Right, &m_Left}) ShowArm(*arm, normal);
    for (const auto* arm : {&m_ShotgunUp, &m_ShotgunDown, &m_ShotgunRight, &m_ShotgunLeft}) ShowArm(*arm, spread);
    // Going on would take the -1 as an accuracy and give a gap of twice the aperture.
    if (!gunDrawn) return;

    // Accuracy 1 closes the arms on the centre. With an aperture of 192, accuracy 0.75 gives 192 *
    // 0.25 = 48, so the upper arm sits at (0, 48) and the left one at (-48, 0). Arms hidden by
    // aiming are still placed, so they reappear at the current spread.
    const float gap = m_CrosshairAperture * (1.0f - accuracy);
    PlaceArm(shotgun ? m_ShotgunUp : m_Up, 0, gap);
    PlaceArm(shotgun ? m_ShotgunDown : m_Down, 0, -gap);
    PlaceArm(shotgun ? m_ShotgunRight : m_Right, gap, 0);
    PlaceArm(shotgun ? m_ShotgunLeft : m_Left, -gap, 0);
}

engine::Sprite* WeaponUI::GetWeaponIcon(int id) const {
    // Entries without a gun definition are passed over. A matching entry without an icon gives
    // null, not the arms icon.
    for (const WeaponIcon& entry : m_WeaponIcons)
        if (entry.gunData && Core::Weapons::GunData::IdentifierOf(entry.gunData.get()) == id)
            return entry.icon.get();
    return m_ArmsIcon.get();
}

void WeaponUI::ShowPickupMessage(const std::string& message) {
    if (engine::Text* prompt = m_Pickup.get()) {
        prompt->gameObject().SetActive(true);
        prompt->text = message;
    }
}

void WeaponUI::HidePickupMessage() {
    ShowKeyButton(false);
    if (engine::Text* prompt = m_Pickup.get()) prompt->gameObject().SetActive(false);
}

void WeaponUI::ShowKeyButton(bool shown) { ShowObject(m_KeyButton, shown); }

// Later checks overwrite earlier ones: gun pickup, then actionable, then ammo or adrenaline. A
// target that is both a pickup and actionable ends with the actionable's text.
void WeaponUI::UpdatePickupMessage() {
    if (!Ready()) return;
    const WeaponManager& weapons = *m_MenuController->WeaponManager();
    engine::GameObject* target = weapons.Target();
    if (!target) {
        HidePickupMessage();
        return;
    }
    if (!weapons.CanSwitch()) return;  // the drawn weapon is busy: the prompt stays as it is

    auto* pickup = target->GetComponent<Core::Weapons::GunPickup>();
    if (pickup) {
        // The weapon arrives as a plain Behaviour, so its name is reached by a cast; one without
        // IGunStatus gets an empty name.
        if (engine::Behaviour* gun = weapons.GetWeaponByID(pickup->ID())) {
            auto* status = dynamic_cast<Core::Weapons::IGunStatus*>(gun);
            const std::string name = status ? status->GunName() : std::string();
            std::string prompt;
            if (weapons.IsEquipped(dynamic_cast<Interfaces::IWeapon*>(gun))) {
                ShowKeyButton(false);
                prompt = Highlighted(name) + " ALREADY EQUIPPED";
            } else {
                ShowKeyButton(true);
                // Without a free slot the drawn gun is named as the one given up: with "Rifle"
                // drawn and "Shotgun" aimed at, it reads TO SWAP Rifle FOR THE Shotgun.
                prompt = weapons.HasFreeSlot()
                             ? "TO PICK UP " + Highlighted(name)
                             : "TO SWAP " + Highlighted(weapons.GunName()) + " FOR THE " + Highlighted(name);
            }
            ShowPickupMessage(prompt);
        }
    } else {
        // Clears what an earlier target left; the checks below can show the prompt again in the
        // same call.
        HidePickupMessage();
    }

    auto* actionable = target->GetComponent<Interfaces::IActionable>();
    if (actionable) {
        ShowKeyButton(true);
        ShowPickupMessage("TO " + actionable->Message());
    }

    const bool ammo = target->CompareTag(weapons.AmmoTag());
    const bool adrenalinePack = target->CompareTag(weapons.AdrenalinePackTag());
    // Ammo and adrenaline are offered only with a gun drawn, and ammo wins if a target matches
    // both.
    if (weapons.GunID() != -1) {
        const Core::Items::Adrenaline* adrenaline = m_MenuController->Adrenaline();
        if (ammo) {
            ShowKeyButton(true);
            ShowPickupMessage(std::string("REFILL ") + Highlighted("AMMO"));
        } else if (adrenalinePack && adrenaline && adrenaline->CanRefill()) {
            ShowKeyButton(true);
            ShowPickupMessage("TO PICK UP " + Highlighted("ADRENALINE SHOTS"));
        }
    }

    // Ammo leaves here because the last line would wipe the refill prompt just shown.
    if (ammo) return;
    if (!actionable && !pickup && !adrenalinePack) HidePickupMessage();
}

}  // namespace Tarrow::UI

// The once-only error flag is run-time state and is not listed. Fields are given by member name,
// so renaming one means changing it here too.
TARROW_REFLECT(Tarrow::UI::WeaponUI, engine::Behaviour, [](auto& c) {
    using C = Tarrow::UI::WeaponUI;
    TARROW_FIELD(m_MenuController);
    TARROW_FIELD(m_WeaponName);
    TARROW_FIELD(m_CurrentAmmo);
    TARROW_FIELD(m_Magazines);
    TARROW_FIELD(m_WeaponIcon);
    TARROW_FIELD(m_Pickup);
    TARROW_FIELD(m_WeaponIcons);
    TARROW_FIELD(m_ArmsIcon);
    TARROW_FIELD(m_KeyButton);
    TARROW_FIELD(m_UseKey);
    TARROW_FIELD(m_CrosshairAperture);
    TARROW_FIELD(m_Up);
    TARROW_FIELD(m_Down);
    TARROW_FIELD(m_Right);
    TARROW_FIELD(m_Left);
    TARROW_FIELD(m_ShotgunUp);
    TARROW_FIELD(m_ShotgunDown);
    TARROW_FIELD(m_ShotgunRight);
    TARROW_FIELD(m_ShotgunLeft);
    TARROW_FIELD(m_Stamina);
    TARROW_FIELD(m_GrenadeUI);
    TARROW_FIELD(m_GrenadesAmount);
    TARROW_FIELD(m_AdrenalineUI);
    TARROW_FIELD(m_AdrenalineAmount);
    c.op("UpdatePickupMessage", &C::UpdatePickupMessage);
    c.op("HidePickupMessage", &C::HidePickupMessage);
});
