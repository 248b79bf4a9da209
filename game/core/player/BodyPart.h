// Which part of the player's body a damage handler stands for. Falls hurt the legs and the whole body only.
#pragma once

#include "engine/core/EnumNames.h"

namespace Tarrow::Core::Player {

enum class BodyPart { FullBody = 0, Head = 1, Chest = 2, Arm = 3, Stomach = 4, Leg = 5 };

}  // namespace Tarrow::Core::Player

TARROW_ENUM(Tarrow::Core::Player::BodyPart, {{"FullBody", Tarrow::Core::Player::BodyPart::FullBody},
                                             {"Head", Tarrow::Core::Player::BodyPart::Head},
                                             {"Chest", Tarrow::Core::Player::BodyPart::Chest},
                                             {"Arm", Tarrow::Core::Player::BodyPart::Arm},
                                             {"Stomach", Tarrow::Core::Player::BodyPart::Stomach},
                                             {"Leg", Tarrow::Core::Player::BodyPart::Leg}});
