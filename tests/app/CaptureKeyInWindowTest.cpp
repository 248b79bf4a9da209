// The C key's screenshots in a real window: two presses write Screenshot0.png and Screenshot1.png at twice the
// window's size, showing what the window shows.
#include <SDL.h>

#include <filesystem>

#include "app/WindowFixture.h"
#include "engine/core/Core.h"
#include "engine/render/Camera.h"
#include "engine/render/Screenshot.h"
#include "game/scripting/CaptureScreenshot.h"
#include "support/PngSize.h"

namespace {

using app_test::WindowTest;

TEST_F(WindowTest, TheCKeyTwiceWritesTwoNumberedPicturesAtTwiceTheWindowsSize) {
    const std::filesystem::path folder = dir / "captures";
    engine::ScreenCapture::SetCaptureFolder(folder.string());
    engine::GameObject* camera = world.CreateGameObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>();
    world.CreateGameObject("Capture")->AddComponent<CaptureScreenshot>();
    ASSERT_TRUE(Open());
    Frames(2);
    for (int press = 0; press < 2; ++press) {
        // Down and up within one frame, so that another window taking the focus meanwhile changes nothing.
        PushKey(SDLK_c);
        PushKey(SDLK_c, KMOD_NONE, SDL_KEYUP);
        Frames(1);
    }
    Frames(1);
    const int width = window->lastFrame().renderWidth, height = window->lastFrame().renderHeight;
    for (const char* name : {"Screenshot0.png", "Screenshot1.png"}) {
        const testing_support::PngSize size = testing_support::ReadPngSize(folder / name);
        EXPECT_EQ(size.width, 2 * width) << name;
        EXPECT_EQ(size.height, 2 * height) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "Screenshot2.png"));
    engine::ScreenCapture::SetCaptureFolder("");
}

}  // namespace
