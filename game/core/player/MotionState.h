// The player's motion state, shared by every player and weapon component that reacts to how the player moves.
// Written by the character controller every 0.05 s.
#pragma once

#include "engine/core/EnumNames.h"

namespace Tarrow::Core::Player {

// `Crouched` means moving while crouched (a crouched player standing still is `Idle`); sliding counts as
// `Running`; `Flying` is a fall deeper than a capsule height plus the step offset.
enum class MotionState { Idle = 0, Walking = 1, Running = 2, Crouched = 3, Climbing = 4, Flying = 5 };

}  // namespace Tarrow::Core::Player

TARROW_ENUM(Tarrow::Core::Player::MotionState, {{"Idle", Tarrow::Core::Player::MotionState::Idle},
                                                {"Walking", Tarrow::Core::Player::MotionState::Walking},
                                                {"Running", Tarrow::Core::Player::MotionState::Running},
                                                {"Crouched", Tarrow::Core::Player::MotionState::Crouched},
                                                {"Climbing", Tarrow::Core::Player::MotionState::Climbing},
                                                {"Flying", Tarrow::Core::Player::MotionState::Flying}});
