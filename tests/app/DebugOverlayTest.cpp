// The debug overlay: F3 shows and hides it, it says what the frame cost and what the game's sections report,
// and the game hears every key whether it is shown or not.
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <vector>

#include "app/WindowFixture.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"

namespace {

using app_test::WindowTest;
using engine::KeyCode;

// The finished frame, overlay included, rows from the bottom up as OpenGL reads them (RGBA, which ES reads too).
std::vector<unsigned char> ReadFrame(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Pixels that differ between two pictures within the top-left corner of the screen.
int DifferingInTopLeft(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int width,
                       int height, int side) {
    int differing = 0;
    for (int y = height - side; y < height; ++y)
        for (int x = 0; x < side; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
            if (a[at] != b[at] || a[at + 1] != b[at + 1] || a[at + 2] != b[at + 2]) ++differing;
        }
    return differing;
}

// With TARROW_TEST_SCREENSHOTS naming a folder, the pictures are kept there to be looked at.
void Keep(const char* name, const std::vector<unsigned char>& pixels, int width, int height) {
    const char* folder = std::getenv("TARROW_TEST_SCREENSHOTS");
    if (!folder || !*folder) return;
    stbi_flip_vertically_on_write(1);
    const std::string path = std::string(folder) + "/" + name + ".png";
    EXPECT_NE(stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4), 0) << path;
}

// On OpenGL 3.3 core and, with --gles, on OpenGL ES 3.0.
class OverlayOnEachContext : public WindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OverlayOnEachContext, F3TogglesTheOverlayWhichSaysWhatTheFrameCost) {
    engine::WindowSettings settings = Small();
    settings.width = 480;
    settings.height = 270;
    settings.gles = GetParam();
    ASSERT_TRUE(Open(settings));
    EXPECT_EQ(epoxy_is_desktop_gl(), !GetParam());
    EXPECT_EQ(window->renderer().capabilities().api,
              GetParam() ? engine::GraphicsApi::OpenGLES30 : engine::GraphicsApi::OpenGL33Core);
    std::vector<unsigned char> frame;
    window->SetFrameDrawn([&](int width, int height) {
        ASSERT_EQ(width, 480);
        ASSERT_EQ(height, 270);
        frame = ReadFrame(width, height);
    });
    int sectionCalls = 0;
    window->overlay().AddSection("Player", [&](engine::World&, std::vector<std::string>& lines) {
        ++sectionCalls;
        lines.push_back("Idle at (0.00, 0.91, 0.00)");
    });
    window->overlay().AddSection("Nothing to say", [](engine::World&, std::vector<std::string>&) {});
    Frames(2);
    EXPECT_FALSE(window->overlay().visible());
    EXPECT_EQ(sectionCalls, 0) << "a hidden overlay asks nothing of the game";
    const std::vector<unsigned char> hidden = frame;

    PushKey(SDLK_F3);
    Frames(2);
    ASSERT_TRUE(window->overlay().visible());
    EXPECT_EQ(sectionCalls, 2);
    const std::vector<std::string>& lines = window->overlay().lastLines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_NE(lines[0].find("frame "), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("draw calls 0, triangles 0"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], "480 x 270");
    EXPECT_EQ(lines[3], "Player:");
    EXPECT_EQ(lines[4], "  Idle at (0.00, 0.91, 0.00)");
    EXPECT_EQ(lines.size(), 5u) << "a section with nothing to say is left out";
    const std::vector<unsigned char> shown = frame;
    EXPECT_GT(DifferingInTopLeft(hidden, shown, 480, 270, 120), 500) << "the overlay draws in the top-left corner";
    Keep(GetParam() ? "overlay-hidden-gles" : "overlay-hidden", hidden, 480, 270);
    Keep(GetParam() ? "overlay-shown-gles" : "overlay-shown", shown, 480, 270);

    PushKey(SDLK_F3);
    Frames(2);
    EXPECT_FALSE(window->overlay().visible());
    EXPECT_EQ(DifferingInTopLeft(hidden, frame, 480, 270, 120), 0);
}

INSTANTIATE_TEST_SUITE_P(Context, OverlayOnEachContext, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Gles" : "Core"; });

TEST_F(WindowTest, TheGameHearsKeysAndClicksWhetherTheOverlayIsShownOrNot) {
    ASSERT_TRUE(Open());
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "overlay shown" : "overlay hidden");
        window->overlay().SetVisible(shown);
        // Down and up within one frame, so that another window taking the focus meanwhile changes nothing.
        PushKey(SDLK_w);
        PushKey(SDLK_w, KMOD_NONE, SDL_KEYUP);
        PushClick();
        Frames(1);
        EXPECT_TRUE(engine::Input::GetKeyDown(KeyCode::W));
        EXPECT_TRUE(engine::Input::GetKeyUp(KeyCode::W));
        EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
        EXPECT_TRUE(engine::Input::GetMouseButtonUp(0));
    }
}

}  // namespace
