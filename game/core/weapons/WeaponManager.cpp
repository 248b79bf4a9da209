/*
 * Decides what the player holds and acts on what the player looks at. A repeating Search casts
 * from the camera and leaves the nearest interesting object in m_Target; Update tests that target
 * for guns, ammo, adrenaline and actionable objects, then reads the switch and item buttons.
 * Weapon changes run as coroutines that deselect the old weapon, wait out its hide animation, hide
 * its object and select the new one. Item use, refills, animated interactions and ladders share
 * the flag m_ItemCoolDown, which keeps new item actions from starting until it is cleared.
 */
#include "game/core/weapons/WeaponManager.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/core/Reflection.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/core/input/InputManager.h"
#include "game/core/managers/AudioManager.h"
#include "game/core/managers/GameplayManager.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/core/weapons/Arms.h"
#include "game/core/weapons/GunPickup.h"

namespace Tarrow::Core::Weapons {

using Input::InputManager;
using Interfaces::IActionable;
using Interfaces::IEquipable;
using Interfaces::IUsable;
using Interfaces::IWeapon;

namespace {

// A binding the manager can do without (the wheel does the same): none, and nothing logged, when the bindings in
// use do not name it.
std::shared_ptr<Input::Button> OptionalButton(std::string_view name) {
    auto buttons = InputManager::GetButtonData();
    if (!buttons) return nullptr;
    for (const auto& button : *buttons)
        if (button && button->m_Name == name) return button;
    return nullptr;
}

// Weapons are stored as plain behaviours, so each ability is found by a cast. A null pointer and a
// component without the interface both give null, and callers take either as "cannot do this".
IWeapon* AsWeapon(engine::Behaviour* b) { return dynamic_cast<IWeapon*>(b); }
IEquipable* AsEquipable(engine::Behaviour* b) { return dynamic_cast<IEquipable*>(b); }
IGunStatus* AsGun(engine::Behaviour* b) { return dynamic_cast<IGunStatus*>(b); }
IItemStock* AsStock(engine::Behaviour* b) { return dynamic_cast<IItemStock*>(b); }

int IdentifierOf(engine::Behaviour* b) {
    IWeapon* weapon = AsWeapon(b);
    return weapon ? weapon->Identifier() : -1;
}

void DeselectWeapon(engine::Behaviour* b) {
    if (IEquipable* equipable = AsEquipable(b)) equipable->Deselect();
}

// With no weapon the length is 0, so a coroutine that starts from empty hands has no hide time to
// wait out.
float HideLength(engine::Behaviour* b) {
    IWeapon* weapon = AsWeapon(b);
    return weapon ? weapon->HideAnimationLength() : 0.0f;
}

const char* FireModeName(GunData::FireMode mode) {
    switch (mode) {
        case GunData::FireMode::FullAuto: return "FullAuto";
        case GunData::FireMode::Single: return "Single";
        case GunData::FireMode::Burst: return "Burst";
        case GunData::FireMode::ShotgunSingle: return "ShotgunSingle";
        case GunData::FireMode::ShotgunAuto: return "ShotgunAuto";
        default: return "";
    }
}

}  // namespace

// A weapon may be drawn by an object other than the one its component sits on. The viewmodel is
// preferred; the component's own object is used when there is no viewmodel or the component is not
// a weapon.
void ShowObjectOf(engine::Behaviour* component, bool shown) {
    if (!component) return;
    engine::GameObject* object = nullptr;
    if (IWeapon* weapon = AsWeapon(component)) object = weapon->Viewmodel();
    if (!object) object = &component->gameObject();
    object->SetActive(shown);
}

// ---- Engine steps ----------------------------------------------------------------------------------------

void WeaponManager::Start() {
    if (m_CameraTransformReference) m_Camera = m_CameraTransformReference->GetComponent<engine::Camera>();

    // Hidden before the first weapon is chosen, since the choice below shows its own object again.
    ShowObjectOf(m_DefaultWeapon.get(), false);
    for (auto& gun : m_WeaponList) ShowObjectOf(gun.get(), false);
    ShowObjectOf(m_FragGrenade.get(), false);
    ShowObjectOf(m_Adrenaline.get(), false);

    engine::Behaviour* first = nullptr;
    // The first slot that holds a weapon wins and the default weapon is only the fallback: with
    // slots empty, A, B the level opens with A.
    for (auto& slot : m_EquippedWeaponsList)
        if (slot && AsWeapon(slot.get())) {
            first = slot.get();
            break;
        }
    if (!first && m_DefaultWeapon && AsWeapon(m_DefaultWeapon.get())) first = m_DefaultWeapon.get();
    // A level opens on the view it settles to: the settings' field of view, which every weapon takes the camera
    // back to, and bare arms already up rather than coming up over the first frames.
    if (m_Camera && CanDrawAny())
        if (auto* gameplay = Managers::GameplayManager::Instance()) m_Camera->fieldOfView = gameplay->FieldOfView();
    // Does by hand what Select does, setting the current weapon and showing its object, but ends
    // in SelectInHand instead of the ordinary Select.
    if (auto* arms = dynamic_cast<Arms*>(first)) {
        m_CurrentWeapon = arms;
        ShowObjectOf(arms, true);
        arms->SelectInHand();
    } else if (first) {
        Select(first);
    }

    CalculateWeight();
    m_GrenadeButton = InputManager::FindButton("Grenade");
    m_AdrenalineButton = InputManager::FindButton("Adrenaline");
    m_UseButton = InputManager::FindButton("Use");
    m_NextWeaponButton = OptionalButton(k_NextWeaponButton);
    m_PreviousWeaponButton = OptionalButton(k_PreviousWeaponButton);
    // Update works with the target of the latest pass, so m_Target can be as old as one search
    // interval.
    InvokeRepeating(&WeaponManager::Search, 0.0f, k_SearchInterval);

    if (Managers::AudioManager* audio = Managers::AudioManager::Instance())
        audio->RegisterSource(Emitters::k_CharacterBody, &transform().root(), Managers::AudioCategory::SFx, 1, 3, 0);

    if (m_FPController) {
        // Kept apart from m_FPController, so that OnDestroy gives the token back to the controller
        // that issued it even if the field has been changed since.
        m_Subscribed = m_FPController;
        m_LadderToken = m_FPController->LadderEvent.Subscribe([this](bool climbing) { ClimbingLadder(climbing); });
    } else {
        engine::Log::Warning("WeaponManager '{}': no character controller assigned; weight and ladders are not "
                             "followed and the search uses no radius",
                             gameObject().name);
    }
}

void WeaponManager::OnDestroy() {
    if (m_Subscribed) m_Subscribed->LadderEvent.Unsubscribe(m_LadderToken);
    m_Subscribed = nullptr;
}

void WeaponManager::Update() {
    // These four also run while the controller is not controllable; the return below them holds
    // back only the view, switching and the item buttons. Order matters: a gun taken by the first
    // call clears m_Target, and the other three then do nothing this frame.
    SearchForWeapons(true);
    SearchForAmmo();
    SearchForAdrenaline();
    SearchInteractiveObjects();

    if (!m_FPController || !m_FPController->Controllable()) return;

    IWeapon* current = CurrentWeapon();
    if (!current) {
        // A rig with nothing it could ever draw leaves the view to whoever holds a gun without it (the test
        // range's loadout).
        if (m_Camera && CanDrawAny()) {
            // Without a gameplay manager the target is the present value, so the view stays where
            // it is.
            float target = Managers::GameplayManager::Instance() ? Managers::GameplayManager::Instance()->FieldOfView()
                                                                  : m_Camera->fieldOfView;
            // Closes a share of the gap each frame. At a frame time of 0.02 s, t is 0.2, so a view
            // of 60 heading for 80 moves to 64. The clamp keeps a frame longer than 0.1 s from
            // overshooting the target.
            float t = std::clamp(engine::Time::deltaTime() * 10.0f, 0.0f, 1.0f);
            m_Camera->fieldOfView += (target - m_Camera->fieldOfView) * t;
        }
    } else if (current->CanSwitch()) {
        // The ladder event only sets m_Climbing. The weapon is put away here, on a frame when it
        // allows a switch, so a climb that begins while it is busy waits for it.
        if (m_Climbing && !m_OnLadder) {
            OnEnterLadder();
        } else if (!m_OnLadder) {
            // A weapon put away for the ladder is not switched for another one until the climb ends.
            // Of several selections in one frame (two number keys, a key and a wheel notch) the last wins, and
            // only it is drawn: one switch, so that no gun is left shown beside it.
            engine::Behaviour* target = nullptr;
            // Both tests exclude the other mode, so a mode that is neither of the two reads number
            // keys and steps alike.
            if (m_WeaponSwitchMode != WeaponSwitchMode::PreviousAndNext) target = SelectByKeyboardIndex();
            if (m_WeaponSwitchMode != WeaponSwitchMode::KeyboardIndex)
                if (engine::Behaviour* stepped = SelectByPreviousAndNextButtons()) target = stepped;
            if (target) StartCoroutine(Switch(m_CurrentWeapon, target));
        }
    }

    if (!m_ItemCoolDown) {
        current = CurrentWeapon();
        IItemStock* grenades = AsStock(m_FragGrenade.get());
        if (m_GrenadeButton && InputManager::GetButtonDown(m_GrenadeButton) && current && current->CanUseItems() &&
            grenades && grenades->Amount() > 0)
            StartCoroutine(ThrowGrenade());
    }
    // The flag and the current weapon are read afresh for the second item, so a throw that has
    // already taken the flag shuts out a shot in the same frame.
    if (!m_ItemCoolDown) {
        current = CurrentWeapon();
        IItemStock* shots = AsStock(m_Adrenaline.get());
        if (m_AdrenalineButton && InputManager::GetButtonDown(m_AdrenalineButton) && current && current->CanUseItems() &&
            shots && shots->Amount() > 0)
            StartCoroutine(AdrenalineShot());
    }
}

// ---- The target search -----------------------------------------------------------------------------------

void WeaponManager::Search() {
    // Cleared first, so that a pass without a camera or without a fitting hit leaves no target
    // over from the pass before.
    m_Target = nullptr;
    if (!m_CameraTransformReference) return;
    engine::Vector3 origin = m_CameraTransformReference->position();
    engine::Vector3 forward = m_CameraTransformReference->forward();
    float radius = m_FPController ? m_FPController->Radius() : 0.0f;
    std::vector<engine::RaycastHit> hits(k_MaxSearchHits);
    int count = engine::Physics::SphereCastNonAlloc(origin, radius, forward, hits, m_InteractionRadius,
                                                    engine::Physics::AllLayers,
                                                    engine::QueryTriggerInteraction::Collide);
    engine::Transform* playerRoot = &transform().root();
    float best = m_InteractionRadius;
    for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& hit = hits[i];
        if (!hit.collider) continue;
        engine::GameObject& object = hit.collider->gameObject();
        // Passes over the player's own colliders and anything else under the same root, which the
        // cast would otherwise meet first.
        if (&object.transform().root() == playerRoot) continue;

        engine::RaycastHit blocker;
        bool blocked = engine::Physics::Linecast(origin, hit.point, blocker, engine::Physics::AllLayers,
                                                 engine::QueryTriggerInteraction::Collide);
        // The line ends on the hit point, so it may strike the candidate itself; that still counts
        // as visible, as does a line that strikes nothing. Any other object in between hides the
        // candidate, triggers included, because the line test collides with them too.
        bool visible = !blocked || (blocker.collider && &blocker.collider->gameObject() == &object);
        bool interesting = object.CompareTag(m_AmmoTag) || object.CompareTag(m_AdrenalinePackTag) ||
                           object.GetComponent<IActionable>() || object.GetComponent<GunPickup>();
        // Starting from the interaction radius, best shrinks to the nearest hit so far. With a
        // radius of 2, hits at 1.8, 1.2 and 1.5 end with the one at 1.2. At equal distances the
        // later hit wins.
        if (visible && interesting && hit.distance <= best) {
            best = hit.distance;
            m_Target = &object;
        }
    }
    // Once the player looks at something else, the ammo box last used is forgotten and can refill
    // again on the next look.
    if (m_Target.get() != m_RefilledFrom.get()) m_RefilledFrom = nullptr;
}

