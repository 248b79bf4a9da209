// What the drawn weapon is doing, as the weapon display reads it from the weapon manager.
#pragma once

#include "engine/core/EnumNames.h"

namespace Tarrow::Core::Weapons {

enum class WeaponState { Idle = 0, Firing = 1, Reloading = 2, MeleeAttacking = 3, Interacting = 4 };

}  // namespace Tarrow::Core::Weapons

TARROW_ENUM(Tarrow::Core::Weapons::WeaponState, {{"Idle", Tarrow::Core::Weapons::WeaponState::Idle},
                                                 {"Firing", Tarrow::Core::Weapons::WeaponState::Firing},
                                                 {"Reloading", Tarrow::Core::Weapons::WeaponState::Reloading},
                                                 {"MeleeAttacking", Tarrow::Core::Weapons::WeaponState::MeleeAttacking},
                                                 {"Interacting", Tarrow::Core::Weapons::WeaponState::Interacting}});
