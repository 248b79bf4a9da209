// Builds the player's rig for a level: a copy of each gun template under the player's camera, given the camera
// and the controller, hidden and added to the player's weapon manager's list, before the manager's first frame.
// The guns are then picked up from the level's gun pickups.
#pragma once

#include <vector>

#include "engine/core/Core.h"

namespace Tarrow::Core::Weapons {

class WeaponRig : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> m_GunTemplates;

    void Awake() override;
};

}  // namespace Tarrow::Core::Weapons
