#include "game/core/input/TouchBindings.h"

#include <memory>

#include "game/core/input/InputManager.h"

namespace Tarrow::Core::Input {

std::string TouchBindings::ButtonKey(std::string_view button) {
    const std::shared_ptr<Button> found = InputManager::FindButton(button);
    return found ? found->m_Key : std::string();
}

std::pair<std::string, std::string> TouchBindings::AxisKeys(std::string_view axis) {
    const std::shared_ptr<Axis> found = InputManager::FindAxis(axis);
    if (!found) return {};
    return {found->m_NegativeKey, found->m_PositiveKey};
}

namespace {
// For the whole run: the touch controls of every world read the bindings of the world they are in.
const bool k_TouchControlsReadTheBindings = engine::SetTouchInputNames(std::make_shared<TouchBindings>());
}  // namespace

}  // namespace Tarrow::Core::Input
