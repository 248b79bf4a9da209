// The game's input facade: buttons and axes looked up by name in the bindings, queried every frame. Every query is
// false or 0 while the game is paused (time scale 0) and for a record that is none.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "game/core/input/Axis.h"
#include "game/core/input/Button.h"
#include "game/core/input/InputBindings.h"

namespace Tarrow::Core::Input {

class InputManager {
public:
    // The bindings in use in the current world, kept in its registry: none until the first lookup (and none
    // again once that asset is gone), so every world — the game's, a test's, a scratch one — starts afresh.
    static InputBindings* BindingsInUse();
    // Makes `bindings` the ones in use in the current world before anything looks a record up (the gamepad's
    // bindings, a test's); null forgets them, so the next lookup finds them again.
    static void UseBindings(InputBindings* bindings);

    // The gameplay manager's bindings, else the first bindings asset loaded at all; logs an error and answers
    // false when there is none.
    static bool FindInputBindings();
    // The bindings' own entry of that name, or none (logged).
    static std::shared_ptr<Button> FindButton(std::string_view name);
    static std::shared_ptr<Axis> FindAxis(std::string_view name);

    static bool GetButton(const std::shared_ptr<Button>& button);
    static bool GetButton(std::string_view buttonName);
    static bool GetButtonDown(const std::shared_ptr<Button>& button);
    static bool GetButtonDown(std::string_view buttonName);
    static bool GetButtonUp(const std::shared_ptr<Button>& button);
    static bool GetButtonUp(std::string_view buttonName);
    // +1 while the positive key is held, else −1 while the negative one is, else 0.
    static float GetAxisRaw(const std::shared_ptr<Axis>& axis);
    static float GetAxisRaw(std::string_view axisName);
    // Advances the axis's smoothed value by one step of the frame time on every call (not once per frame).
    static float GetAxis(const std::shared_ptr<Axis>& axis);
    static float GetAxis(std::string_view axisName);

    // The digit key of a weapon slot: 0–8 → keys 1–9, 9 → key 0, anything else → KeyCode::None.
    static engine::KeyCode GetAlphaKeyCode(int index);

    static void EditButton(const std::shared_ptr<Button>& button, const std::string& newKey);
    static void EditAxis(const std::shared_ptr<Axis>& axis, const std::string& positiveKey,
                         const std::string& negativeKey);
    // Copies of the lists (holding the shared entries), or none without bindings.
    static std::optional<std::vector<std::shared_ptr<Button>>> GetButtonData();
    static std::optional<std::vector<std::shared_ptr<Axis>>> GetAxisData();

private:
    static bool Paused();
    // The bindings in use, looked for when there are none yet.
    static InputBindings* EnsureBindings();
};

}  // namespace Tarrow::Core::Input
