// How the player switches between carried guns: number keys, the scroll wheel, or both.
#pragma once

#include "engine/core/EnumNames.h"

namespace Tarrow::Core::Weapons {

enum class WeaponSwitchMode { KeyboardIndex = 0, PreviousAndNext = 1, Both = 2 };

}  // namespace Tarrow::Core::Weapons

TARROW_ENUM(Tarrow::Core::Weapons::WeaponSwitchMode,
            {{"KeyboardIndex", Tarrow::Core::Weapons::WeaponSwitchMode::KeyboardIndex},
             {"PreviousAndNext", Tarrow::Core::Weapons::WeaponSwitchMode::PreviousAndNext},
             {"Both", Tarrow::Core::Weapons::WeaponSwitchMode::Both}});
