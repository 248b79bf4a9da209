// The game window's main loop: its context, frame times, quitting, size, fullscreen and cursor.
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/WindowFixture.h"
#include "engine/core/Core.h"
#include "engine/core/Reflection.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/QualitySettings.h"

namespace {

using app_test::WindowTest;
using engine::CursorLockMode;

// A global, because the listeners belong to worlds and are not kept by the tests. Each test that
// uses it sets it to 0 first.
int g_quitCalls = 0;
class QuitListener : public engine::Behaviour {
public:
    void OnApplicationQuit() override { ++g_quitCalls; }
};

// Sleeps for at least this long and maybe longer on a busy machine, so the tests check lower
// bounds closely and upper bounds loosely.
void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

}  // namespace
// Nothing is listed because the engine calls OnApplicationQuit as a virtual method, not by name.
TARROW_REFLECT(QuitListener, engine::Behaviour, [](auto&) {});

namespace {

TEST_F(WindowTest, OpensACoreContextAndStepsTheWorldByRealClampedFrameTimes) {
    ASSERT_TRUE(Open());
    EXPECT_GE(epoxy_gl_version(), 33);
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT) << "profile mask " << profile;

    // The first frame has nothing to measure from.
    const auto beforeFirst = std::chrono::steady_clock::now();
    ASSERT_TRUE(window->RunFrame());
    EXPECT_FLOAT_EQ(world.time().unscaledDeltaTime, 1.0f / 60.0f);
    EXPECT_EQ(world.time().frameCount, 1);

    // A frame takes the time that really went by (at most what passed since the first began: a loaded machine or
    // a sanitizer build may take long over the first frame's drawing, even past the usual maximum frame time,
    // which is lifted here so that the clamp below is the only one)...
    world.time().maximumDeltaTime = 10.0f;
    Sleep(0.05);
    ASSERT_TRUE(window->RunFrame());
    const std::chrono::duration<float> sinceFirst = std::chrono::steady_clock::now() - beforeFirst;
    EXPECT_GE(window->lastFrame().measuredSeconds, 0.05f);
    EXPECT_LE(window->lastFrame().measuredSeconds, sinceFirst.count());
    EXPECT_FLOAT_EQ(world.time().unscaledDeltaTime, window->lastFrame().measuredSeconds);

    // ...up to the world's maximum frame time.
    world.time().maximumDeltaTime = 0.1f;
    Sleep(0.25);
    ASSERT_TRUE(window->RunFrame());
    EXPECT_GE(window->lastFrame().measuredSeconds, 0.25f);
    EXPECT_FLOAT_EQ(window->lastFrame().frameSeconds, 0.1f);
    EXPECT_FLOAT_EQ(world.time().unscaledDeltaTime, 0.1f);
    EXPECT_FLOAT_EQ(world.time().deltaTime, 0.1f);

    // A target frame rate holds each frame to its share of a second; -1 lets them run free again.
    engine::Application::SetTargetFrameRate(20);
    Frames(3);
    EXPECT_GE(window->lastFrame().measuredSeconds, 0.049f);
    engine::Application::SetTargetFrameRate(-1);
    float fastest = 1.0f;
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(window->RunFrame());
        fastest = std::min(fastest, window->lastFrame().measuredSeconds);
    }
    EXPECT_LT(fastest, 0.049f) << "no longer held to a twentieth of a second";
    EXPECT_EQ(world.time().frameCount, 9);
}

// Both ways of closing must behave alike, so the one test runs once for each.
struct QuitCase {
    const char* name;
    Uint32 type;  // SDL_QUIT, or SDL_WINDOWEVENT for the window's close button
};

