// The blood overlay and the lens distortion feed their shaders' properties from their fields, with or
// without textures; the blood twin behaves as the blood overlay and is not taken for it.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Core.h"
#include "engine/core/Reflection.h"
#include "game/postprocessing/BloodSplashEffect.h"
#include "game/postprocessing/ImageEffectMaterial.h"
#include "game/postprocessing/LensDistortionEffect.h"
#include "support/WorldFixture.h"

namespace {

using Tarrow::PostProcessing::BloodOverlay;
using Tarrow::PostProcessing::BloodSplashEffect;
using Tarrow::PostProcessing::BloodSplashrenda;
using Tarrow::PostProcessing::LensDistortionEffect;

class ScreenEffects : public testing_support::WorldTest {};

TEST_F(ScreenEffects, TheBloodOverlayFeedsItsShaderWithOrWithoutTextures) {
    // The casts give both list elements the same type, the shared base, so one loop body can check
    // the two classes through the same interface.
    for (BloodOverlay* blood : {static_cast<BloodOverlay*>(Make("A")->AddComponent<BloodSplashEffect>()),
                                static_cast<BloodOverlay*>(Make("B")->AddComponent<BloodSplashrenda>())}) {
        // The defaults: no blood until something sets an amount, and full distortion.
        EXPECT_FLOAT_EQ(blood->BloodAmount(), 0);
        EXPECT_FLOAT_EQ(blood->m_Distortion, 1);
        blood->SetBloodAmount(0.4f);
        // Fields reach the material only in this call, so each change below is followed by another
        // one before the material is read.
        engine::Material* material = blood->PrepareMaterial();
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->shader, "Hidden/BloodSplashEffect");
        EXPECT_FLOAT_EQ(material->GetFloat("_BloodAmount"), 0.4f);
        EXPECT_FLOAT_EQ(material->GetFloat("_Distortion"), 1);
        EXPECT_FALSE(material->HasProperty("_BloodTex")) << "no texture: the material's own stays";
        // A marker value: an empty normal map field must leave it alone, which shows after the
        // next PrepareMaterial.
        material->SetTexture("_BloodBump", "shader default");
        blood->m_BloodTexture = "textures/blood";
        blood->SetBloodAmount(1);
        // The same material comes back, so values set on it from outside, such as the marker,
        // survive.
        EXPECT_EQ(blood->PrepareMaterial(), material) << "made once";
        EXPECT_EQ(material->GetTexture("_BloodTex"), "textures/blood");
        EXPECT_EQ(material->GetTexture("_BloodBump"), "shader default");
        EXPECT_FLOAT_EQ(material->GetFloat("_BloodAmount"), 1);
        blood->m_BloodNormalMap = "textures/blood_normal";
        // Once the field is filled it replaces the marker. The earlier pointer is still good for
        // reading the result.
        blood->PrepareMaterial();
        EXPECT_EQ(material->GetTexture("_BloodBump"), "textures/blood_normal");
    }
    // The twin shares only the base class with the splash effect, so a component look-up for the
    // splash effect must not find it.
    EXPECT_EQ(Make("C")->AddComponent<BloodSplashrenda>()->gameObject().GetComponent<BloodSplashEffect>(), nullptr)
        << "the twin is not the health controller's overlay";
}

TEST_F(ScreenEffects, TheLensDistortionFeedsBothTerms) {
    auto* lens = Make()->AddComponent<LensDistortionEffect>();
    engine::Material* material = lens->PrepareMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->shader, "Hidden/LensDistortion");
    // The default terms have opposite signs; each one goes to a shader property of its own.
    EXPECT_FLOAT_EQ(material->GetFloat("_Distortion"), -0.5f);
    EXPECT_FLOAT_EQ(material->GetFloat("_CubicDistortion"), 1.5f);
    lens->m_Distortion = 0.25f;
    // Passes the changed field into the material made by the first call.
    lens->PrepareMaterial();
    EXPECT_FLOAT_EQ(material->GetFloat("_Distortion"), 0.25f);
}

TEST_F(ScreenEffects, BothShadersAreShippedAndAMissingOneGivesNoMaterial) {
    for (const char* shader : {"Hidden/BloodSplashEffect", "Hidden/LensDistortion"}) {
        // Loads each shader by the exact name the effects ask for, so a renamed or absent shader
        // fails here.
        auto material = Tarrow::PostProcessing::MaterialOfShader(shader);
        ASSERT_NE(material, nullptr) << shader;
        EXPECT_EQ(material->shader, shader);
    }
    // Shader look-ups are remembered for the process: a name of its own for each run of this test.
    static int run = 0;
    const std::string missing = "Hidden/NoSuchEffect" + std::to_string(++run);
    engine::LogCapture log;
    EXPECT_EQ(Tarrow::PostProcessing::MaterialOfShader(missing), nullptr)
        << "the effect skips its pass rather than paint the screen with the error shader";
    // The second request is answered from the remembered failure: null again, but without another
    // log line.
    EXPECT_EQ(Tarrow::PostProcessing::MaterialOfShader(missing), nullptr);
    EXPECT_EQ(log.Count(missing, engine::LogLevel::Error), 1) << "the log names the shader, once";
}

TEST_F(ScreenEffects, ScenesNameTheirFields) {
    // Looked up by text, as scene files do: renaming one of these classes or fields would cut
    // existing scenes off from their values.
    for (const char* name : {"BloodSplashEffect", "BloodSplashrenda"}) {
        const engine::ClassInfo* info = engine::Registry::Find(name);
        ASSERT_NE(info, nullptr) << name;
        for (const char* field : {"m_BloodTexture", "m_BloodNormalMap", "m_BloodAmount", "m_Distortion"})
            EXPECT_NE(info->FindField(field), nullptr) << name << "." << field;
    }
}

}  // namespace
