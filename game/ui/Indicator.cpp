/*
 * Works out where on the damage ring an arrow belongs and finds the image to fade.
 */
#include "game/ui/Indicator.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/math/Mathf.h"

namespace Tarrow::UI {

float Indicator::GetAngleRelativeToTranform(const engine::Transform& transform) const {
    engine::Vector3 direction = TargetPosition - transform.position();
    direction = direction.magnitude() > 1e-5f ? direction.normalized() : engine::Vector3::zero();
    const float bearing = std::atan2(direction.x, direction.z) * engine::Mathf::Rad2Deg;
    // Facing yaw 90 with the damage also at bearing 90 gives 90 - 90 - 270 = -270, the top of the
    // ring.
    return transform.eulerAngles().y - bearing - 270.0f;
}

engine::Image* Indicator::Arrow() {
    if (!m_Image) m_Image = GetComponentInChildren<engine::Image>(true);
    return m_Image.get();
}

}  // namespace Tarrow::UI

TARROW_REFLECT(Tarrow::UI::Indicator, engine::Behaviour, [](auto&) {});