// ---- Read-only state -------------------------------------------------------------------------------------

IWeapon* WeaponManager::CurrentWeapon() const { return AsWeapon(m_CurrentWeapon.get()); }

IGunStatus* WeaponManager::CurrentGun() const { return AsGun(m_CurrentWeapon.get()); }

WeaponState WeaponManager::State() const {
    // The order of the tests is the precedence: if a gun reports several states at once, the first
    // one tested is returned. A gun that reports none of them counts as idle.
    if (IGunStatus* gun = CurrentGun()) {
        if (gun->Idle()) return WeaponState::Idle;
        if (gun->Firing()) return WeaponState::Firing;
        if (gun->Reloading()) return WeaponState::Reloading;
        if (gun->MeleeAttacking()) return WeaponState::MeleeAttacking;
        if (gun->Interacting()) return WeaponState::Interacting;
        return WeaponState::Idle;
    }
    if (auto* arms = dynamic_cast<IDefaultWeaponStatus*>(m_CurrentWeapon.get())) {
        if (arms->Idle()) return WeaponState::Idle;
        if (arms->MeleeAttacking()) return WeaponState::MeleeAttacking;
        if (arms->Interacting()) return WeaponState::Interacting;
    }
    return WeaponState::Idle;
}

WeaponType WeaponManager::Type() const {
    if (!CurrentWeapon()) return WeaponType::None;
    // Any weapon that offers no gun status is taken for the default weapon.
    return CurrentGun() ? WeaponType::Gun : WeaponType::DefaultWeapon;
}

