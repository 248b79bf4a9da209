#include "game/postprocessing/LensDistortionEffect.h"

#include "engine/core/Reflection.h"
#include "game/postprocessing/ImageEffectMaterial.h"

namespace Tarrow::PostProcessing {

engine::Material* LensDistortionEffect::PrepareMaterial() {
    if (!m_Material) m_Material = MaterialOfShader(k_ShaderName);
    if (!m_Material) return nullptr;
    m_Material->SetFloat(k_DistortionProperty, m_Distortion);
    m_Material->SetFloat(k_CubicDistortionProperty, m_CubicDistortion);
    return m_Material.get();
}

}  // namespace Tarrow::PostProcessing

TARROW_REFLECT(Tarrow::PostProcessing::LensDistortionEffect, engine::ImageEffect, [](auto& c) {
    TARROW_FIELD(m_Distortion);
    TARROW_FIELD(m_CubicDistortion);
});
