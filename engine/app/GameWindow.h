// The game window and its main loop: an SDL2 window with an OpenGL 3.3 core context, the renderer and the
// debug overlay drawn into it, the SDL input source feeding the world, and real frame times stepping it.
// Everything runs on the main thread; one frame is events → input → world step → render → overlay → swap.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/app/DebugOverlay.h"
#include "engine/app/ScreenshotRequest.h"
#include "engine/app/WindowSettings.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class World;
class RenderSystem;
class InputSource;

// What the last windowed frame did, as the loop handed it on.
struct FrameReport {
    std::int64_t frame = 0;      // windowed frames run, from 1
    float measuredSeconds = 0;   // wall-clock time since the previous frame began
    float frameSeconds = 0;      // what the world was stepped by: the measured time within its maximum frame time
    int renderWidth = 0;         // the framebuffer size given to the renderer, in pixels
    int renderHeight = 0;
};

class GameWindow {
public:
    // Whether a window can be opened here at all (a display SDL can reach); false with SDL's reason in why.
    static bool DisplayAvailable(std::string& why);

    // Opens the window, makes its OpenGL 3.3 core context current, starts the renderer and the overlay, and
    // attaches the SDL input source to the world's input. Null, with what failed and what to do in error, when
    // there is no display or no such context. The world must outlive the window.
    static std::unique_ptr<GameWindow> Open(World& world, const WindowSettings& settings, std::string& error);
    // Stores in the preferences what changed while it was open (windowed size, fullscreen, vsync, target frame
    // rate), and closes it.
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // One frame (order in docs/engine-core.md). False, without stepping, once the game has ended: the window
    // was closed (or the session asked to quit) and the world has had its OnApplicationQuit; or the game asked
    // to quit (Application::Quit) during the previous frame.
    bool RunFrame();
    // Frames until the game ends; at most maxFrames when that is 0 or more.
    void Run(std::int64_t maxFrames = -1);
    bool running() const { return !m_Ended; }
    // Shows a world its owner steps itself (a replay, by its script's frame time): the window's events, then
    // render, overlay and swap, then a wait for the rest of frameSeconds, so that it plays at its own speed.
    // False once the window was closed (the world has had its OnApplicationQuit).
    bool ShowFrame(float frameSeconds);

    // Draws the world as it stands into the back buffer, with the overlay over it when includeOverlay and the
    // overlay is shown, and saves that picture as a PNG file (ScreenCapture::SaveImage): the frame as the player
    // sees it, anti-aliasing included. It is not shown. False, with the reason logged, when there is no picture
    // (a minimised window) or the file cannot be written.
    bool SaveScreenshot(const std::string& file, bool includeOverlay);
    bool SaveScreenshot(const ScreenshotRequest& request) {
        return SaveScreenshot(request.file, request.includeOverlay);
    }

    // Borderless at the desktop's resolution, or back to the windowed size (F11, Alt+Enter).
    void SetFullscreen(bool fullscreen);
    bool fullscreen() const { return m_Settings.fullscreen; }
    // Waits for the display's refresh at each swap; false if the driver refused (logged).
    bool SetVSync(bool on);
    bool vsync() const { return m_Settings.vsync; }
    // The windowed size; in fullscreen it applies on leaving it.
    void SetSize(int width, int height);

    // Called with the framebuffer's size once a frame is drawn, overlay included, just before it is shown: the
    // moment to read its pixels (captures, recordings, tests). An empty function removes it.
    using FrameDrawn = std::function<void(int width, int height)>;
    void SetFrameDrawn(FrameDrawn callback) { m_FrameDrawn = std::move(callback); }

    DebugOverlay& overlay() { return *m_Overlay; }
    RenderSystem& renderer() { return *m_Renderer; }
    const FrameReport& lastFrame() const { return m_LastFrame; }
    // SDL's id of the window, for events addressed to it.
    std::uint32_t windowID() const;

private:
    using Clock = std::chrono::steady_clock;
    GameWindow(World& world, const WindowSettings& settings);
    static int Watch(void* self, SDL_Event* event);
    void Handle(const SDL_Event& event);
    void SetMouseCaptured(bool captured);
    void ApplyCursorRequests();
    void WaitForTargetFrameRate();
    // Drains the window's events and acts on them; false when they closed it.
    bool TakeEvents();
    // Renders, draws the overlay and swaps; a minimised window draws nothing.
    void Present(float measuredSeconds, float frameSeconds);

    World& m_World;
    WindowSettings m_Settings;
    WindowSettings m_OpenedWith;  // what it opened with, to store only what changed since
    SDL_Window* m_Window = nullptr;
    void* m_Context = nullptr;
    bool m_VideoStarted = false;
    bool m_Opened = false;  // everything started: the watch is in and the settings are worth keeping
    std::unique_ptr<RenderSystem> m_Renderer;
    std::unique_ptr<DebugOverlay> m_Overlay;
    std::shared_ptr<InputSource> m_Input;

    std::mutex m_EventsMutex;
    std::vector<SDL_Event> m_Events;  // seen by the watch since the last frame
    bool m_CloseRequested = false;
    bool m_VSyncInEffect = false;  // what the driver gave, which may differ from m_Settings.vsync (what was asked)
    bool m_Ended = false;

    // What the window last did with the cursor, so that SDL is told only of changes.
    bool m_AppliedRelative = false, m_AppliedGrab = false, m_AppliedVisible = true, m_CursorApplied = false;

    FrameDrawn m_FrameDrawn;
    bool m_FirstFrame = true;
    Clock::time_point m_FrameStart;
    FrameReport m_LastFrame;
};

}  // namespace engine
