/*
 * Edits and searches the two ordered lists of shared button and axis records, and has their key
 * names checked when the asset loads. Removing or resetting an entry changes only the list's slot,
 * so a caller holding the old record keeps it as it was. Lookups run from the front and skip null
 * entries.
 */
#include "game/core/input/InputBindings.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/data/Data.h"
#include "engine/input/Input.h"

namespace Tarrow::Core::Input {

TARROW_REFLECT(Tarrow::Core::Input::InputBindings, void, [](auto& c) {
    TARROW_FIELD(m_Buttons);
    TARROW_FIELD(m_Axes);
});

namespace {
// Bindings to keys the input layer does not know would silently never fire: loading says so.
const bool k_WarnsAboutUnknownKeys = engine::RegisterAssetLoadCheck<InputBindings>([](InputBindings& bindings, engine::AssetCheck& check) {
    for (std::string& problem : bindings.UnknownKeys()) check.Warning(std::move(problem));
});

// An index outside the list is an authoring mistake; say so and leave the list as it is.
template <class List>
bool InRange(const List& list, int index, const char* operation) {
    // With 3 entries, indices 0 to 2 pass; the callers touch the list only after this returns
    // true.
    if (index >= 0 && static_cast<std::size_t>(index) < list.size()) return true;
    engine::Log::Error("InputBindings: {}({}) is outside the list of {} entries; nothing changed", operation, index,
                       list.size());
    return false;
}
}  // namespace

// Compares keys, not names. An empty key is compared like any other, so it matches a button that
// was reset.
bool InputBindings::Exists(const std::string& key) const {
    return std::any_of(m_Buttons.begin(), m_Buttons.end(),
                       [&](const std::shared_ptr<Button>& button) { return button && button->m_Key == key; });
}

// Only the key has to be new. A second button with an existing name is appended, but FindButton
// goes on returning the earlier one.
void InputBindings::AddButton(const std::string& buttonName, const std::string& defaultKey) {
    if (Exists(defaultKey)) return;
    m_Buttons.push_back(std::make_shared<Button>(buttonName, defaultKey));
}

void InputBindings::RemoveButton(int index) {
    if (InRange(m_Buttons, index, "RemoveButton")) m_Buttons.erase(m_Buttons.begin() + index);
}

void InputBindings::ResetButton(int index) {
    // Puts a new record in the slot instead of clearing the old one, which other callers may still
    // hold.
    if (InRange(m_Buttons, index, "ResetButton")) m_Buttons[index] = std::make_shared<Button>("Button", "");
}

// Unlike AddButton this refuses nothing: axes may share keys or names, and a name lookup then
// finds the first.
void InputBindings::AddAxis(const std::string& axisName, const std::string& positiveKey,
                            const std::string& negativeKey, float sensitivity, float gravity, float deadZone) {
    m_Axes.push_back(std::make_shared<Axis>(axisName, positiveKey, negativeKey, sensitivity, gravity, deadZone));
}

void InputBindings::RemoveAxis(int index) {
    if (InRange(m_Axes, index, "RemoveAxis")) m_Axes.erase(m_Axes.begin() + index);
}

void InputBindings::ResetAxis(int index) {
    // These are the same values a default-constructed Axis has; keep the two in step.
    if (InRange(m_Axes, index, "ResetAxis")) m_Axes[index] = std::make_shared<Axis>("Axis", "", "", 1.0f, 1.0f, 0.01f);
}

std::shared_ptr<Button> InputBindings::FindButton(const std::string& name) const {
    for (const auto& button : m_Buttons)
        if (button && button->m_Name == name) return button;
    return nullptr;
}

std::shared_ptr<Axis> InputBindings::FindAxis(const std::string& name) const {
    for (const auto& axis : m_Axes)
        if (axis && axis->m_Name == name) return axis;
    return nullptr;
}

// An axis is checked once per key, so it can add two lines, told apart by the key they quote.
std::vector<std::string> InputBindings::UnknownKeys() const {
    std::vector<std::string> problems;
    auto check = [&](const std::string& key, const std::string& what) {
        if (!key.empty() && !engine::KeyCodeFromName(key)) problems.push_back(what + " is bound to unknown key '" + key + "'");
    };
    for (const auto& button : m_Buttons)
        if (button) check(button->m_Key, "button '" + button->m_Name + "'");
    for (const auto& axis : m_Axes)
        if (axis) {
            check(axis->m_PositiveKey, "axis '" + axis->m_Name + "'");
            check(axis->m_NegativeKey, "axis '" + axis->m_Name + "'");
        }
    return problems;
}

}  // namespace Tarrow::Core::Input