// In these three, -1 means that no gun is drawn, which a display can tell apart from a gun with 0
// rounds.
float WeaponManager::Accuracy() const { return CurrentGun() ? CurrentGun()->Accuracy() : -1.0f; }
int WeaponManager::CurrentAmmo() const { return CurrentGun() ? CurrentGun()->LoadedRounds() : -1; }
int WeaponManager::Magazines() const { return CurrentGun() ? CurrentGun()->ReserveRounds() : -1; }
int WeaponManager::GunID() const { return IdentifierOf(m_CurrentWeapon.get()); }
std::string WeaponManager::GunName() const { return CurrentGun() ? CurrentGun()->GunName() : std::string(); }

std::string WeaponManager::FireMode() const {
    IGunStatus* gun = CurrentGun();
    // A gun without a secondary mode gives an empty name, just like no gun at all.
    if (!gun || !gun->HasSecondaryMode()) return {};
    return FireModeName(gun->FireModeInForce());
}

// Empty hands have nothing to put away, so a switch is allowed.
bool WeaponManager::CanSwitch() const { return CurrentWeapon() ? CurrentWeapon()->CanSwitch() : true; }

bool WeaponManager::IsShotgun() const {
    IGunStatus* gun = CurrentGun();
    if (!gun) return false;
    GunData::FireMode mode = gun->FireModeInForce();
    return mode == GunData::FireMode::ShotgunSingle || mode == GunData::FireMode::ShotgunAuto;
}

