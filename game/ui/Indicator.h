// One damage indicator: an arrow on the ring around the screen's centre pointing toward where damage came from,
// solid while its life is above 1 and fading over its last second. Made and moved by the DamageIndicator.
#pragma once

#include "engine/core/Core.h"
#include "engine/ui/Image.h"

namespace Tarrow::UI {

class Indicator : public engine::Behaviour {
public:
    // ---- Run-time -------------------------------------------------------------------------------------------
    engine::Vector3 TargetPosition;  // where the damage came from
    float Alpha = 0;                 // seconds of life left, drawn as the arrow's opacity

    // The angle on the ring, in degrees, for a player placed so: -270 straight ahead, -360 to the right.
    float GetAngleRelativeToTranform(const engine::Transform& transform) const;
    // The arrow's image: on the indicator's object, or below it.
    engine::Image* Arrow();

private:
    engine::Ref<engine::Image> m_Image;
};

}  // namespace Tarrow::UI
