// The render module's parts that need no GPU: the main camera, quality levels, render settings and cameras as
// scene data, and primitive mesh assets.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Data.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/PrimitiveMeshAsset.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderScene.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shader.h"
#include "support/WorldFixture.h"

namespace {

class RenderComponentsTest : public testing_support::WorldTest {};

TEST_F(RenderComponentsTest, CameraMainIsTheEnabledCameraOfAnObjectTaggedMainCamera) {
    EXPECT_EQ(engine::Camera::main(), nullptr);
    // This camera stays enabled and untagged to the end, so each null below also shows that main()
    // does not fall back on just any enabled camera.
    Make("Other")->AddComponent<engine::Camera>();
    engine::GameObject* eye = Make("Eye");
    auto* camera = eye->AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::main(), nullptr) << "untagged cameras are not the main one";
    // The tag comes after the component was added, so main() has to go by the tag the object has
    // now, not the one it had when the camera joined it.
    eye->SetTag("MainCamera");
    EXPECT_EQ(engine::Camera::main(), camera);
    camera->SetEnabled(false);
    EXPECT_EQ(engine::Camera::main(), nullptr);
    // Enabled again first, so that the inactive object is the only reason left for the last null.
    camera->SetEnabled(true);
    eye->SetActive(false);
    EXPECT_EQ(engine::Camera::main(), nullptr);
}

TEST_F(RenderComponentsTest, TheRenderSceneListsWhatIsEnabledAndNothingElse) {
    engine::GameObject* a = Make("A");
    auto* light = a->AddComponent<engine::Light>();
    auto* settings = a->AddComponent<engine::RenderSettings>();
    auto& scene = world.GetSubsystem<engine::RenderScene>();
    EXPECT_EQ(scene.lights().size(), 1u);
    EXPECT_EQ(engine::RenderSettings::Current(), settings);
    // The light is switched off by itself before its object is. When the object comes back, the
    // settings must return with it, while the light's own switch still keeps it out.
    light->SetEnabled(false);
    a->SetActive(false);
    EXPECT_TRUE(scene.lights().empty());
    EXPECT_EQ(engine::RenderSettings::Current(), nullptr);
    a->SetActive(true);
    EXPECT_EQ(engine::RenderSettings::Current(), settings);
    EXPECT_TRUE(scene.lights().empty()) << "the disabled light stays out";
}

TEST(QualitySettings, LevelsAreChosenByIndexOrNameAndBadChoicesKeepTheLevel) {
    // There is no fixture here to restore the process-wide level, so the test keeps the index and
    // sets it back on its last line. The checks between are all EXPECTs, which do not end the
    // test, so that line is reached even when one fails.
    const int before = engine::QualitySettings::GetQualityLevel();
    EXPECT_EQ(engine::QualitySettings::names(), (std::vector<std::string>{"Low", "Medium", "High", "Mobile"}));
    EXPECT_TRUE(engine::QualitySettings::SetQualityLevel("Low"));
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 0);
    EXPECT_LT(engine::QualitySettings::current().shadowResolution, engine::QualitySettings::levels()[2].shadowResolution);
    engine::LogCapture log;
    // The four levels have indices 0 to 3, so 7 is past the end. Both refusals must leave "Low",
    // index 0, in place.
    EXPECT_FALSE(engine::QualitySettings::SetQualityLevel(7));
    EXPECT_FALSE(engine::QualitySettings::SetQualityLevel("Ultra"));
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 0);
    EXPECT_EQ(log.Count("Ultra", engine::LogLevel::Warning), 1);
    engine::QualitySettings::SetQualityLevel(before);
}

TEST_F(RenderComponentsTest, PrimitiveMeshAssetsAreBuiltWhenRead) {
    engine::AssetStore::SetFolder(TARROW_ASSET_DIR);
    auto* cube = engine::Assets::Load<engine::Mesh>("data/meshes/Cube.json");
    // Reset before the ASSERT, which would leave the test on failure and keep the folder set for
    // the tests after it.
    engine::AssetStore::SetFolder({});
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->name, "Cube");
    // Each of the six faces has four corners of its own, 6 × 4 = 24, and two triangles, 6 × 2 × 3
    // = 36 indices. The extents are half sizes, so 0.5 is a cube one unit wide.
    EXPECT_EQ(cube->vertices.size(), 24u);
    EXPECT_EQ(cube->triangles().size(), 36u);
    EXPECT_NEAR(cube->bounds().extents.x, 0.5f, 1e-5f);
}

TEST(Shader, ExistsWithoutAGpuWhenItsDescriptionReads) {
    EXPECT_TRUE(engine::Shader::Exists("Standard"));
    EXPECT_TRUE(engine::Shader::Exists("Dissolve"));
    // The answer is kept for the process: a name of its own for each run of this test, so that a run after
    // another (--gtest_repeat) sees its first ask logged too.
    static int runs = 0;
    const std::string missing = "Hidden/NoSuchShaderOfTheTests" + std::to_string(++runs);
    engine::LogCapture log;
    // Asked twice so that the count below can tell a kept answer from a second read, which would
    // log the error again.
    EXPECT_FALSE(engine::Shader::Exists(missing));
    EXPECT_FALSE(engine::Shader::Exists(missing));
    EXPECT_EQ(log.Count("shaders/" + missing + ".json", engine::LogLevel::Error), 1) << "once, at the first ask";
    std::string why;
    // The reason is passed to the ASSERT, so a description that does not read fails with its cause
    // in the test output.
    auto standard = engine::ReadShaderDescription("Standard", why);
    ASSERT_NE(standard, nullptr) << why;
    EXPECT_FALSE(standard->transparent());
    bool hasColor = false;
    for (const auto& property : standard->properties) hasColor |= property.name == "_Color";
    EXPECT_TRUE(hasColor);
    auto transparent = engine::ReadShaderDescription("Transparent", why);
    ASSERT_NE(transparent, nullptr) << why;
    EXPECT_TRUE(transparent->transparent());
}

}  // namespace
