/*
 * Answers button and axis queries from key states, using the bindings registered in the current
 * world. The overloads taking a name test for pause, resolve the record through EnsureBindings and
 * hand it to the overload taking a record. EnsureBindings searches only when nothing is
 * registered, and a successful search registers its result for later calls. Axis smoothing is kept
 * in the shared record itself, so everyone querying one axis advances the same value.
 */
#include "game/core/input/InputManager.h"

#include <cmath>
#include <limits>

#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "game/core/managers/GameplayManager.h"

namespace Tarrow::Core::Input {

using engine::KeyCode;

// Only a scale of exactly zero counts as paused; slow motion at 0.1 still accepts input.
bool InputManager::Paused() { return engine::Time::timeScale() == 0.0f; }

namespace {
// An empty key name (a reset entry, an axis with one key) is simply no key.
bool Held(const std::string& key) { return !key.empty() && engine::Input::GetKey(key); }
bool WentDown(const std::string& key) { return !key.empty() && engine::Input::GetKeyDown(key); }
bool WentUp(const std::string& key) { return !key.empty() && engine::Input::GetKeyUp(key); }
}  // namespace

InputBindings* InputManager::BindingsInUse() {
    engine::Services* services = engine::CurrentServices();
    return services ? services->Get<InputBindings>() : nullptr;
}

// With no current services the call does nothing.
void InputManager::UseBindings(InputBindings* bindings) {
    if (engine::Services* services = engine::CurrentServices()) services->Set(bindings);
}

bool InputManager::FindInputBindings() {
    // A manager whose m_InputBindings is unset does not end the search; it falls through to the
    // loaded assets.
    if (auto* manager = Managers::GameplayManager::Instance(); manager && manager->m_InputBindings) {
        UseBindings(manager->m_InputBindings.get());
        return true;
    }
    if (engine::World* world = engine::World::CurrentOrNull()) {
        auto loaded = world->FindObjectsOfTypeAll<InputBindings>();
        if (!loaded.empty()) {
            UseBindings(loaded.front());
            return true;
        }
    }
    // A failure is not remembered, so each later lookup searches again and logs again.
    engine::Log::Error("No InputBindings found in your project.");
    return false;
}

InputBindings* InputManager::EnsureBindings() {
    if (InputBindings* bindings = BindingsInUse()) return bindings;
    return FindInputBindings() ? BindingsInUse() : nullptr;
}

std::shared_ptr<Button> InputManager::FindButton(std::string_view name) {
    InputBindings* bindings = EnsureBindings();
    // No second message here: the failed search has already logged one.
    if (!bindings) return nullptr;
    if (auto button = bindings->FindButton(std::string(name))) return button;
    engine::Log::Error("InputManager: Button '" + std::string(name) + "' was not found.");
    return nullptr;
}

std::shared_ptr<Axis> InputManager::FindAxis(std::string_view name) {
    InputBindings* bindings = EnsureBindings();
    if (!bindings) return nullptr;
    if (auto axis = bindings->FindAxis(std::string(name))) return axis;
    engine::Log::Error("InputManager: Axis '" + std::string(name) + "' was not found.");
    return nullptr;
}

bool InputManager::GetButton(const std::shared_ptr<Button>& button) {
    if (!button || Paused() || !engine::Input::anyKey()) return false;
    return Held(button->m_Key);
}

bool InputManager::GetButton(std::string_view buttonName) {
    // Tested before the lookup, so an unbound name is reported only while some key is held.
    if (Paused() || !engine::Input::anyKey()) return false;
    return GetButton(FindButton(buttonName));
}

bool InputManager::GetButtonDown(const std::shared_ptr<Button>& button) {
    if (!button || Paused() || !engine::Input::anyKeyDown()) return false;
    return WentDown(button->m_Key);
}

bool InputManager::GetButtonDown(std::string_view buttonName) {
    // As with GetButton, the name is looked up only when some key has just gone down, so a missing
    // name is reported only then.
    if (Paused() || !engine::Input::anyKeyDown()) return false;
    return GetButtonDown(FindButton(buttonName));
}

// There is no shortcut on held keys as in GetButton, since a release can come when no key is held
// any more.
bool InputManager::GetButtonUp(const std::shared_ptr<Button>& button) {
    if (!button || Paused()) return false;
    return WentUp(button->m_Key);
}

bool InputManager::GetButtonUp(std::string_view buttonName) {
    if (Paused()) return false;
    return GetButtonUp(FindButton(buttonName));
}

float InputManager::GetAxisRaw(const std::shared_ptr<Axis>& axis) {
    if (!axis) return 0.0f;
    // The positive key wins when both are held.
    if (Held(axis->m_PositiveKey)) return 1.0f;
    if (Held(axis->m_NegativeKey)) return -1.0f;
    return 0.0f;
}

float InputManager::GetAxisRaw(std::string_view axisName) {
    if (Paused()) return 0.0f;
    return GetAxisRaw(FindAxis(axisName));
}

// Moves the stored value toward the raw one at a limited rate. With a frame time of 0.02 and
// sensitivity 0.5 the step is 0.04, so a held key takes about 25 calls from 0 to 1. A larger
// sensitivity is therefore slower, while a larger gravity returns to 0 faster.
float InputManager::GetAxis(const std::shared_ptr<Axis>& axis) {
    if (!axis) return 0.0f;
    const float raw = GetAxisRaw(axis);
    const float frameTime = engine::Time::deltaTime();
    // The raw value is −1, 0 or 1, so this amounts to asking whether it is not zero.
    const bool held = std::fabs(raw) > std::numeric_limits<float>::denorm_min();
    // A sensitivity of 0 gives an infinite step, which makes the value jump straight to the
    // target; a gravity of 0 leaves it where it was on release.
    float step = held ? frameTime / axis->m_Sensitivity : frameTime * axis->m_Gravity;
    // No frame time moves nothing, whatever the rates (0 ÷ 0 would otherwise make the value NaN for good).
    if (!(frameTime > 0.0f) || std::isnan(step) || step < 0.0f) step = 0.0f;
    const float difference = raw - axis->CurrentValue;
    // Landing exactly on the target prevents overshoot: from 0.98 toward 1 with a step of 0.04,
    // the value becomes 1, not 1.02.
    if (std::fabs(difference) <= step)
        axis->CurrentValue = raw;
    else
        axis->CurrentValue += difference > 0 ? step : -step;
    // The dead zone affects only the answer, not the stored value. With steps of 0.004 and a dead
    // zone of 0.01, the calls return 0, 0, then 0.012; storing the zeros would keep the axis from
    // ever starting.
    return std::fabs(axis->CurrentValue) < axis->m_DeadZone ? 0.0f : axis->CurrentValue;
}

float InputManager::GetAxis(std::string_view axisName) {
    // Returning before the lookup also leaves the smoothed value frozen, so it carries on from
    // there after the pause.
    if (Paused()) return 0.0f;
    return GetAxis(FindAxis(axisName));
}

KeyCode InputManager::GetAlphaKeyCode(int index) {
    // Relies on the codes from Digit1 to Digit9 being consecutive: index 3 gives Digit4. Zero
    // needs its own case because it follows 9 on the slots.
    if (index >= 0 && index <= 8) return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit1) + index);
    if (index == 9) return KeyCode::Digit0;
    return KeyCode::None;
}

// Writes into the shared record, so the bindings and everyone holding the button see the new key
// at once. The key name is not checked.
void InputManager::EditButton(const std::shared_ptr<Button>& button, const std::string& newKey) {
    if (button) button->m_Key = newKey;
}

void InputManager::EditAxis(const std::shared_ptr<Axis>& axis, const std::string& positiveKey,
                            const std::string& negativeKey) {
    if (!axis) return;
    axis->m_PositiveKey = positiveKey;
    axis->m_NegativeKey = negativeKey;
}

std::optional<std::vector<std::shared_ptr<Button>>> InputManager::GetButtonData() {
    InputBindings* bindings = EnsureBindings();
    // An empty optional means there are no bindings; bindings without buttons give an empty list
    // instead.
    if (!bindings) return std::nullopt;
    return bindings->m_Buttons;
}

std::optional<std::vector<std::shared_ptr<Axis>>> InputManager::GetAxisData() {
    InputBindings* bindings = EnsureBindings();
    if (!bindings) return std::nullopt;
    return bindings->m_Axes;
}

}  // namespace Tarrow::Core::Input
