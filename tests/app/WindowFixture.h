// A small real window over a fresh world, for the main-loop tests. They need a display (run them under
// `xvfb-run -a`); with none they are skipped, saying so.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "data/TempDir.h"
#include "engine/app/App.h"
#include "engine/core/World.h"
#include "engine/input/InputSubsystem.h"
#include "engine/prefs/Prefs.h"

namespace app_test {

class WindowTest : public ::testing::Test {
protected:
    tarrow_test::TempDir dir;
    engine::World world;
    std::unique_ptr<engine::GameWindow> window;
    bool m_HoldingDisplay = false;

    void SetUp() override {
        std::string why;
        if (!HoldDisplay(why))
            GTEST_SKIP() << "No display to open a window on (" << why << "); run the tests under xvfb-run -a";
        engine::Prefs::SetPath(dir / "preferences.sqlite3");
        engine::Application::SetTargetFrameRate(-1);
    }

    void TearDown() override {
        window.reset();
        engine::Prefs::SetPath({});
        engine::Application::SetTargetFrameRate(-1);
        if (m_HoldingDisplay) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The test keeps one connection to the display open throughout. An X server started without -noreset
    // resets when its last client leaves (the previous test's process), and refuses connections for a moment
    // while it does: a connection that fails with a display named is tried again for a while.
    bool HoldDisplay(std::string& why) {
        const bool named = (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) ||
                           (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"));
        for (int attempt = 0; attempt < (named ? 40 : 1); ++attempt) {
            if (attempt > 0) SDL_Delay(50);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                why = SDL_GetError();
                continue;
            }
            const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
            if (driver != "offscreen" && driver != "dummy") {
                m_HoldingDisplay = true;
                return true;
            }
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            why = "only SDL's \"" + driver + "\" video driver, which shows nothing";
        }
        return false;
    }

    // A small window that leaves the mouse alone unless asked, and does not wait for the display.
    static engine::WindowSettings Small() {
        engine::WindowSettings settings;
        settings.title = "Tarrow test";
        settings.width = 320;
        settings.height = 180;
        settings.vsync = false;
        settings.captureMouse = false;
        return settings;
    }

    // Tests go on only when it opened: ASSERT_TRUE(Open()).
    bool Open(const engine::WindowSettings& settings = Small()) {
        std::string error;
        window = engine::GameWindow::Open(world, settings, error);
        EXPECT_TRUE(window) << error;
        return window != nullptr;
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) ASSERT_TRUE(window->RunFrame());
    }

    // Runs frames until this much game time has gone by, doing `each` before every frame.
    template <class Each>
    void RunFor(double seconds, Each each) {
        const double end = world.time().time + seconds;
        // A stopped clock (a game paused by surprise) fails the test instead of hanging it.
        const int frameLimit = static_cast<int>(seconds * 600) + 10;
        for (int frame = 0; world.time().time < end; ++frame) {
            ASSERT_LT(frame, frameLimit) << "game time stood still for " << frame << " frames";
            each();
            ASSERT_TRUE(window->RunFrame());
        }
    }

    engine::InputSystem& input() { return world.GetSubsystem<engine::InputSubsystem>().system(); }

    void PushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint32 type = SDL_KEYDOWN) {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = window->windowID();
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
    }

    // A left click at a point of the window, from its top left.
    void PushClick(int x = 10, int y = 10) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.windowID = window->windowID();
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = 1;
            event.button.x = x;
            event.button.y = y;
            SDL_PushEvent(&event);
        }
    }
};

}  // namespace app_test
