// How the on-screen touch controls find the game's keys: a button's or an axis's keys in the bindings in use
// (InputManager), so that a touch "Fire" button holds whatever key "Fire" is bound to. Installed for the run.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "engine/ui/TouchControls.h"

namespace Tarrow::Core::Input {

class TouchBindings : public engine::TouchInputNames {
public:
    // The bound key's name, or "" (the lookup's error logged) when the button is not bound.
    std::string ButtonKey(std::string_view button) override;
    // The negative and positive keys of the axis, or two empty names.
    std::pair<std::string, std::string> AxisKeys(std::string_view axis) override;
};

}  // namespace Tarrow::Core::Input