class WindowQuit : public WindowTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(WindowQuit, SendsOnApplicationQuitOnceAndEndsTheLoop) {
    ASSERT_TRUE(Open());
    world.CreateGameObject("Listener")->AddComponent<QuitListener>();
    g_quitCalls = 0;
    Frames(2);
    SDL_Event event{};
    event.type = GetParam().type;
    if (event.type == SDL_WINDOWEVENT) {
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        // A close event is addressed to one window by its ID, while a plain SDL_QUIT names none.
        event.window.windowID = window->windowID();
    }
    SDL_PushEvent(&event);
    EXPECT_FALSE(window->RunFrame());
    EXPECT_EQ(g_quitCalls, 1);
    EXPECT_EQ(world.time().frameCount, 2) << "the frame that saw the quit steps nothing";
    EXPECT_FALSE(window->running());
    // Once ended, the loop stays ended: further calls to RunFrame or Run return without stepping
    // or sending the message a second time.
    EXPECT_FALSE(window->RunFrame());
    window->Run();
    EXPECT_EQ(g_quitCalls, 1);
}

INSTANTIATE_TEST_SUITE_P(App, WindowQuit,
                         ::testing::Values(QuitCase{"quit_event", SDL_QUIT},
                                           QuitCase{"close_button", SDL_WINDOWEVENT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, TheGameAskingToQuitEndsTheLoopAfterItsFrame) {
    ASSERT_TRUE(Open());
    world.CreateGameObject("Listener")->AddComponent<QuitListener>();
    g_quitCalls = 0;
    Frames(1);
    // This only asks; the quit is carried out by the next RunFrame, which sends the message and
    // returns false.
    engine::Application::Quit();
    EXPECT_FALSE(window->RunFrame());
    EXPECT_EQ(g_quitCalls, 1);

    // Running out of frames ends the game the same way.
    engine::World other;
    std::string error;
    // The first window is closed before another is opened on the second world.
    window.reset();
    window = engine::GameWindow::Open(other, Small(), error);
    ASSERT_TRUE(window) << error;
    other.CreateGameObject("Listener")->AddComponent<QuitListener>();
    window->Run(3);
    EXPECT_EQ(other.time().frameCount, 3);
    // One call from each world's listener: the first world's is not told again when the second
    // game ends.
    EXPECT_EQ(g_quitCalls, 2);
    // `other` is local while the window belongs to the fixture, so the window must go before the
    // world it steps.
    window.reset();
}

TEST_F(WindowTest, ResizeAndFullscreenReachTheFramebufferSizeGivenToTheRenderer) {
    ASSERT_TRUE(Open());
    Frames(1);
    EXPECT_EQ(window->lastFrame().renderWidth, 320);
    EXPECT_EQ(window->lastFrame().renderHeight, 180);

    window->SetSize(400, 240);
    Frames(2);
    EXPECT_EQ(window->lastFrame().renderWidth, 400);
    EXPECT_EQ(window->lastFrame().renderHeight, 240);

    SDL_DisplayMode desktop{};
    // Fullscreen takes the desktop's own size, which differs between machines and so is asked for
    // here.
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
    PushKey(SDLK_F11);
    Frames(3);
    EXPECT_TRUE(window->fullscreen());
    EXPECT_EQ(window->lastFrame().renderWidth, desktop.w);
    EXPECT_EQ(window->lastFrame().renderHeight, desktop.h);

    // Alt+Enter toggles too, back to the windowed size.
    PushKey(SDLK_RETURN, KMOD_LALT);
    Frames(3);
    EXPECT_FALSE(window->fullscreen());
    // The size returned to is the last one set, not the 320 x 180 the window was opened with.
    EXPECT_EQ(window->lastFrame().renderWidth, 400);
    EXPECT_EQ(window->lastFrame().renderHeight, 240);
    // Enter alone is the game's.
    PushKey(SDLK_RETURN);
    Frames(2);
    EXPECT_FALSE(window->fullscreen());
}

TEST_F(WindowTest, RemembersWhatThePlayerChangedInThePreferences) {
    using engine::WindowSettings;
    engine::WindowSettings settings = Small();
    // Differs from the 50 set later, so the stored value shows which of the two was kept.
    settings.targetFrameRate = 48;
    ASSERT_TRUE(Open(settings));
    window->SetSize(400, 240);
    engine::Application::SetTargetFrameRate(50);
    Frames(2);
    // The window is closed before the preferences are read back, as at the end of a real session.
    window.reset();
    const WindowSettings stored = WindowSettings::FromPrefs();
    EXPECT_EQ(stored.width, 400);
    EXPECT_EQ(stored.height, 240);
    EXPECT_EQ(stored.targetFrameRate, 50);
    // What it was only opened with (vsync off, say, from the command line) is not kept.
    EXPECT_FALSE(engine::Prefs::HasKey(WindowSettings::kVSyncKey));
    EXPECT_FALSE(engine::Prefs::HasKey(WindowSettings::kFullscreenKey));

    // A stored size no window can have is left for the default.
    engine::Prefs::SetInt(WindowSettings::kWidthKey, 0);
    engine::Prefs::SetString(WindowSettings::kHeightKey, "tall");
    engine::LogCapture log;
    const WindowSettings fallback = WindowSettings::FromPrefs();
    EXPECT_EQ(fallback.width, WindowSettings().width);
    EXPECT_EQ(fallback.height, WindowSettings().height);
    // One warning for each bad key: the zero width and the height that is not a number fall back
    // independently.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 2);
}

TEST_F(WindowTest, OpensAtItsQualityLevelAndKeepsTheOneThePlayerChose) {
    using engine::QualitySettings;
    using engine::WindowSettings;
    // The quality level is shared by the whole process, so it is noted here and put back at the
    // end for the tests that follow.
    const int before = QualitySettings::GetQualityLevel();
    engine::WindowSettings settings = Small();
    settings.qualityLevel = 0;
    ASSERT_TRUE(Open(settings));
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    Frames(1);
    window.reset();
    // Opened with it, not chosen: nothing stored.
    EXPECT_FALSE(engine::Prefs::HasKey(WindowSettings::kQualityLevelKey));

    ASSERT_TRUE(Open(settings));
    // Changed while the window is open, which is what makes it the player's choice and has it
    // stored on closing.
    QualitySettings::SetQualityLevel(1);
    Frames(1);
    window.reset();
    EXPECT_EQ(WindowSettings::FromPrefs().qualityLevel, 1);

    // A stored level that does not exist is left for the current one, with a warning.
    engine::Prefs::SetInt(WindowSettings::kQualityLevelKey, 99);
    engine::LogCapture log;
    EXPECT_EQ(WindowSettings::FromPrefs().qualityLevel, QualitySettings::GetQualityLevel());
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1);
    QualitySettings::SetQualityLevel(before);
}

TEST_F(WindowTest, CursorLockReachesSdlEscFreesTheMouseAndAClickTakesItAgain) {
    engine::WindowSettings settings = Small();
    settings.captureMouse = true;
    ASSERT_TRUE(Open(settings));
    Frames(1);
    EXPECT_EQ(input().cursorLockState(), CursorLockMode::Locked);
    EXPECT_FALSE(input().cursorVisible());
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);

    PushKey(SDLK_ESCAPE);
    Frames(1);
    EXPECT_EQ(input().cursorLockState(), CursorLockMode::None);
    EXPECT_TRUE(input().cursorVisible());
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
    // SDL_QUERY asks for the cursor's state without changing it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    // The click takes the mouse back because the window was opened with captureMouse on.
    PushClick();
    Frames(1);
    EXPECT_EQ(input().cursorLockState(), CursorLockMode::Locked);
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

    // What game code asks of the input layer reaches the window the same way: confined is a mouse grab.
    SDL_Window* sdlWindow = SDL_GetWindowFromID(window->windowID());
    engine::Input::SetCursorLockState(CursorLockMode::Confined);
    Frames(1);
    // Confined keeps the pointer inside the window but lets it move there, so relative mode, which
    // belongs to Locked, has to be off.
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
    EXPECT_TRUE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_MOUSE_GRABBED);
    engine::Input::SetCursorLockState(CursorLockMode::None);
    Frames(1);
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
    EXPECT_FALSE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_MOUSE_GRABBED);
    window.reset();
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE) << "a closed window leaves the mouse free";
}

TEST_F(WindowTest, AWindowThatLeavesTheMouseAloneIgnoresClicks) {
    // Opened without asking for captureMouse, unlike the test above, so the click must reach no
    // locking at all.
    ASSERT_TRUE(Open());
    Frames(1);
    PushClick();
    Frames(1);
    EXPECT_EQ(input().cursorLockState(), CursorLockMode::None);
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
}

}  // namespace
