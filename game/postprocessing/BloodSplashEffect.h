// The full-screen blood overlay on the player's camera: after the camera renders, the image passes through a
// material of the shader "Hidden/BloodSplashEffect", fed the blood texture, its normal map, the distortion
// and the blood amount (0 clean, 1 covered), which the health controller sets from the health lost.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Core.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"

namespace Tarrow::PostProcessing {

class BloodOverlay : public engine::ImageEffect {
public:
    static constexpr const char* k_ShaderName = "Hidden/BloodSplashEffect";
    // The shader's property names.
    static constexpr const char* k_BloodTextureProperty = "_BloodTex";
    static constexpr const char* k_BloodNormalMapProperty = "_BloodBump";
    static constexpr const char* k_DistortionProperty = "_Distortion";
    static constexpr const char* k_BloodAmountProperty = "_BloodAmount";

    std::string m_BloodTexture;    // texture asset name; empty leaves the material's own
    std::string m_BloodNormalMap;  // texture asset name; empty leaves the material's own
    float m_BloodAmount = 0.0f;
    float m_Distortion = 1.0f;
    std::shared_ptr<engine::Material> m_Material;  // made on first use; none while the shader is missing

    float BloodAmount() const { return m_BloodAmount; }
    void SetBloodAmount(float amount) { m_BloodAmount = amount; }

    // The material of this frame with its properties set, made on first use; none when it cannot be made.
    engine::Material* PrepareMaterial();
    // Asked by the renderer once per frame after the camera has drawn: the picture goes through this material.
    engine::Material* PrepareImageEffect() override { return PrepareMaterial(); }
};

class BloodSplashEffect : public BloodOverlay {};

// A second blood overlay with the same settings and behaviour; nothing looks for it.
class BloodSplashrenda : public BloodOverlay {};

}  // namespace Tarrow::PostProcessing
