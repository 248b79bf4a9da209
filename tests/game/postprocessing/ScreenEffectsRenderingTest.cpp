// The screen effects drawn with their real shaders and generated textures: blood creeps in from the edges and
// reddens the picture as the amount grows; the lens distortion gently magnifies the middle with the default terms.
#include <gtest/gtest.h>

#include "game/postprocessing/BloodSplashEffect.h"
#include "game/postprocessing/LensDistortionEffect.h"
#include "support/RenderTestSupport.h"

namespace {

using engine::Color;
using testing_support::ColorNear;
using testing_support::kImageHeight;
using testing_support::kImageWidth;
using testing_support::RegionMean;
using Tarrow::PostProcessing::BloodSplashEffect;
using Tarrow::PostProcessing::LensDistortionEffect;

// How much redder than its other channels a colour is.
float Redness(Color c) { return c.r - (c.g + c.b) * 0.5f; }

class ScreenEffectsRendering : public testing_support::RenderTest {
protected:
    engine::Camera* camera = nullptr;
    void SetUp() override {
        RenderTest::SetUp();
        // A skip raised in the base SetUp ends only that function. Without this check the camera
        // would be made although the test is being skipped.
        if (IsSkipped()) return;
        // The grey background has equal channels, so its redness is 0 and any red in the mean
        // comes from the effect.
        camera = MakeCamera({0, 0, -3}, Color(0.5f, 0.5f, 0.5f));
    }
    Color Whole(const engine::FrameImage& image) { return RegionMean(image, 0, 0, kImageWidth, kImageHeight); }
};

TEST_F(ScreenEffectsRendering, FullBloodIsVisiblyRedderThanNone) {
    // Drawn before the effect exists, as the reference for a blood amount of 0.
    const Color plain = Whole(Draw());
    auto* blood = camera->gameObject().AddComponent<BloodSplashEffect>();
    blood->SetBloodAmount(0);
    const auto clean = Draw();
    EXPECT_TRUE(ColorNear(Whole(clean), plain, 0.01f)) << "no blood leaves the picture as it was";
    blood->SetBloodAmount(1);
    const auto covered = Draw();
    // Compares means over the whole picture: a mean of (0.6, 0.3, 0.3), for instance, has a
    // redness of 0.3.
    EXPECT_GT(Redness(Whole(covered)), Redness(Whole(clean)) + 0.2f)
        << "red " << Whole(covered).r << ", green " << Whole(covered).g << ", blue " << Whole(covered).b;
}

TEST_F(ScreenEffectsRendering, BloodCreepsInFromTheEdges) {
    auto* blood = camera->gameObject().AddComponent<BloodSplashEffect>();
    blood->SetBloodAmount(0.3f);
    const auto image = Draw();
    // Only the block at the image's (0, 0) corner is sampled and stands for the edges.
    const Color corners = RegionMean(image, 0, 0, 16, 10);
    const Color middle = RegionMean(image, 56, 30, 72, 42);
    EXPECT_GT(Redness(corners), Redness(middle) + 0.1f) << "a little blood stains the edges first";
    EXPECT_TRUE(ColorNear(middle, Color(0.5f, 0.5f, 0.5f), 0.05f)) << "and leaves the middle clear";
}

TEST_F(ScreenEffectsRendering, TheLensDistortionMagnifiesTheMiddle) {
    // An unlit material keeps the cube plain red, so the pixel count does not depend on lighting.
    MakeCube({0, 0, 0}, MakeMaterial("Unlit/Color", Color::red()), {0.5f, 0.5f, 0.5f});
    // The cube's width in pixels along the middle row.
    auto width = [](const engine::FrameImage& image) {
        // Counts red pixels instead of looking for edges; the tolerance of 0.2 drops strongly
        // blended border pixels.
        int red = 0;
        for (int x = 0; x < kImageWidth; ++x)
            red += ColorNear(testing_support::PixelAt(image, x, kImageHeight / 2), Color::red(), 0.2f) ? 1 : 0;
        return red;
    };
    const int plain = width(Draw());
    // A cube of very few pixels would make the 8 percent growth below smaller than one pixel. With
    // 25 pixels, more than 27 are needed, so at least 28.
    ASSERT_GT(plain, 4);
    auto* lens = camera->gameObject().AddComponent<LensDistortionEffect>();
    const int distorted = width(Draw());
    EXPECT_GT(distorted, plain * 1.08f) << "the middle is magnified: " << plain << " pixels became " << distorted;
    // Both terms have to be 0 for the picture to return to exactly the plain width.
    lens->m_Distortion = 0;
    lens->m_CubicDistortion = 0;
    EXPECT_EQ(width(Draw()), plain) << "no distortion without its terms";
}

}  // namespace
