/*
 * Gets the blood overlay's material ready for a frame, refilling its properties on each call so
 * that a changed amount shows in the next picture. Both concrete overlay classes inherit this
 * unchanged.
 */
#include "game/postprocessing/BloodSplashEffect.h"

#include "engine/core/Reflection.h"
#include "game/postprocessing/ImageEffectMaterial.h"

namespace Tarrow::PostProcessing {

engine::Material* BloodOverlay::PrepareMaterial() {
    // Without a material the attempt is repeated on the next call.
    if (!m_Material) m_Material = MaterialOfShader(k_ShaderName);
    if (!m_Material) return nullptr;
    // An empty name skips the call, so clearing the name later leaves the texture set before in
    // place.
    if (!m_BloodTexture.empty()) m_Material->SetTexture(k_BloodTextureProperty, m_BloodTexture);
    if (!m_BloodNormalMap.empty()) m_Material->SetTexture(k_BloodNormalMapProperty, m_BloodNormalMap);
    m_Material->SetFloat(k_DistortionProperty, m_Distortion);
    m_Material->SetFloat(k_BloodAmountProperty, m_BloodAmount);
    return m_Material.get();
}

}  // namespace Tarrow::PostProcessing

TARROW_REFLECT(Tarrow::PostProcessing::BloodOverlay, engine::ImageEffect, [](auto& c) {
    TARROW_FIELD(m_BloodTexture);
    TARROW_FIELD(m_BloodNormalMap);
    TARROW_FIELD(m_BloodAmount);
    TARROW_FIELD(m_Distortion);
});
TARROW_REFLECT(Tarrow::PostProcessing::BloodSplashEffect, Tarrow::PostProcessing::BloodOverlay, [](auto&) {});
TARROW_REFLECT(Tarrow::PostProcessing::BloodSplashrenda, Tarrow::PostProcessing::BloodOverlay, [](auto&) {});