bool WeaponManager::HasFreeSlot() const {
    return std::any_of(m_EquippedWeaponsList.begin(), m_EquippedWeaponsList.end(),
                       [](const engine::Ref<engine::Behaviour>& slot) { return !slot; });
}

// ---- Lists -----------------------------------------------------------------------------------------------

engine::Behaviour* WeaponManager::GetWeaponByID(int id) const {
    int index = GetWeaponIndexOnList(id);
    return index < 0 ? nullptr : m_WeaponList[static_cast<size_t>(index)].get();
}

int WeaponManager::GetWeaponIndexOnList(int id) const {
    // Empty entries are skipped, and the first match wins if two entries share an identifier.
    for (size_t i = 0; i < m_WeaponList.size(); ++i)
        if (m_WeaponList[i] && IdentifierOf(m_WeaponList[i].get()) == id) return static_cast<int>(i);
    return -1;
}

int WeaponManager::GetEquippedWeaponIndexOnList(int id) const {
    for (size_t i = 0; i < m_EquippedWeaponsList.size(); ++i)
        if (m_EquippedWeaponsList[i] && IdentifierOf(m_EquippedWeaponsList[i].get()) == id) return static_cast<int>(i);
    return -1;
}

bool WeaponManager::IsEquipped(const IWeapon* weapon) const {
    if (!weapon) return false;
    // Compared by identifier, not by pointer, so another gun with the same identifier counts as
    // equipped. The default weapon counts too, although it takes no slot.
    int id = weapon->Identifier();
    if (m_DefaultWeapon && IdentifierOf(m_DefaultWeapon.get()) == id) return true;
    return GetEquippedWeaponIndexOnList(id) >= 0;
}

engine::Behaviour* WeaponManager::SlotGun(int index) const {
    if (index < 0 || index >= static_cast<int>(m_EquippedWeaponsList.size())) return nullptr;
    return m_EquippedWeaponsList[static_cast<size_t>(index)].get();
}

// The index counts in m_WeaponList, whereas UnequipWeapon and RemoveWeaponSlot take a slot index.
// The first empty slot is filled; if none is empty, nothing changes. The weight is not updated
// here, so callers run CalculateWeight afterwards.
void WeaponManager::EquipWeapon(int index) {
    if (index < 0 || index >= static_cast<int>(m_WeaponList.size())) {
        engine::Log::Warning("WeaponManager '{}': no gun at index {} of the weapon list ({} guns); nothing equipped",
                             gameObject().name, index, m_WeaponList.size());
        return;
    }
    for (auto& slot : m_EquippedWeaponsList)
        if (!slot) {
            slot = m_WeaponList[static_cast<size_t>(index)];
            return;
        }
}

// Empties the slot but keeps it, so the other slots keep their indices and the place can be filled
// again.
void WeaponManager::UnequipWeapon(int index) {
    if (index >= 0 && index < static_cast<int>(m_EquippedWeaponsList.size()))
        m_EquippedWeaponsList[static_cast<size_t>(index)] = nullptr;
}

// Shortens the list itself: every later slot moves down by one, and so does the index that reaches
// it.
void WeaponManager::RemoveWeaponSlot(int index) {
    if (index >= 0 && index < static_cast<int>(m_EquippedWeaponsList.size()))
        m_EquippedWeaponsList.erase(m_EquippedWeaponsList.begin() + index);
}

void WeaponManager::RemoveWeapon(int index) {
    if (index >= 0 && index < static_cast<int>(m_WeaponList.size())) m_WeaponList.erase(m_WeaponList.begin() + index);
}

