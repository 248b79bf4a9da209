#include "game/postprocessing/ImageEffectMaterial.h"

#include "engine/render/Shader.h"

namespace Tarrow::PostProcessing {

std::shared_ptr<engine::Material> MaterialOfShader(const std::string& shader) {
    // A missing shader is logged once by the shader lookup; drawing with the error shader would paint the
    // whole screen, so there is no material at all.
    if (!engine::Shader::Exists(shader)) return nullptr;
    return std::make_shared<engine::Material>(shader, shader);
}

}  // namespace Tarrow::PostProcessing
