// A copy of a gun template put in the player's hands the way the weapon rig does: under the camera, wired to the
// camera and the character controller, active. Drawn on the next Select().
#pragma once

#include "engine/core/Core.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/core/weapons/Gun.h"

namespace testing_support {

inline Tarrow::Core::Weapons::Gun* HoldGun(const engine::GameObject& stored, engine::Transform& camera,
                                           Tarrow::Core::Player::FirstPersonCharacterController* player) {
    engine::GameObject* held = engine::Object::Instantiate(stored, &camera);
    auto* gun = held->GetComponent<Tarrow::Core::Weapons::Gun>();
    gun->m_CameraTransformReference = &camera;
    gun->m_FPController = player;
    held->SetActive(true);
    return gun;
}

}  // namespace testing_support
