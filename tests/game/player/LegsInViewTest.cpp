// The player's own legs seen from his eyes: looking down in the test range while walking, the legs model fills
// the bottom of the view, and without it the ground shows there. Set TARROW_TEST_SCREENSHOTS to a folder to keep
// the pictures (legs-walking.png, legs-crouched.png; 640×360) for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "game/core/player/LegsAnimator.h"
#include "game/player/TestRangeFixture.h"
#include "support/GlTestContext.h"
#include "support/RenderTestSupport.h"

namespace {

using engine::Color;
using testing_support::RegionMean;

class LegsInViewTest : public testing_support::TestRangeTest {
protected:
    std::unique_ptr<engine::RenderSystem> renderer;
    Tarrow::Core::Player::LegsAnimator* legs = nullptr;

    void SetUp() override {
        std::string why;
        if (!testing_support::GlTestContext::Acquire(why)) GTEST_SKIP() << "No OpenGL 3.3 context to render with: " << why;
        std::string error;
        renderer = engine::RenderSystem::Create(error);
        if (!renderer) GTEST_SKIP() << "The renderer cannot start: " << error;
        Enter("Spot Open Ground");
        ASSERT_FALSE(HasFatalFailure());
        legs = player->GetComponent<Tarrow::Core::Player::LegsAnimator>();
        ASSERT_NE(legs, nullptr) << "the player template carries the legs animator";
        ASSERT_TRUE(legs->m_Animator);
    }

    // Degrees the view looks below the horizon.
    float LookingDown() {
        const engine::Vector3 forward = player->m_MainCamera->forward();
        return std::asin(std::clamp(-forward.y, -1.0f, 1.0f)) * engine::Mathf::Rad2Deg;
    }
    // Looking down by about `degrees`.
    void LookDown(float degrees) {
        LookUp(-0.2f);
        ASSERT_TRUE(Until([&] { return LookingDown() >= degrees; }, 5.0f));
        LookUp(0.0f);
        Seconds(0.2f);
    }
    engine::FrameImage Draw(int width = testing_support::kImageWidth, int height = testing_support::kImageHeight) {
        return renderer->RenderToImage(world, width, height);
    }
    // The bottom middle of the view, where the legs are when looking down, with the legs and without them.
    void ExpectLegsInView(const char* picture) {
        const auto withLegs = Draw();
        engine::GameObject& model = legs->m_Animator->gameObject();
        model.SetActive(false);
        const auto withoutLegs = Draw();
        model.SetActive(true);
        const Color legsSeen = RegionMean(withLegs, 44, 40, 84, 72);
        const Color ground = RegionMean(withoutLegs, 44, 40, 84, 72);
        const float difference = std::abs(legsSeen.r - ground.r) + std::abs(legsSeen.g - ground.g) + std::abs(legsSeen.b - ground.b);
        EXPECT_GT(difference, 0.15f) << "the legs change the bottom of the view";
        if (const char* folder = std::getenv("TARROW_TEST_SCREENSHOTS"); folder && *folder) {
            auto large = Draw(640, 360);
            engine::ScreenCapture::SetFrameReader([&](int) { return large; });
            engine::ScreenCapture::CaptureScreenshot(std::string(folder) + "/" + picture);
            engine::ScreenCapture::SetFrameReader({});
        }
    }
};

TEST_F(LegsInViewTest, LookingDownWhileWalkingShowsTheLegsWalking) {
    LookDown(70);
    EXPECT_NEAR(LookingDown(), 70.0f, 5.0f);
    Hold("w");
    Seconds(1.2f);  // the right foot is out ahead then
    ASSERT_EQ(player->State(), Tarrow::Core::Player::MotionState::Walking);
    EXPECT_GT(legs->m_VerticalVelocity, 0.9f);
    EXPECT_TRUE(legs->m_Animator->GetCurrentAnimatorStateInfo(0).IsName("Walk") ||
                legs->m_Animator->GetNextAnimatorStateInfo(0).IsName("Walk"));
    ExpectLegsInView("legs-walking.png");
}

TEST_F(LegsInViewTest, LookingDownWhileCrouchWalkingShowsTheKneesBent) {
    LookDown(70);
    Tap("left ctrl");
    Hold("w");
    Seconds(1.5f);
    ASSERT_EQ(player->State(), Tarrow::Core::Player::MotionState::Crouched);
    EXPECT_TRUE(legs->m_Animator->GetCurrentAnimatorStateInfo(0).IsName("CrouchWalk"));
    ExpectLegsInView("legs-crouched.png");
}

}  // namespace
