// Hurting the test range's player the way the game does, through his body parts.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "game/core/player/BodyPart.h"
#include "game/core/player/DamageHandler.h"
#include "game/core/player/HealthController.h"

namespace testing_support {

// The player's first body part of `part`, or none.
inline Tarrow::Core::Player::DamageHandler* FindBodyPart(engine::GameObject& player,
                                                        Tarrow::Core::Player::BodyPart part) {
    for (auto* handler : player.GetComponentsInChildren<Tarrow::Core::Player::DamageHandler>(true))
        if (handler->BodyPart() == part) return handler;
    return nullptr;
}

// Hurts the player's legs down to their injury threshold: from his next frame on he limps.
inline void BreakLegs(engine::GameObject& player) {
    Tarrow::Core::Player::DamageHandler* legs = FindBodyPart(player, Tarrow::Core::Player::BodyPart::Leg);
    ASSERT_NE(legs, nullptr) << "the player has no legs";
    legs->Damage(legs->CurrentVitality() - legs->m_DamageThreshold);
    ASSERT_TRUE(legs->Injured());
}

}  // namespace testing_support
