// Places an explosion effect (a template with its particles, sound and blast) through the simple pool, making
// the template's pool on first use; without a simple pool in the scene a plain copy is made, with a warning.
#pragma once

#include "engine/core/Core.h"

namespace Tarrow::Core::Items {

// Copies of one explosion template kept in rotation.
inline constexpr int k_ExplosionPoolSize = 4;

void PlaceExplosionEffect(engine::GameObject* effectTemplate, engine::Vector3 position, engine::Quaternion rotation,
                          const std::string& placedBy);

}  // namespace Tarrow::Core::Items
