// The player's state in a few lines of text, for the debug overlay and logs: the scene's first-person
// controller (found through the world's index), its motion state, position, posture, speed and stamina.
#pragma once

#include <string>
#include <vector>

namespace engine {
class World;
}

namespace Tarrow::Core::Player {

// Adds nothing when the world has no active FirstPersonCharacterController.
void DescribePlayerStatus(engine::World& world, std::vector<std::string>& lines);

}  // namespace Tarrow::Core::Player
