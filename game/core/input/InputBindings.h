// The input bindings asset: the ordered lists of named buttons and axes, and the operations that author them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/core/input/Axis.h"
#include "game/core/input/Button.h"

namespace Tarrow::Core::Input {

class InputBindings : public engine::Object {
public:
    // Each entry is shared with every caller that looked it up; editing the lists never invalidates them.
    std::vector<std::shared_ptr<Button>> m_Buttons;
    std::vector<std::shared_ptr<Axis>> m_Axes;

    // Whether any button is bound to `key`.
    bool Exists(const std::string& key) const;
    // Appends a button unless some button already has `defaultKey`.
    void AddButton(const std::string& buttonName, const std::string& defaultKey);
    void RemoveButton(int index);
    // Replaces the entry by a button named "Button" with no key.
    void ResetButton(int index);
    void AddAxis(const std::string& axisName, const std::string& positiveKey, const std::string& negativeKey,
                 float sensitivity, float gravity, float deadZone);
    void RemoveAxis(int index);
    // Replaces the entry by an axis named "Axis" with no keys, sensitivity 1, gravity 1, dead zone 0.01.
    void ResetAxis(int index);

    // The first entry of that name (names compare exactly), or null.
    std::shared_ptr<Button> FindButton(const std::string& name) const;
    std::shared_ptr<Axis> FindAxis(const std::string& name) const;

    // One line per entry bound to a key name the input layer does not know (empty keys are "no key").
    std::vector<std::string> UnknownKeys() const;
};

}  // namespace Tarrow::Core::Input
