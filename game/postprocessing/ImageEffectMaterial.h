// The material a screen effect passes the picture through: made from its hidden shader, or none when the shader
// cannot be had (the effect then skips its pass and the picture is left as it was).
#pragma once

#include <memory>
#include <string>

#include "engine/render/Material.h"

namespace Tarrow::PostProcessing {

std::shared_ptr<engine::Material> MaterialOfShader(const std::string& shader);

}  // namespace Tarrow::PostProcessing
