// What the shipped quality levels change in the picture: High keeps the ground's detail far ahead (anisotropic
// filtering), draws shadows farther and keeps decorative screen effects; Medium leaves them out. Effects that
// tell the player something draw at every level.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/data/AssetStore.h"
#include "engine/render/QualitySettings.h"
#include "support/RenderTestSupport.h"

namespace {

using engine::Color;
using engine::QualitySettings;
using engine::Vector3;
using testing_support::RegionMean;

constexpr int kWidth = 256;
constexpr int kHeight = 144;

// The levels are process-wide: each test reads the shipped file and puts back what it found.
class QualityLevelsRender : public testing_support::RenderTest {
protected:
    std::vector<engine::QualityLevel> before = QualitySettings::levels();
    int level = QualitySettings::GetQualityLevel();

    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) return;
        engine::AssetStore::SetFolder(TARROW_ASSET_DIR);
        ASSERT_TRUE(QualitySettings::LoadFromAssets());
        engine::AssetStore::SetFolder({});
    }
    void TearDown() override {
        engine::QualityLevels restore;
        restore.levels = before;
        QualitySettings::Use(restore);
        QualitySettings::SetQualityLevel(level);
    }

    engine::FrameImage DrawAt(const char* levelName) {
        EXPECT_TRUE(QualitySettings::SetQualityLevel(levelName));
        return Draw(kWidth, kHeight);
    }
};

// How much the brightness varies over a rectangle: the detail a texture keeps there.
float Detail(const engine::FrameImage& image, int x0, int y0, int x1, int y1) {
    double sum = 0, squares = 0;
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++count) {
            const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
            const double value = (p[0] + p[1] + p[2]) / (3 * 255.0);
            sum += value;
            squares += value * value;
        }
    const double mean = sum / count;
    return static_cast<float>(std::sqrt(std::max(0.0, squares / count - mean * mean)));
}

TEST_F(QualityLevelsRender, HighKeepsTheGroundsDetailFarAhead) {
    // Concrete tiled every metre, seen from eye height looking down the ground, the horizon just out of view (a
    // software rasterizer's anisotropic filtering is slow where it has to reach that far).
    MakeCamera({0, 1.6f, 0}, Color(0.5f, 0.6f, 0.8f))->transform().SetEulerAngles({32, 0, 0});
    engine::Material* concrete = MakeMaterial("Standard", Color::white());
    concrete->SetMainTexture("textures/surfaces/concrete");
    concrete->SetColor("_MainTex_ST", Color(200, 200, 0, 0));
    engine::GameObject* ground = Make("Ground");
    ground->AddComponent<engine::MeshFilter>()->sharedMesh = MakeMesh(engine::PrimitiveType::Quad);
    ground->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(concrete);
    ground->transform().SetPosition({0, 0, 100});
    ground->transform().SetEulerAngles({90, 0, 0});
    ground->transform().SetLocalScale({200, 200, 1});
    MakeLight(engine::LightType::Directional, {}, {50, 30, 0});

    // A band of ground some 6 to 12 m ahead, seen at a slant.
    const int y0 = 10, y1 = 30;
    const float medium = Detail(DrawAt("Medium"), 0, y0, kWidth, y1);
    const float high = Detail(DrawAt("High"), 0, y0, kWidth, y1);
    EXPECT_GT(high, medium * 1.5f) << "High " << high << ", Medium " << medium;
    EXPECT_GT(high, 0.004f) << "the concrete's blotches show at all";
}

TEST_F(QualityLevelsRender, HighDrawsShadowsFartherThanMedium) {
    // A tall wall 62 m ahead throws its shadow some 24 m back toward the camera, onto a white floor.
    MakeCamera({0, 10, 0}, Color::black())->transform().SetEulerAngles({10, 0, 0});
    engine::Material* white = MakeMaterial("Standard", Color::white());
    MakeCube({0, -0.5f, 60}, white, {80, 1, 140}, "Floor");
    MakeCube({0, 10, 62}, white, {60, 20, 1}, "Wall");
    engine::Light* sun = MakeLight(engine::LightType::Directional, {}, {40, 180, 0});
    sun->shadows = engine::LightShadows::Hard;
    // The floor some 45 to 55 m ahead, in the wall's shadow: beyond Medium's shadow distance, within High's.
    auto shadowedFloor = [&](const engine::FrameImage& image) {
        return RegionMean(image, kWidth / 2 - 30, kHeight / 2 + 2, kWidth / 2 + 30, kHeight / 2 + 8);
    };
    const Color medium = shadowedFloor(DrawAt("Medium"));
    const Color high = shadowedFloor(DrawAt("High"));
    EXPECT_LT(high.g, medium.g - 0.15f) << "High " << high.g << ", Medium " << medium.g;
}

// A component's effect as the game's lens (decorative) or blood (telling) are, inverting the picture.
class InvertEffect : public engine::ImageEffect {
public:
    engine::Material* material = nullptr;
    bool isDecorative = false;
    engine::Material* PrepareImageEffect() override { return material; }
    bool decorative() const override { return isDecorative; }
};

TEST_F(QualityLevelsRender, MediumLeavesOutDecorativeScreenEffectsOnly) {
    engine::Camera* camera = MakeCamera({0, 0, -3}, Color(0, 0, 1));
    MakeCube({0, 0, 0}, MakeMaterial("Unlit/Color", Color::red()));
    auto* effect = camera->gameObject().AddComponent<InvertEffect>();
    effect->material = MakeMaterial("Hidden/Invert", Color::white());
    const Color middle[] = {Color::red(), Color(0, 1, 1)};  // as drawn, inverted
    for (bool isDecorative : {true, false}) {
        SCOPED_TRACE(isDecorative ? "decorative" : "telling");
        effect->isDecorative = isDecorative;
        EXPECT_TRUE(testing_support::ColorNear(RegionMean(DrawAt("High"), 120, 64, 136, 80), middle[1]));
        EXPECT_TRUE(testing_support::ColorNear(RegionMean(DrawAt("Medium"), 120, 64, 136, 80),
                                               middle[isDecorative ? 0 : 1]));
    }
}

// The shipped levels step up in every respect a player can see.
TEST_F(QualityLevelsRender, TheShippedLevelsStepUp) {
    // Low, Medium and High step up; Mobile, for phones, comes after them outside the steps.
    std::vector<engine::QualityLevel> levels = QualitySettings::levels();
    ASSERT_EQ(levels.size(), 4u);
    EXPECT_EQ(levels.back().name, "Mobile");
    levels.pop_back();
    for (std::size_t i = 1; i < levels.size(); ++i) {
        SCOPED_TRACE(levels[i].name);
        const engine::QualityLevel& lower = levels[i - 1];
        const engine::QualityLevel& higher = levels[i];
        EXPECT_GT(higher.shadowResolution, lower.shadowResolution);
        EXPECT_GT(higher.shadowDistance, lower.shadowDistance);
        EXPECT_GE(higher.anisotropicFiltering, lower.anisotropicFiltering);
        EXPECT_GE(higher.antiAliasing, lower.antiAliasing);
        EXPECT_LE(higher.textureLimit, lower.textureLimit);
    }
    const engine::QualityLevel& medium = levels[1];
    const engine::QualityLevel& high = levels[2];
    EXPECT_GT(high.anisotropicFiltering, medium.anisotropicFiltering);
    EXPECT_TRUE(high.softShadows && !medium.softShadows);
    EXPECT_TRUE(high.decorativeEffects && !medium.decorativeEffects);
}

}  // namespace