// Neither deselects nor hides the weapon held before; the coroutines do that before they call
// this. Null leaves the hands empty. The object is shown before the weapon's own Select runs.
void WeaponManager::Select(engine::Behaviour* weapon) {
    m_CurrentWeapon = weapon;
    if (!weapon) return;
    ShowObjectOf(weapon, true);
    if (IEquipable* equipable = AsEquipable(weapon)) equipable->Select();
}

// Asks the whole weapon list, not the slots, because a gun that is not carried yet can still be
// picked up and drawn.
bool WeaponManager::CanDrawAny() const {
    return m_DefaultWeapon || std::any_of(m_WeaponList.begin(), m_WeaponList.end(),
                                          [](const engine::Ref<engine::Behaviour>& gun) { return bool(gun); });
}

// Adds up all carried guns, drawn or not; the default weapon and the items add nothing unless they
// sit in a slot as guns. The sum is not kept up by itself, so it has to be run again after the
// slots change.
void WeaponManager::CalculateWeight() {
    float weight = 0.0f;
    for (auto& slot : m_EquippedWeaponsList)
        if (IGunStatus* gun = AsGun(slot.get())) weight += gun->Weight();
    if (m_FPController) m_FPController->SetWeight(weight);
}

// ---- Switching -------------------------------------------------------------------------------------------

engine::Behaviour* WeaponManager::SelectByKeyboardIndex() const {
    engine::Behaviour* target = nullptr;
    int currentId = GunID();
    // The loop goes through all slots without stopping, so of several keys pressed in one frame
    // the highest slot wins. The key of the gun already drawn sets no target.
    for (int i = 0; i < static_cast<int>(m_EquippedWeaponsList.size()); ++i) {
        engine::Behaviour* gun = SlotGun(i);
        if (!gun) continue;
        engine::KeyCode key = InputManager::GetAlphaKeyCode(i);
        // A time scale of 0 means the game is halted, and the keys are then ignored.
        if (key == engine::KeyCode::None || engine::Time::timeScale() == 0.0f || !engine::Input::GetKeyDown(key)) continue;
        if (IdentifierOf(gun) != currentId) target = gun;
    }
    return target;
}

engine::Behaviour* WeaponManager::SelectByPreviousAndNextButtons() const {
    int slots = static_cast<int>(m_EquippedWeaponsList.size());
    if (slots < 2 || engine::Time::timeScale() == 0.0f) return nullptr;
    int i = GetEquippedWeaponIndexOnList(GunID());
    // With no gun drawn, the position is -1, just before the first slot, so a step forward lands
    // on slot 0.
    if (!CurrentGun()) i = -1;
    float scroll = engine::Input::GetAxisRaw("Mouse ScrollWheel");
    if (scroll > 0.0f) {
        // Both directions wrap around. With 3 slots, forward from 2 gives (2 + 1) % 3 = 0, and
        // back from 0 gives slot 2.
        i = (i + 1) % slots;
    } else if (scroll < 0.0f) {
        i = i - 1 < 0 ? slots - 1 : i - 1;
    } else {
        return StepByButtons(i, slots);
    }
    return SlotGun(i);
}

// Unlike a wheel notch, a button passes over empty slots, so that one button alone (a pad has few) reaches every
// gun carried; it draws nothing when the drawn gun is the only one.
engine::Behaviour* WeaponManager::StepByButtons(int drawnSlot, int slots) const {
    int step = 0;
    if (m_NextWeaponButton && InputManager::GetButtonDown(m_NextWeaponButton)) step = 1;
    else if (m_PreviousWeaponButton && InputManager::GetButtonDown(m_PreviousWeaponButton)) step = -1;
    if (step == 0) return nullptr;
    // Running up to and including the slot count brings the walk back to the drawn slot. With A in
    // slot 0 and two empty slots, "next" visits 1, 2 and 0, meets A again and returns null.
    for (int n = 1; n <= slots; ++n) {
        // The remainder takes the sign of its left operand in C++, so the slot count is added
        // before the second one. With 3 slots, going back from slot 0 gives -1 % 3 = -1, then -1 +
        // 3 = 2, and slot 2.
        const int slot = ((drawnSlot + step * n) % slots + slots) % slots;
        engine::Behaviour* gun = SlotGun(slot);
        if (!gun) continue;
        return gun != m_CurrentWeapon.get() ? gun : nullptr;
    }
    return nullptr;
}

// The references are taken by value, so they last as long as the coroutine and can be tested again
// after the wait. Until Select runs, m_CurrentWeapon still names the old weapon.
engine::Routine WeaponManager::Switch(engine::Ref<engine::Behaviour> current, engine::Ref<engine::Behaviour> target) {
    DeselectWeapon(current.get());
    co_await engine::WaitForSeconds(HideLength(current.get()));
    ShowObjectOf(current.get(), false);
    if (target) Select(target.get());
}

