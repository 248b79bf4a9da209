// A held weapon's subscriptions to the character controller's movement events (pre-jump, landing, vault,
// getting up): linking again lets go of the previous controller first; Unlink lets go of all four.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Function.h"
#include "game/core/player/FirstPersonCharacterController.h"

namespace Tarrow::Core::Weapons {

class ControllerEventLinks {
public:
    struct Handlers {
        engine::Function<void()> m_PreJump;
        engine::Function<void(float)> m_Landing;  // the landing's fall damage
        engine::Function<void()> m_Vault;
        engine::Function<void()> m_GettingUp;
    };

    void Link(Player::FirstPersonCharacterController& controller, Handlers handlers);
    void Unlink();

private:
    engine::Ref<Player::FirstPersonCharacterController> m_Controller;
    int m_PreJumpToken = 0, m_LandingToken = 0, m_VaultToken = 0, m_GettingUpToken = 0;
};

}  // namespace Tarrow::Core::Weapons
