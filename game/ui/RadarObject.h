// One object the radars show: its icon (a copy of the object's icon template, placed by the radars) and the
// object it stands for.
#pragma once

#include "engine/core/Core.h"
#include "engine/ui/Image.h"

namespace Tarrow::UI {

struct RadarObject {
    engine::Ref<engine::Image> Icon;
    engine::Ref<engine::GameObject> Owner;
};

}  // namespace Tarrow::UI
