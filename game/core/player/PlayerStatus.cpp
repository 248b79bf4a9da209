/*
 * Finds the first-person controller in the world and appends two lines to the caller's list: state
 * name with position, then posture, speed and stamina. Entries already in the list stay.
 */
#include "game/core/player/PlayerStatus.h"

#include <cstdio>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "game/core/player/FirstPersonCharacterController.h"

namespace Tarrow::Core::Player {

void DescribePlayerStatus(engine::World& world, std::vector<std::string>& lines) {
    auto* player = world.FindObjectOfType<FirstPersonCharacterController>();
    if (!player) return;
    // Remains "?" when no registered name has the state's value.
    std::string state = "?";
    for (const auto& [name, value] : engine::EnumNames<MotionState>::Values())
        if (value == static_cast<long long>(player->State())) state = name;
    const engine::Vector3 p = player->transform().position();
    // One buffer serves both lines, since each is copied into a string before the next is written;
    // snprintf cuts text beyond 159 characters.
    char line[160];
    std::snprintf(line, sizeof line, "%s at (%.2f, %.2f, %.2f)", state.c_str(), p.x, p.y, p.z);
    lines.emplace_back(line);
    std::snprintf(line, sizeof line, "%s%s%s, speed %.2f, stamina %.0f", player->Grounded() ? "grounded" : "airborne",
                  player->IsCrouched() ? ", crouched" : "", player->m_Running ? ", running" : "",
                  player->Velocity().magnitude(), player->m_StaminaAmount);
    lines.emplace_back(line);
}

}  // namespace Tarrow::Core::Player
