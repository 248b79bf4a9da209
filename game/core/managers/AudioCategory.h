// Which of the audio manager's three volumes scales a sound.
#pragma once

#include "engine/core/EnumNames.h"

namespace Tarrow::Core::Managers {

enum class AudioCategory { SFx = 0, Voice = 1, Music = 2 };

}  // namespace Tarrow::Core::Managers

TARROW_ENUM(Tarrow::Core::Managers::AudioCategory, {{"SFx", Tarrow::Core::Managers::AudioCategory::SFx},
                                                    {"Voice", Tarrow::Core::Managers::AudioCategory::Voice},
                                                    {"Music", Tarrow::Core::Managers::AudioCategory::Music}});
