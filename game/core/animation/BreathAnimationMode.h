// When the camera's breathing sway runs: always, only while aiming, or only while not aiming.
#pragma once

#include "engine/core/EnumNames.h"

namespace Tarrow::Core::Animation {

enum class BreathAnimationMode { Unrestricted = 0, EnableWhenAim = 1, DisableWhenAim = 2 };

}  // namespace Tarrow::Core::Animation

TARROW_ENUM(Tarrow::Core::Animation::BreathAnimationMode,
            {{"Unrestricted", Tarrow::Core::Animation::BreathAnimationMode::Unrestricted},
             {"EnableWhenAim", Tarrow::Core::Animation::BreathAnimationMode::EnableWhenAim},
             {"DisableWhenAim", Tarrow::Core::Animation::BreathAnimationMode::DisableWhenAim}});
