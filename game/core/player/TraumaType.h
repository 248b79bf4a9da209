// What an injured body part does to the player: nothing, a limp (slower, no jumping or running) or trembling
// hands (no holding the breath, shakier aim).
#pragma once

#include "engine/core/EnumNames.h"

namespace Tarrow::Core::Player {

enum class TraumaType { None = 0, Limp = 1, Tremor = 2 };

}  // namespace Tarrow::Core::Player

TARROW_ENUM(Tarrow::Core::Player::TraumaType, {{"None", Tarrow::Core::Player::TraumaType::None},
                                               {"Limp", Tarrow::Core::Player::TraumaType::Limp},
                                               {"Tremor", Tarrow::Core::Player::TraumaType::Tremor}});