// The same steps as Switch, used when a picked-up gun went into a free slot; here
// m_FastChangeWeapons leaves out the hide time.
engine::Routine WeaponManager::Change(engine::Ref<engine::Behaviour> current, engine::Ref<engine::Behaviour> target) {
    DeselectWeapon(current.get());
    if (!m_FastChangeWeapons) co_await engine::WaitForSeconds(HideLength(current.get()));
    ShowObjectOf(current.get(), false);
    if (target) Select(target.get());
}

engine::Routine WeaponManager::DropAndChange(engine::Ref<engine::Behaviour> current,
                                             engine::Ref<engine::Behaviour> target, engine::Ref<GunPickup> drop) {
    DeselectWeapon(current.get());
    if (!m_FastChangeWeapons) co_await engine::WaitForSeconds(HideLength(current.get()));
    // The wait may have outlasted the pickup, so it is tested before its place is used.
    if (drop) {
        IGunStatus* gun = AsGun(current.get());
        if (engine::GameObject* dropped = gun ? gun->DroppableTemplate() : nullptr) {
            engine::GameObject* copy =
                engine::Object::Instantiate(*dropped, drop->transform().position(), drop->transform().rotation());
            // A gun's pickup template cannot name the definition that names it (the files would load each other):
            // the copy stands for the gun that was dropped.
            if (GunPickup* left = copy ? copy->GetComponent<GunPickup>() : nullptr; left && !left->m_GunData)
                left->m_GunData = gun->Definition();
        }
        // Destroyed only now, because its position and rotation place the dropped copy. It goes
        // even when the old gun has no template to leave behind.
        engine::Object::Destroy(&drop->gameObject());
    }
    ShowObjectOf(current.get(), false);
    if (target) Select(target.get());
}

// ---- What the player looks at ----------------------------------------------------------------------------

bool WeaponManager::UseButtonDown() const { return m_UseButton && InputManager::GetButtonDown(m_UseButton); }

void WeaponManager::PlayPickupSound() {
    // Without a clip, an audio manager or the source registered in Start, the pickup goes on in
    // silence.
    if (!m_ItemPickupSound) return;
    if (Managers::AudioManager* audio = Managers::AudioManager::Instance())
        if (audio->ContainsSource(Emitters::k_CharacterBody))
            audio->ForcePlay(Emitters::k_CharacterBody, m_ItemPickupSound.get(), m_ItemPickupVolume);
}

// Passes false, so the gun looked at is taken without a press of the use button.
void WeaponManager::SearchForWeaponsUi() { SearchForWeapons(false); }

void WeaponManager::SearchForWeapons(bool needsUseButton) {
    if (!m_Target) return;
    GunPickup* pickup = m_Target->GetComponent<GunPickup>();
    if (!pickup) return;
    // The pickup only names a gun by its identifier. What gets drawn is the matching entry of
    // m_WeaponList, and a pickup that matches none is left lying.
    engine::Behaviour* newGun = GetWeaponByID(pickup->ID());
    if (!newGun) return;
    IWeapon* current = CurrentWeapon();

    if (current) {
        // A gun already carried is not taken again, which keeps one identifier from filling two
        // slots by way of pickups.
        if (!current->CanSwitch() || IsEquipped(AsWeapon(newGun))) return;
        if (needsUseButton && !UseButtonDown()) return;
        int newIndex = GetWeaponIndexOnList(pickup->ID());
        if (HasFreeSlot()) {
            EquipWeapon(newIndex);
            engine::Object::Destroy(&pickup->gameObject());
            // Cleared at once, so that the searches that follow in this frame do not act on the
            // destroyed pickup.
            m_Target = nullptr;
            StartCoroutine(Change(m_CurrentWeapon, newGun));
            PlayPickupSound();
        } else {
            int slot = GetEquippedWeaponIndexOnList(GunID());
            if (slot < 0 || !CurrentGun()) {
                // The default weapon is drawn and every slot is full: there is no slot to give up.
                return;
            }
            // Emptying the drawn gun's slot first makes it the one free place EquipWeapon can
            // find, so the new gun inherits that index: with three full slots and slot 1 drawn, it
            // ends up in slot 1.
            UnequipWeapon(slot);
            EquipWeapon(newIndex);
            m_Target = nullptr;
            StartCoroutine(DropAndChange(m_CurrentWeapon, newGun, pickup));
            if (m_FastChangeWeapons) PlayPickupSound();
        }
        // The weight follows the slots, not the drawn weapon, so it need not wait for the
        // coroutine to finish.
        CalculateWeight();
        return;
    }

    // With empty hands there is nothing to hide, so the gun is selected directly and no coroutine
    // is needed. A free slot is still required.
    if (needsUseButton && !UseButtonDown()) return;
    if (!HasFreeSlot()) return;
    EquipWeapon(GetWeaponIndexOnList(pickup->ID()));
    engine::Object::Destroy(&pickup->gameObject());
    m_Target = nullptr;
    Select(newGun);
    CalculateWeight();
}

