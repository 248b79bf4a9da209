/*
 * Ties four handlers to a character controller's events and keeps the token of each subscription,
 * so that Unlink can later remove exactly those from the controller they were made on.
 */
#include "game/core/weapons/ControllerEventLinks.h"

#include <utility>

namespace Tarrow::Core::Weapons {

void ControllerEventLinks::Link(Player::FirstPersonCharacterController& controller, Handlers handlers) {
    Unlink();
    m_Controller = &controller;
    m_PreJumpToken = controller.PreJumpEvent.Subscribe(std::move(handlers.m_PreJump));
    m_LandingToken = controller.LandingEvent.Subscribe(std::move(handlers.m_Landing));
    m_VaultToken = controller.VaultEvent.Subscribe(std::move(handlers.m_Vault));
    m_GettingUpToken = controller.GettingUpEvent.Subscribe(std::move(handlers.m_GettingUp));
}

void ControllerEventLinks::Unlink() {
    // A destroyed controller took its events with it: nothing to let go of.
    if (Player::FirstPersonCharacterController* controller = m_Controller.get()) {
        controller->PreJumpEvent.Unsubscribe(m_PreJumpToken);
        controller->LandingEvent.Unsubscribe(m_LandingToken);
        controller->VaultEvent.Unsubscribe(m_VaultToken);
        controller->GettingUpEvent.Unsubscribe(m_GettingUpToken);
    }
    // With the controller forgotten, a second Unlink does nothing and the old tokens are not used
    // again.
    m_Controller = nullptr;
}

}  // namespace Tarrow::Core::Weapons
