// A level opens on the view it settles to: the first drawn frame already shows the bare arms up, at the
// settings' field of view and through the lens as it stays, so that the picture does not jump as the level starts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "game/core/managers/GameplayManager.h"
#include "game/core/weapons/Arms.h"
#include "support/RenderTestSupport.h"

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 144;

// The share of pixels whose colour differs clearly between two pictures of one size.
float DifferingShare(const engine::FrameImage& a, const engine::FrameImage& b) {
    int differing = 0;
    for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
        int distance = 0;
        for (int c = 0; c < 3; ++c) distance += std::abs(a.rgba[i + c] - b.rgba[i + c]);
        differing += distance > 30;
    }
    return static_cast<float>(differing) / static_cast<float>(kWidth * kHeight);
}

class LevelStartView : public testing_support::RenderTest {};

TEST_F(LevelStartView, TheFirstFrameIsTheSettledView) {
    auto& scenes = world.GetSubsystem<engine::SceneManager>();
    ASSERT_TRUE(scenes.Load("Armory"));
    scenes.FinishPendingLoad();
    Step();
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    auto* gameplay = Tarrow::Core::Managers::GameplayManager::Instance();
    ASSERT_NE(gameplay, nullptr);
    EXPECT_FLOAT_EQ(camera->fieldOfView, gameplay->FieldOfView());
    auto* arms = world.FindObjectOfType<Tarrow::Core::Weapons::Arms>();
    ASSERT_NE(arms, nullptr);
    EXPECT_TRUE(arms->ArmsActive()) << "the arms a level starts with are in hand from its first frame";
    const engine::FrameImage first = Draw(kWidth, kHeight);

    Frames(59);
    const engine::FrameImage settled = Draw(kWidth, kHeight);
    // The arms breathe a little as the player stands; nothing else moves.
    EXPECT_LT(DifferingShare(first, settled), 0.02f);
    const engine::Color armsFirst = testing_support::RegionMean(first, 60, 110, 196, 144);
    const engine::Color armsSettled = testing_support::RegionMean(settled, 60, 110, 196, 144);
    EXPECT_TRUE(testing_support::ColorNear(armsFirst, armsSettled, 0.03f)) << "the sleeves fill the bottom";
}

}  // namespace