void WeaponManager::SearchForAmmo() {
    if (m_ItemCoolDown || m_EquippedWeaponsList.empty() || !m_Target) return;
    IWeapon* current = CurrentWeapon();
    if (!current || !current->CanUseItems() || !m_Target->CompareTag(m_AmmoTag)) return;
    // Ammo is taken without the use button, so without this test the same box would start a new
    // refill each time the cooldown ended while the player kept looking at it.
    if (m_Target.get() == m_RefilledFrom.get()) return;
    m_RefilledFrom = m_Target;
    StartCoroutine(RefillAmmo());
}

// Skips the target, cooldown and weapon tests of SearchForAmmo, so the moment is up to the caller.
void WeaponManager::puckupAmmo() { StartCoroutine(RefillAmmo()); }

engine::Routine WeaponManager::RefillAmmo() {
    m_ItemCoolDown = true;
    // Remembers the weapon that is put away, so that the same one comes back after the waits.
    engine::Ref<engine::Behaviour> weapon = m_CurrentWeapon;
    DeselectWeapon(weapon.get());
    co_await engine::WaitForSeconds(HideLength(weapon.get()));
    ShowObjectOf(weapon.get(), false);
    // All carried guns are refilled, not just the drawn one, and the grenades with them.
    // Adrenaline has its own pack and goes through RefillItem.
    for (auto& slot : m_EquippedWeaponsList)
        if (IGunStatus* gun = AsGun(slot.get())) gun->Refill();
    if (auto* grenade = dynamic_cast<IUsable*>(m_FragGrenade.get())) grenade->Refill();
    co_await engine::WaitForSeconds(k_RefillPause);
    if (weapon) {
        ShowObjectOf(weapon.get(), true);
        if (IEquipable* equipable = AsEquipable(weapon.get())) equipable->Select();
    }
    m_ItemCoolDown = false;
}

void WeaponManager::SearchForAdrenaline() {
    if (m_ItemCoolDown || m_EquippedWeaponsList.empty() || !m_Target) return;
    IWeapon* current = CurrentWeapon();
    IItemStock* shots = AsStock(m_Adrenaline.get());
    if (!current || !current->CanUseItems() || !m_Target->CompareTag(m_AdrenalinePackTag)) return;
    // Unlike ammo, a pack is taken on a press of the use button and only while the stock has room,
    // so a full stock starts no animation.
    if (!shots || !shots->CanRefill() || !UseButtonDown()) return;
    StartCoroutine(RefillItem(m_Adrenaline));
}

engine::Routine WeaponManager::RefillItem(engine::Ref<engine::Behaviour> item) {
    m_ItemCoolDown = true;
    engine::Ref<engine::Behaviour> weaponRef = m_CurrentWeapon;
    IWeapon* weapon = AsWeapon(weaponRef.get());
    // Both times are read before the first wait, so the plain weapon pointer is not used after it,
    // when the weapon might be gone.
    float delay = weapon ? weapon->InteractDelay() : 0.0f;
    float length = weapon ? weapon->InteractAnimationLength() : 0.0f;
    if (weapon) weapon->Interact();
    co_await engine::WaitForSeconds(delay);
    if (auto* usable = dynamic_cast<IUsable*>(item.get())) usable->Refill();
    PlayPickupSound();
    // Waits out the rest of the animation: with a delay of 0.4 s and a length of 1.0 s, the refill
    // comes at 0.4 s and the flag is cleared 0.6 s later. The max keeps a delay longer than the
    // animation from giving a negative wait.
    co_await engine::WaitForSeconds(std::max(length - delay, 0.0f));
    m_ItemCoolDown = false;
}

void WeaponManager::SearchInteractiveObjects() {
    if (m_ItemCoolDown || !m_Target || !m_Target->GetComponent<IActionable>() || !UseButtonDown()) return;
    StartCoroutine(Interact(m_Target));
}

