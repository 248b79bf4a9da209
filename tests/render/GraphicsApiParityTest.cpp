// One shader source on both contexts: the Armory drawn on OpenGL 3.3 core and on OpenGL ES 3.0 gives the same
// picture, pixel for pixel within a small tolerance (the two compile the same GLSL to slightly different code).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/Scene.h"
#include "support/GlTestContext.h"
#include "support/WorldFixture.h"

namespace {

using testing_support::GlTestContext;

// Draws one world twice, through a new renderer each time, so that only the kind of context
// differs between the two pictures.
class GraphicsApiParity : public testing_support::WorldTest {
protected:
    // The world drawn by a fresh renderer on a context of that kind.
    engine::FrameImage DrawOn(bool gles, int width, int height) {
        std::string why;
        // The context comes before the renderer, because GL objects belong to the context they are
        // made in.
        if (!GlTestContext::AcquireKind(gles, why)) {
            // ASSERT macros need a void function, so a failure is recorded here and an empty image
            // returned; the caller's size checks then end the test.
            ADD_FAILURE() << "no " << (gles ? "ES 3.0" : "3.3 core") << " context: " << why;
            return {};
        }
        auto renderer = engine::RenderSystem::Create(why);
        if (!renderer) {
            ADD_FAILURE() << "the renderer cannot start: " << why;
            return {};
        }
        // Without this check, two contexts of the same kind would match and prove nothing.
        EXPECT_EQ(renderer->capabilities().api,
                  gles ? engine::GraphicsApi::OpenGLES30 : engine::GraphicsApi::OpenGL33Core);
        return renderer->RenderToImage(world, width, height);
    }
};

TEST_F(GraphicsApiParity, TheArmoryLooksTheSameOnEsAndCore) {
    if (GlTestContext::RunIsGles()) GTEST_SKIP() << "draws on both contexts itself; the core run has it";
    std::string why;
    // A machine with no core context skips the test, but a missing ES context fails it in DrawOn.
    if (!GlTestContext::AcquireKind(false, why)) GTEST_SKIP() << "No OpenGL 3.3 core context: " << why;
    auto& scenes = world.GetSubsystem<engine::SceneManager>();
    ASSERT_TRUE(scenes.Load("Armory"));
    scenes.FinishPendingLoad();
    // The world advances only here, not between the two draws, so both show the same moment.
    Frames(30);

    constexpr int kWidth = 320, kHeight = 180;
    const engine::FrameImage core = DrawOn(false, kWidth, kHeight);
    const engine::FrameImage es = DrawOn(true, kWidth, kHeight);
    // The loop below indexes both images by the core one's size, here 320 * 180 * 4 = 230400
    // bytes.
    ASSERT_EQ(core.rgba.size(), static_cast<std::size_t>(kWidth) * kHeight * 4);
    ASSERT_EQ(es.rgba.size(), core.rgba.size());

    int largest = 0, differing = 0;
    for (std::size_t i = 0; i < core.rgba.size(); i += 4) {
        int pixel = 0;
        // Red, green and blue only; alpha is not compared. A pixel counts by its worst channel:
        // differences of 1, 3 and 0 give 3.
        for (std::size_t c = 0; c < 3; ++c) pixel = std::max(pixel, std::abs(core.rgba[i + c] - es.rgba[i + c]));
        largest = std::max(largest, pixel);
        if (pixel > 2) ++differing;
    }
    EXPECT_LE(largest, 4) << "the largest difference of a pixel's channel, of 255";
    // 57600 / 200 allows 288 such pixels.
    EXPECT_LE(differing, kWidth * kHeight / 200) << "pixels differing by more than 2 of 255";
    if (const char* file = std::getenv("TARROW_API_PARITY_IMAGES")) {
        for (const auto* image : {&core, &es}) {
            engine::ScreenCapture::SetFrameReader([image](int) { return *image; });
            engine::ScreenCapture::CaptureScreenshot(std::string(file) + (image == &es ? "-es.png" : "-core.png"));
        }
        // The reader holds a pointer to an image local to this test, so it is cleared before that
        // image goes.
        engine::ScreenCapture::SetFrameReader({});
    }
}

}  // namespace
