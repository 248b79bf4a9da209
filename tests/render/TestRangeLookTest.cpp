// The test range as the player's camera sees it: sky above, lit ground below, the stairs in front, shadows.
// Set TARROW_TEST_RANGE_IMAGE to a file name to keep the picture (a 1280×720 PNG) for a look.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/PrimitiveMeshAsset.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/Scene.h"
#include "support/RenderTestSupport.h"

namespace {

using engine::Color;
using testing_support::RegionMean;

class TestRangeLookTest : public testing_support::RenderTest {
protected:
    void Load() {
        auto& scenes = world.GetSubsystem<engine::SceneManager>();
        ASSERT_TRUE(scenes.Load("TestRange"));
        scenes.FinishPendingLoad();
        Step();
    }
};

TEST_F(TestRangeLookTest, ThePlayersCameraSeesSkyGroundAndTheStairs) {
    Load();
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr) << "the player's camera is the main camera";
    ASSERT_NE(engine::RenderSettings::Current(), nullptr);
    auto image = Draw();
    const Color sky = RegionMean(image, 0, 0, 128, 4);
    const Color ground = RegionMean(image, 0, 66, 128, 72);
    EXPECT_GT(sky.b, sky.r + 0.05f) << "blue sky at the top";
    EXPECT_GT(ground.r, 0.25f) << "lit ground at the bottom";
    EXPECT_GT(ground.r, ground.b) << "the ground is not sky";
    // The stairs go up ahead in wood: warmer than the concrete ground around them.
    const Color stairs = RegionMean(image, 56, 36, 72, 46);
    EXPECT_GT(stairs.r - stairs.b, ground.r - ground.b + 0.03f) << "wood ahead";

    if (const char* file = std::getenv("TARROW_TEST_RANGE_IMAGE")) {
        auto large = Draw(1280, 720);
        engine::ScreenCapture::SetFrameReader([&](int) { return large; });
        engine::ScreenCapture::CaptureScreenshot(file);
    }
}

TEST_F(TestRangeLookTest, EveryColliderOfTheRangeHasAVisibleMeshOfItsSize) {
    Load();
    int boxes = 0;
    for (auto* renderer : world.FindObjectsOfType<engine::MeshRenderer>()) {
        ++boxes;
        ASSERT_NE(renderer->sharedMaterial(), nullptr) << renderer->gameObject().name;
        EXPECT_EQ(renderer->sharedMaterial()->shader, "Standard") << renderer->gameObject().name;
        auto* mesh = renderer->mesh();
        ASSERT_NE(mesh, nullptr) << renderer->gameObject().name;
        EXPECT_EQ(mesh->vertices.size(), 24u) << "a cube";
    }
    EXPECT_GE(boxes, 40);
}

}  // namespace
