// A full-screen lens distortion on a camera: after the camera renders, the image passes through a material of
// the shader "Hidden/LensDistortion", fed a quadratic and a cubic distortion term.
#pragma once

#include <memory>

#include "engine/core/Core.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"

namespace Tarrow::PostProcessing {

class LensDistortionEffect : public engine::ImageEffect {
public:
    static constexpr const char* k_ShaderName = "Hidden/LensDistortion";
    // The shader's property names.
    static constexpr const char* k_DistortionProperty = "_Distortion";
    static constexpr const char* k_CubicDistortionProperty = "_CubicDistortion";

    float m_Distortion = -0.5f;
    float m_CubicDistortion = 1.5f;
    std::shared_ptr<engine::Material> m_Material;  // made on first use; none while the shader is missing

    // The material of this frame with its properties set, made on first use; none when it cannot be made.
    engine::Material* PrepareMaterial();
    // Asked by the renderer once per frame after the camera has drawn: the picture goes through this material.
    engine::Material* PrepareImageEffect() override { return PrepareMaterial(); }
    // The bend only dresses the picture: lower quality levels leave it out.
    bool decorative() const override { return true; }
};

}  // namespace Tarrow::PostProcessing
