// The player's weapon inventory: the guns of the rig, the slots of the guns carried, the unarmed default weapon,
// the grenade and the adrenaline. Draws one weapon at a time, switches by number keys, the scroll wheel or a
// pad's next/previous buttons, finds what the player looks at (gun pickups, ammunition boxes, adrenaline packs,
// operable objects) and acts on it, throws grenades, injects adrenaline, puts the weapon away on ladders and
// tells the controller the weight.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "game/core/weapons/CarriedWeapons.h"
#include "game/core/weapons/WeaponState.h"
#include "game/core/weapons/WeaponSwitchMode.h"
#include "game/interfaces/Interfaces.h"
#include "game/core/SceneNames.h"

namespace engine {
class AudioClip;
class Camera;
}  // namespace engine
namespace Tarrow::Core::Input {
class Button;
}
namespace Tarrow::Core::Player {
class FirstPersonCharacterController;
}

namespace Tarrow::Core::Weapons {

class GunPickup;

// The kind of the drawn weapon, for the display.
enum class WeaponType { None, Gun, DefaultWeapon };

class WeaponManager : public engine::Behaviour {
public:
    static constexpr float k_SearchInterval = 0.1f;
    static constexpr int k_MaxSearchHits = 10;
    static constexpr float k_RefillPause = 1.0f;  // seconds the weapon stays put away while ammunition refills
    // Buttons that step to the next or previous slot like the wheel (a gamepad's); optional in the bindings.
    static constexpr const char* k_NextWeaponButton = "Next Weapon";
    static constexpr const char* k_PreviousWeaponButton = "Previous Weapon";

    // ---- Configuration --------------------------------------------------------------------------------------
    engine::Ref<Player::FirstPersonCharacterController> m_FPController;
    engine::Ref<engine::Transform> m_CameraTransformReference;
    float m_InteractionRadius = 2.0f;
    WeaponSwitchMode m_WeaponSwitchMode = WeaponSwitchMode::Both;
    std::string m_AmmoTag = Tags::k_Ammo;
    std::string m_AdrenalinePackTag = Tags::k_AdrenalinePack;
    engine::Ref<engine::AudioClip> m_ItemPickupSound;
    float m_ItemPickupVolume = 0.3f;
    bool m_FastChangeWeapons = false;
    // Guns: components implementing IWeapon, IEquipable and IGunStatus; an empty slot holds nothing.
    std::vector<engine::Ref<engine::Behaviour>> m_EquippedWeaponsList;
    std::vector<engine::Ref<engine::Behaviour>> m_WeaponList;
    engine::Ref<engine::Behaviour> m_DefaultWeapon;  // IWeapon + IEquipable (+ IDefaultWeaponStatus)
    engine::Ref<engine::Behaviour> m_FragGrenade;    // IUsable + IItemStock
    engine::Ref<engine::Behaviour> m_Adrenaline;     // IUsable + IItemStock

    // ---- Run-time state -------------------------------------------------------------------------------------
    bool m_ItemCoolDown = false;
    bool m_Climbing = false;
    bool m_OnLadder = false;
    engine::Ref<engine::Camera> m_Camera;
    engine::Ref<engine::Behaviour> m_CurrentWeapon;
    std::shared_ptr<Input::Button> m_GrenadeButton, m_AdrenalineButton, m_UseButton;
    std::shared_ptr<Input::Button> m_NextWeaponButton, m_PreviousWeaponButton;  // none when not bound

    // ---- Engine steps ---------------------------------------------------------------------------------------
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // ---- Read-only state for the display --------------------------------------------------------------------
    WeaponState State() const;
    WeaponType Type() const;
    float Accuracy() const;
    int CurrentAmmo() const;
    int Magazines() const;
    int GunID() const;
    std::string GunName() const;
    std::string FireMode() const;
    bool CanSwitch() const;
    bool IsShotgun() const;
    bool HasFreeSlot() const;
    engine::GameObject* Target() const { return m_Target.get(); }
    const std::string& AmmoTag() const { return m_AmmoTag; }
    const std::string& AdrenalinePackTag() const { return m_AdrenalinePackTag; }
    Interfaces::IWeapon* CurrentWeapon() const;

    // ---- Operations -----------------------------------------------------------------------------------------
    engine::Behaviour* GetWeaponByID(int id) const;
    int GetWeaponIndexOnList(int id) const;
    int GetEquippedWeaponIndexOnList(int id) const;
    bool IsEquipped(const Interfaces::IWeapon* weapon) const;
    void EquipWeapon(int index);
    void UnequipWeapon(int index);
    void Select(engine::Behaviour* weapon);
    void CalculateWeight();
    void puckupAmmo();
    void SearchForWeaponsUi();
    void AddWeaponSlot() { m_EquippedWeaponsList.emplace_back(); }
    void RemoveWeaponSlot(int index);
    void AddWeapon() { m_WeaponList.emplace_back(); }
    void RemoveWeapon(int index);

    void Search();
    void ClimbingLadder(bool climbing);

    engine::Routine Switch(engine::Ref<engine::Behaviour> current, engine::Ref<engine::Behaviour> target);
    engine::Routine Change(engine::Ref<engine::Behaviour> current, engine::Ref<engine::Behaviour> target);
    engine::Routine DropAndChange(engine::Ref<engine::Behaviour> current, engine::Ref<engine::Behaviour> target,
                                  engine::Ref<GunPickup> drop);
    engine::Routine RefillAmmo();
    engine::Routine RefillItem(engine::Ref<engine::Behaviour> item);
    engine::Routine Interact(engine::Ref<engine::GameObject> target);
    engine::Routine ThrowGrenade();
    engine::Routine AdrenalineShot();

private:
    void SearchForWeapons(bool needsUseButton);
    void SearchForAmmo();
    void SearchForAdrenaline();
    void SearchInteractiveObjects();
    // The gun the frame's number keys, wheel or step buttons ask for (the last, of several), or none.
    engine::Behaviour* SelectByKeyboardIndex() const;
    engine::Behaviour* SelectByPreviousAndNextButtons() const;
    engine::Behaviour* StepByButtons(int drawnSlot, int slots) const;
    void OnEnterLadder();
    void OnExitLadder();
    engine::Routine UseItem(engine::Ref<engine::Behaviour> item);
    void PlayPickupSound();
    bool UseButtonDown() const;
    IGunStatus* CurrentGun() const;
    engine::Behaviour* SlotGun(int index) const;
    // Whether the rig holds anything it could draw (the test range's loadout may have taken everything).
    bool CanDrawAny() const;

    engine::Ref<engine::GameObject> m_Target;
    // The ammunition box the current look has refilled from: looking at it again refills only after looking away.
    engine::Ref<engine::GameObject> m_RefilledFrom;
    engine::Ref<Player::FirstPersonCharacterController> m_Subscribed;
    int m_LadderToken = 0;
};

// Shows or hides a weapon's or item's scene object.
void ShowObjectOf(engine::Behaviour* component, bool shown);

}  // namespace Tarrow::Core::Weapons
