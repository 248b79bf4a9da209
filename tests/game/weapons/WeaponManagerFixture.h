// A headless player for the weapon manager: a kinematic controller with a camera, scripted keys, the bindings
// the manager looks up, and small fake guns, arms and items that record what the manager asks of them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/input/InputSubsystem.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/core/input/InputManager.h"
#include "game/core/managers/AudioManager.h"
#include "game/core/managers/GameplayManager.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/core/weapons/GunPickup.h"
#include "game/core/weapons/WeaponManager.h"
#include "support/WorldFixture.h"

namespace testing_support {

// Everything the manager did to a weapon or item, in order ("Select", "Deselect", "Interact", "Refill", "Use").
struct CallLog {
    // Kept in call order, and nothing here clears it: a test that wants only the later calls takes
    // a count first and compares against it afterwards.
    std::vector<std::string> calls;
    // Adds one for each exact match, so {"Select", "Deselect", "Select"} gives 2 for "Select" and
    // 0 for a name that was not logged.
    int Count(const std::string& name) const {
        int n = 0;
        for (auto& c : calls) n += c == name;
        return n;
    }
};

// A gun with no behaviour of its own: the manager's questions are answered from public fields that
// a test sets directly, and its orders are only logged. Select and Interact start no timer and
// change no flag.
class FakeGun : public engine::Behaviour,
                public Tarrow::Interfaces::IWeapon,
                public Tarrow::Interfaces::IEquipable,
                public Tarrow::Core::Weapons::IGunStatus {
public:
    // One definition per gun, so two fakes never share an identifier. The gun holds it, and Pickup
    // hands out a plain pointer to the same object.
    std::shared_ptr<Tarrow::Core::Weapons::GunData> data = std::make_shared<Tarrow::Core::Weapons::GunData>();
    CallLog log;
    // Lengths are in seconds; tests wait hideLength plus a margin for a swap to finish.
    float weight = 4, hideLength = 0.5f, interactLength = 1.0f, interactDelay = 0.4f;
    int rounds = 10, reserve = 20, capacity = 30, maxReserve = 90;
    bool canSwitch = true, canUseItems = true, secondary = false;
    bool firing = false, reloading = false, melee = false, interacting = false;
    Tarrow::Core::Weapons::GunData::FireMode mode = Tarrow::Core::Weapons::GunData::FireMode::FullAuto;
    engine::Ref<engine::GameObject> droppable;

    // The identifier comes from the definition, not from this component, which lets a pickup
    // carrying the same definition match the gun.
    int Identifier() const override { return data->GetInstanceID(); }
    engine::GameObject* Viewmodel() const override { return const_cast<engine::GameObject*>(&gameObject()); }
    // Not derived from the state flags: a gun with reloading set still allows a switch until
    // canSwitch is cleared as well.
    bool CanSwitch() const override { return canSwitch; }
    bool CanUseItems() const override { return canUseItems; }
    bool CanVault() const override { return true; }
    float HideAnimationLength() const override { return hideLength; }
    float InteractAnimationLength() const override { return interactLength; }
    float InteractDelay() const override { return interactDelay; }
    void Interact() override { log.calls.push_back("Interact"); }
    void Select() override { log.calls.push_back("Select"); }
    void Deselect() override { log.calls.push_back("Deselect"); }

    std::string GunName() const override { return data->GunName(); }
    float Weight() const override { return weight; }
    float Accuracy() const override { return 0.75f; }
    int LoadedRounds() const override { return rounds; }
    int ReserveRounds() const override { return reserve; }
    bool HasSecondaryMode() const override { return secondary; }
    Tarrow::Core::Weapons::GunData::FireMode FireModeInForce() const override { return mode; }
    engine::GameObject* DroppableTemplate() const override { return droppable.get(); }
    Tarrow::Core::Weapons::GunData* Definition() const override { return data.get(); }
    // Fills both counts to their limits whatever they were: with the defaults, 10 loaded and 20 in
    // reserve become 30 and 90.
    void Refill() override {
        log.calls.push_back("Refill");
        rounds = capacity;
        reserve = maxReserve;
    }
    // Derived from the four flags, so setting any one of them is enough to make the gun busy.
    bool Idle() const override { return !firing && !reloading && !melee && !interacting; }
    bool Firing() const override { return firing; }
    bool Reloading() const override { return reloading; }
    bool MeleeAttacking() const override { return melee; }
    bool Interacting() const override { return interacting; }
};

class FakeArms : public engine::Behaviour,
                 public Tarrow::Interfaces::IWeapon,
                 public Tarrow::Interfaces::IEquipable,
                 public Tarrow::Core::Weapons::IDefaultWeaponStatus {
public:
    CallLog log;
    bool canSwitch = true, attacking = false;
    // The arms have no gun definition, so the component's own instance id serves as identifier.
    int Identifier() const override { return GetInstanceID(); }
    engine::GameObject* Viewmodel() const override { return const_cast<engine::GameObject*>(&gameObject()); }
    bool CanSwitch() const override { return canSwitch; }
    bool CanUseItems() const override { return true; }
    bool CanVault() const override { return true; }
    float HideAnimationLength() const override { return 0.3f; }
    float InteractAnimationLength() const override { return 0.8f; }
    float InteractDelay() const override { return 0.2f; }
    void Interact() override { log.calls.push_back("Interact"); }
    void Select() override { log.calls.push_back("Select"); }
    void Deselect() override { log.calls.push_back("Deselect"); }
    bool Idle() const override { return !attacking; }
    bool MeleeAttacking() const override { return attacking; }
    bool Interacting() const override { return false; }
};

// A stock of uses held as a plain count. It is not a weapon, so it has no Select or Deselect to
// log.
class FakeItem : public engine::Behaviour,
                 public Tarrow::Interfaces::IUsable,
                 public Tarrow::Core::Weapons::IItemStock {
public:
    CallLog log;
    int amount = 3, maxAmount = 3;
    bool infinite = false;
    float useLength = 1.2f;
    // The call is logged even when nothing is left, while the amount stops at zero: four uses of a
    // stock of 3 leave 0 and log "Use" four times.
    void Use() override {
        log.calls.push_back("Use");
        if (!infinite && amount > 0) --amount;
    }
    void Refill() override {
        log.calls.push_back("Refill");
        amount = maxAmount;
    }
    int Amount() const override { return infinite ? 99 : amount; }
    // Looks at the real amount, not at the 99 an infinite item reports; as an infinite item's uses
    // take nothing, a full one stays unrefillable.
    bool CanRefill() const override { return amount < maxAmount; }
    float UseLength() const override { return useLength; }
};

class Operable : public engine::Behaviour, public Tarrow::Interfaces::IActionable {
public:
    bool requiresAnimation = true;
    int operated = 0;
    bool RequiresAnimation() const override { return requiresAnimation; }
    // Counts the calls, so a test can tell one operation from a repeated one.
    void Interact() override { ++operated; }
    std::string Message() const override { return "OPEN THE DOOR"; }
};

// The constructor builds the player and wires the manager but runs no frame. A test adds its guns,
// arms, slots and extra bindings first, and its first Step then starts the manager with all of
// them in place.
class WeaponManagerTest : public WorldTest {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    // Shared with the input subsystem, so what a test scripts here is what the world reads.
    std::shared_ptr<engine::ScriptedInput> keys = std::make_shared<engine::ScriptedInput>();
    std::shared_ptr<Tarrow::Core::Input::InputBindings> bindings;
    engine::GameObject* player = nullptr;
    engine::GameObject* cameraObject = nullptr;
    Tarrow::Core::Player::FirstPersonCharacterController* controller = nullptr;
    Tarrow::Core::Weapons::WeaponManager* manager = nullptr;

