// The weapon manager's state in a few lines of text, for the debug overlay until the weapon display exists:
// the drawn weapon, its fire mode, rounds and reserve, the grenades and adrenaline left, and the prompt for
// what the player looks at (the display's exact texts, colour tags included).
#pragma once

#include <string>
#include <vector>

namespace engine {
class World;
}

namespace Tarrow::Core::Weapons {

class WeaponManager;

// The interaction prompt for the manager's current target, or the empty text when there is none to show.
std::string InteractionPrompt(const WeaponManager& manager);

// The prompt without its colour tags, as plain text.
std::string WithoutColourTags(const std::string& text);

// Adds nothing when the world has no active WeaponManager.
void DescribeWeaponStatus(engine::World& world, std::vector<std::string>& lines);

}  // namespace Tarrow::Core::Weapons