engine::Routine WeaponManager::Interact(engine::Ref<engine::GameObject> target) {
    IActionable* actionable = target ? target->GetComponent<IActionable>() : nullptr;
    if (!actionable) co_return;
    IWeapon* weapon = CurrentWeapon();
    // Without a weapon there is no hand to animate, so the target acts at once and the cooldown is
    // not touched.
    if (!weapon) {
        actionable->Interact();
        co_return;
    }
    // This return, like the ones above, comes before m_ItemCoolDown is set. Leaving after that
    // point would keep all item actions blocked.
    if (!weapon->CanUseItems()) co_return;
    m_ItemCoolDown = true;
    float delay = weapon->InteractDelay();
    float length = weapon->InteractAnimationLength();
    // A target that needs no animation acts at once, yet the cooldown still lasts for the length
    // less the delay.
    if (actionable->RequiresAnimation()) {
        weapon->Interact();
        co_await engine::WaitForSeconds(delay);
    }
    // The target may have gone while the hand reached for it.
    if (target)
        if (IActionable* still = target->GetComponent<IActionable>()) still->Interact();
    co_await engine::WaitForSeconds(std::max(length - delay, 0.0f));
    m_ItemCoolDown = false;
}

// ---- Items -----------------------------------------------------------------------------------------------

engine::Routine WeaponManager::UseItem(engine::Ref<engine::Behaviour> item) {
    // Grenade and adrenaline share this path: the weapon goes away, the item is shown, used and
    // hidden, and the weapon returns. The flag stays set throughout, so no second item can start
    // in between.
    m_ItemCoolDown = true;
    engine::Ref<engine::Behaviour> weapon = m_CurrentWeapon;
    DeselectWeapon(weapon.get());
    co_await engine::WaitForSeconds(HideLength(weapon.get()));
    ShowObjectOf(weapon.get(), false);
    ShowObjectOf(item.get(), true);
    IItemStock* stock = AsStock(item.get());
    // An item that reports no stock gets a use length of 0 and is hidden again without a timed
    // wait.
    float length = stock ? stock->UseLength() : 0.0f;
    if (auto* usable = dynamic_cast<IUsable*>(item.get())) usable->Use();
    co_await engine::WaitForSeconds(length);
    ShowObjectOf(item.get(), false);
    // Tested again because the weapon may have been destroyed during the waits; the flag is
    // cleared either way.
    if (weapon) {
        ShowObjectOf(weapon.get(), true);
        if (IEquipable* equipable = AsEquipable(weapon.get())) equipable->Select();
    }
    m_ItemCoolDown = false;
}

engine::Routine WeaponManager::ThrowGrenade() { return UseItem(m_FragGrenade); }

engine::Routine WeaponManager::AdrenalineShot() { return UseItem(m_Adrenaline); }

// ---- Ladders ---------------------------------------------------------------------------------------------

void WeaponManager::ClimbingLadder(bool climbing) {
    if (climbing == m_Climbing) return;
    m_Climbing = climbing;
    // m_OnLadder is set only once the weapon was put away during a climb, so a change that arrives
    // with it set is the end of that climb. If the climb ends before then, there is nothing to
    // bring back.
    if (m_OnLadder) OnExitLadder();
}

void WeaponManager::OnEnterLadder() {
    m_OnLadder = true;
    // Held for the whole climb, so grenades, adrenaline, refills and interactions stay blocked
    // until OnExitLadder.
    m_ItemCoolDown = true;
    // The weapon is deselected but stays in m_CurrentWeapon, which is how OnExitLadder knows what
    // to select again.
    DeselectWeapon(m_CurrentWeapon.get());
}

void WeaponManager::OnExitLadder() {
    if (IEquipable* equipable = AsEquipable(m_CurrentWeapon.get())) equipable->Select();
    m_ItemCoolDown = false;
    m_OnLadder = false;
}

}  // namespace Tarrow::Core::Weapons

TARROW_REFLECT(Tarrow::Core::Weapons::WeaponManager, engine::Behaviour, [](auto& c) {
    using C = Tarrow::Core::Weapons::WeaponManager;
    TARROW_FIELD(m_FPController);
    TARROW_FIELD(m_CameraTransformReference);
    TARROW_FIELD(m_InteractionRadius);
    TARROW_FIELD(m_WeaponSwitchMode);
    TARROW_FIELD(m_AmmoTag);
    TARROW_FIELD(m_AdrenalinePackTag);
    TARROW_FIELD(m_ItemPickupSound);
    TARROW_FIELD(m_ItemPickupVolume);
    TARROW_FIELD(m_FastChangeWeapons);
    TARROW_FIELD(m_EquippedWeaponsList);
    TARROW_FIELD(m_WeaponList);
    TARROW_FIELD(m_DefaultWeapon);
    TARROW_FIELD(m_FragGrenade);
    TARROW_FIELD(m_Adrenaline);
    c.op("Search", &C::Search);
    c.op("CalculateWeight", &C::CalculateWeight);
    c.op("puckupAmmo", &C::puckupAmmo);
    c.op("SearchForWeaponsUi", &C::SearchForWeaponsUi);
    c.op("AddWeaponSlot", &C::AddWeaponSlot);
    c.op("AddWeapon", &C::AddWeapon);
});