    WeaponManagerTest() {
        world.GetSubsystem<engine::InputSubsystem>().AddSource(keys);
        bindings = std::make_shared<Tarrow::Core::Input::InputBindings>();
        bindings->name = "TestBindings";
        bindings->AddButton("Grenade", "g");
        bindings->AddButton("Adrenaline", "x");
        bindings->AddButton("Use", "f");
        // The first entry spells out std::pair to give the list its element type; the bare braces
        // after it convert to that.
        for (auto [button, key] : {std::pair{"Fire", "mouse 0"}, {"Aim", "mouse 1"}, {"Reload", "r"}, {"Melee", "v"},
                                    {"Fire Mode", "b"}})
            bindings->AddButton(button, key);
        bindings->AddButton("Jump", "space");
        bindings->AddButton("Crouch", "left ctrl");
        bindings->AddButton("Run", "left shift");
        bindings->AddAxis("Horizontal", "", "", 0.1f, 10.0f, 0.01f);
        bindings->AddAxis("Vertical", "", "", 0.1f, 10.0f, 0.01f);
        engine::Tags::Define("Ammo");
        engine::Tags::Define("Adrenaline Pack");
        // The world is given the same object the fixture keeps, so buttons a test adds to the
        // bindings later are seen through both.
        world.AddAsset(bindings);

        Make("Managers")->AddComponent<Tarrow::Core::Managers::AudioManager>();
        player = Make("Player");
        player->SetTag("Player");
        auto* body = player->AddComponent<engine::Rigidbody>();
        // Kinematic and without gravity, the player is not moved by forces and stays at the
        // origin, which Box relies on for its distances.
        body->isKinematic = true;
        body->useGravity = false;
        player->AddComponent<engine::CapsuleCollider>();
        cameraObject = Make("Camera");
        cameraObject->transform().SetParent(&player->transform(), false);
        cameraObject->transform().SetLocalPosition(engine::Vector3(0, 1.6f, 0));
        cameraObject->AddComponent<engine::Camera>();
        controller = player->AddComponent<Tarrow::Core::Player::FirstPersonCharacterController>();
        controller->m_MainCamera = &cameraObject->transform();
        controller->m_MaxWeight = 50;
        manager = player->AddComponent<Tarrow::Core::Weapons::WeaponManager>();
        manager->m_FPController = controller;
        manager->m_CameraTransformReference = &cameraObject->transform();
    }

