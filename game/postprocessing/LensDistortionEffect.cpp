#include "game/postprocessing/LensDistortionEffect.h"

#include "engine/core/Reflection.h"
#include "game/postprocessing/ImageEffectMaterial.h"

namespace Tarrow::PostProcessing {

engine::Material* LensDistortionEffect::PrepareMaterial() {
    if (!m_Material) m_Material = MaterialOfShader(k_ShaderName);
    if (!m_Material) return nullptr;
    // Set every frame: names made once, not a string a frame (the cubic one is too long to sit in place).
    static const std::string distortion = k_DistortionProperty, cubicDistortion = k_CubicDistortionProperty;
    m_Material->SetFloat(distortion, m_Distortion);
    m_Material->SetFloat(cubicDistortion, m_CubicDistortion);
    return m_Material.get();
}

}  // namespace Tarrow::PostProcessing

TARROW_REFLECT(Tarrow::PostProcessing::LensDistortionEffect, engine::ImageEffect, [](auto& c) {
    TARROW_FIELD(m_Distortion);
    TARROW_FIELD(m_CubicDistortion);
});