    // Makes the gun known to the manager but puts it in no slot; Slots does that. A gun left out
    // of the slots can still be offered through Pickup.
    FakeGun* MakeGun(const std::string& name, float weight = 4) {
        engine::GameObject* object = Make(name);
        object->transform().SetParent(&cameraObject->transform(), false);
        auto* gun = object->AddComponent<FakeGun>();
        gun->data->m_GunName = name;
        // The weight is set on the definition and on the fake, as it can be read from either and
        // the two must agree.
        gun->data->m_Weight = weight;
        gun->weight = weight;
        manager->m_WeaponList.push_back(gun);
        return gun;
    }
    FakeArms* MakeArms() {
        engine::GameObject* object = Make("Arms");
        object->transform().SetParent(&cameraObject->transform(), false);
        auto* arms = object->AddComponent<FakeArms>();
        manager->m_DefaultWeapon = arms;
        return arms;
    }
    // The item is only placed under the camera; the test has to hand it to the manager itself.
    FakeItem* MakeItem(const std::string& name) {
        engine::GameObject* object = Make(name);
        object->transform().SetParent(&cameraObject->transform(), false);
        return object->AddComponent<FakeItem>();
    }
    // Replaces the whole list, so its length sets the number of slots and nullptr marks an empty
    // one: {nullptr, a, nullptr, b} is four slots with a in the second. The weapon in hand is not
    // touched here.
    void Slots(std::vector<engine::Behaviour*> guns) {
        manager->m_EquippedWeaponsList.clear();
        for (engine::Behaviour* gun : guns) manager->m_EquippedWeaponsList.emplace_back(gun);
    }
    // A box with a solid collider `distance` in front of the camera (the player faces +z).
    engine::GameObject* Box(const std::string& name, float distance, const std::string& tag = "Untagged") {
        engine::GameObject* object = Make(name);
        // The distance is to the centre, at camera height. With a depth of 0.5, a box at 1.5 has
        // its near face at 1.25.
        object->transform().SetPosition(engine::Vector3(0, 1.6f, distance));
        object->AddComponent<engine::BoxCollider>()->size = engine::Vector3(0.5f, 0.5f, 0.5f);
        if (tag != "Untagged") object->SetTag(tag);
        return object;
    }
    engine::GameObject* Pickup(FakeGun* gun, float distance) {
        engine::GameObject* object = Box(gun->GunName() + " pickup", distance);
        object->AddComponent<Tarrow::Core::Weapons::GunPickup>()->m_GunData = gun->data.get();
        return object;
    }
    // The tap is scripted before the step so that this one frame reads it. A switch takes longer,
    // so follow with Wait before checking what is drawn.
    void Press(engine::KeyCode key) {
        keys->Tap(key);
        Step(kFrame);
    }
    // The cast drops the part frame and the extra one makes up for it: 0.11 s is 6.6 frames, so 7
    // are run. Even zero seconds runs one.
    void Wait(float seconds) { Frames(static_cast<int>(seconds / kFrame) + 1, kFrame); }
    // Null when nothing is in hand and also when the arms are, since the cast fails for anything
    // but a FakeGun.
    FakeGun* Drawn() const { return dynamic_cast<FakeGun*>(manager->m_CurrentWeapon.get()); }
};

}  // namespace testing_support
