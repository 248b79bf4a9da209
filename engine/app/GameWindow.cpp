// The window's events are seen through an SDL event watch, as the input source sees its own: whoever drains
// SDL's queue, the window hears every quit, resize and key. Each frame drains the queue so that it cannot fill.
#include "engine/app/GameWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <thread>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Memory.h"
#include "engine/core/World.h"
#include "engine/input/InputSubsystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"

namespace engine {
namespace {

// The first frame has no previous one to measure from: it counts as one frame at the target rate, or 1/60 s.
constexpr float kFirstFrameSeconds = 1.0f / 60.0f;
// Nobody sees a minimised window: the game goes on, but without drawing and at no more than this rate.
constexpr double kHiddenFrameRate = 30.0;

std::string NoDisplayMessage(const std::string& why) {
    return "no display to open the game window on (" + why +
           "); set DISPLAY to a running X server (or WAYLAND_DISPLAY), or run with --headless";
}

std::chrono::steady_clock::duration FramePeriod(double framesPerSecond) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / framesPerSecond));
}

bool IsAltHeld(Uint16 mod) { return (mod & KMOD_ALT) != 0; }

const char* ContextName(bool gles) { return gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core"; }

// The context the next window gets: desktop OpenGL 3.3 core, or OpenGL ES 3.0 as phones offer.
void RequestContext(bool gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, gles ? 0 : SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
}

// Whether the current context is what was asked for: a driver may hand out less.
bool ContextIsUsable(bool gles, std::string& why) {
    const int version = epoxy_gl_version();
    const std::string given = std::string(epoxy_is_desktop_gl() ? "OpenGL " : "OpenGL ES ") +
                              std::to_string(version / 10) + "." + std::to_string(version % 10);
    if (gles) {
        if (!epoxy_is_desktop_gl() && version >= 30) return true;
        why = "the graphics driver gave " + given + " where --gles needs OpenGL ES 3.0";
        return false;
    }
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    const bool core = (profile & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
    if (epoxy_is_desktop_gl() && version >= 33 && core) return true;
    why = "the graphics driver gave " + given + (core ? " core" : "") + " where the game needs OpenGL 3.3 core";
    return false;
}

bool IsSet(const char* variable) {
    const char* value = SDL_getenv(variable);
    return value && *value;
}

// Why the displays the environment names could not be had.
std::string UnreachableDisplays() {
    if (IsSet("DISPLAY"))
        return std::string("the X server DISPLAY names, \"") + SDL_getenv("DISPLAY") + "\", cannot be reached";
    if (IsSet("WAYLAND_DISPLAY"))
        return std::string("the Wayland display \"") + SDL_getenv("WAYLAND_DISPLAY") + "\" cannot be reached";
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
}

// Starts SDL's video on the displays the environment names. Left to itself SDL would try every driver it has,
// printing the Wayland library's complaints on the way, and end on drivers that draw nowhere ("offscreen",
// "dummy"): those count only when asked for by name through SDL_VIDEODRIVER.
bool StartVideo(std::string& why) {
    const bool driverAsked = IsSet("SDL_VIDEODRIVER");
    if (!driverAsked) {
        std::string drivers;
        if (IsSet("DISPLAY")) drivers = "x11";
        if (IsSet("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
        if (drivers.empty()) {
            why = UnreachableDisplays();
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = driverAsked ? std::string(SDL_GetError()) : UnreachableDisplays() + "; SDL says: " + SDL_GetError();
        return false;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !driverAsked) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        why = UnreachableDisplays();
        return false;
    }
    return true;
}

}  // namespace

bool GameWindow::DisplayAvailable(std::string& why) {
    if (!StartVideo(why)) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

GameWindow::GameWindow(World& world, const WindowSettings& settings) : m_World(world), m_Settings(settings) {}

std::unique_ptr<GameWindow> GameWindow::Open(World& world, const WindowSettings& settings, std::string& error) {
    KeepFreedMemory();  // a frame's freed memory is next frame's: faulting it in again costs more than keeping it
    std::unique_ptr<GameWindow> window(new GameWindow(world, settings));
    WindowSettings& wanted = window->m_Settings;
    wanted.width = std::clamp(wanted.width, WindowSettings::kMinSide, WindowSettings::kMaxSide);
    wanted.height = std::clamp(wanted.height, WindowSettings::kMinSide, WindowSettings::kMaxSide);

    // A fullscreen game that minimises whenever another window takes the focus is hard to come back to.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (std::string why; !StartVideo(why)) {
        error = NoDisplayMessage(why);
        return nullptr;
    }
    window->m_VideoStarted = true;

    RequestContext(wanted.gles);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // The quality level decides the samples per pixel, which only the context's creation can ask for.
    if (wanted.qualityLevel >= 0) QualitySettings::SetQualityLevel(wanted.qualityLevel);
    wanted.qualityLevel = QualitySettings::GetQualityLevel();
    if (!QualitySettings::SetRenderScale(wanted.renderScale)) wanted.renderScale = QualitySettings::renderScaleSetting();
    const int samples = QualitySettings::current().antiAliasing;
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (wanted.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window->m_Window = SDL_CreateWindow(wanted.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        wanted.width, wanted.height, flags);
    if (!window->m_Window && samples > 0) {
        Log::Info("Window: no {}-sample anti-aliasing here ({}); opening without", samples, SDL_GetError());
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        window->m_Window = SDL_CreateWindow(wanted.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                            wanted.width, wanted.height, flags);
    }
    if (!window->m_Window) {
        error = std::string("the game window could not be opened with an ") + ContextName(wanted.gles) +
                " context: " + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window->m_Window, WindowSettings::kMinSide, WindowSettings::kMinSide);
    window->m_Context = SDL_GL_CreateContext(window->m_Window);
    if (!window->m_Context) {
        error = std::string("no ") + ContextName(wanted.gles) + " context for the game window (" +
                (wanted.gles ? "the graphics driver offers no OpenGL ES 3; run without --gles"
                             : "the graphics driver is too old, or offers only a compatibility profile") +
                "): " + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(window->m_Window, window->m_Context);
    if (std::string why; !ContextIsUsable(wanted.gles, why)) {
        error = why;
        return nullptr;
    }
    window->SetVSync(wanted.vsync);
    Application::SetTargetFrameRate(wanted.targetFrameRate);
    GLint samplesGiven = 0;
    glGetIntegerv(GL_SAMPLES, &samplesGiven);

    std::string why;
    window->m_Renderer = RenderSystem::Create(why);
    if (!window->m_Renderer) {
        error = "the renderer could not start: " + why;
        return nullptr;
    }
    window->m_Overlay = DebugOverlay::Create(window->m_Window, window->m_Context, why);
    if (!window->m_Overlay) {
        error = why;
        return nullptr;
    }

    SDL_AddEventWatch(&GameWindow::Watch, window.get());
    window->m_Opened = true;
    window->m_OpenedWith = window->m_Settings;
    if (wanted.playerInput) {
        window->m_Input = MakeSdlInputSource();
        world.GetSubsystem<InputSubsystem>().AddSource(window->m_Input);
    }
    if (wanted.captureMouse) window->SetMouseCaptured(true);
    window->ApplyCursorRequests();
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window->m_Window, &width, &height);
    const bool vsyncAsked = window->m_Settings.vsync;
    Log::Info("Window: {}x{}{}, OpenGL {} ({}), vsync {}{}, target frame rate {}", width, height,
              wanted.fullscreen ? " fullscreen" : "", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)), window->m_VSyncInEffect ? "on" : "off",
              window->m_VSyncInEffect == vsyncAsked ? "" : vsyncAsked ? " (asked on)" : " (asked off)",
              Application::targetFrameRate() > 0 ? std::to_string(Application::targetFrameRate()) : "unlimited");
    auto describeSamples = [](int count) { return count > 0 ? std::to_string(count) + "x" : std::string("no"); };
    Log::Info("Window: quality level \"{}\", {} anti-aliasing{}", QualitySettings::current().name,
              describeSamples(samplesGiven),
              samplesGiven == samples ? "" : " (the level asks " + describeSamples(samples) + ")");
    return window;
}

GameWindow::~GameWindow() {
    if (m_Opened) {
        SDL_DelEventWatch(&GameWindow::Watch, this);
        m_Settings.targetFrameRate = Application::targetFrameRate();
        m_Settings.qualityLevel = QualitySettings::GetQualityLevel();
        m_Settings.renderScale = QualitySettings::renderScaleSetting();
        m_Settings.SaveChangesToPrefs(m_OpenedWith);
    }
    if (m_Input)
        if (auto* input = m_World.FindSubsystem<InputSubsystem>()) input->system().RemoveSource(m_Input.get());
    m_Input.reset();
    if (m_Context) SDL_GL_MakeCurrent(m_Window, m_Context);
    m_Overlay.reset();
    m_Renderer.reset();
    if (m_Window) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        SDL_ShowCursor(SDL_ENABLE);
    }
    if (m_Context) SDL_GL_DeleteContext(m_Context);
    if (m_Window) SDL_DestroyWindow(m_Window);
    if (m_VideoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::uint32_t GameWindow::windowID() const { return SDL_GetWindowID(m_Window); }

int SDLCALL GameWindow::Watch(void* self, SDL_Event* event) {
    auto* window = static_cast<GameWindow*>(self);
    std::lock_guard lock(window->m_EventsMutex);
    window->m_Events.push_back(*event);
    return 1;
}

void GameWindow::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            m_CloseRequested = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != windowID()) break;
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) m_CloseRequested = true;
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !m_Settings.fullscreen &&
                !(SDL_GetWindowFlags(m_Window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED))) {
                m_Settings.width = event.window.data1;
                m_Settings.height = event.window.data2;
            }
            break;
        case SDL_KEYDOWN: {
            if (event.key.repeat) break;
            const SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_F11 || ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && IsAltHeld(event.key.keysym.mod)))
                SetFullscreen(!m_Settings.fullscreen);
            else if (key == SDLK_F3)
                m_Overlay->Toggle();
            else if (key == SDLK_ESCAPE)
                SetMouseCaptured(false);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (m_Settings.captureMouse && event.button.windowID == windowID()) {
                auto* input = m_World.FindSubsystem<InputSubsystem>();
                if (input && input->system().cursorLockState() == CursorLockMode::None) SetMouseCaptured(true);
            }
            break;
        default:
            break;
    }
}

void GameWindow::SetMouseCaptured(bool captured) {
    InputSystem& input = m_World.GetSubsystem<InputSubsystem>().system();
    input.SetCursorLockState(captured ? CursorLockMode::Locked : CursorLockMode::None);
    input.SetCursorVisible(!captured);
}

void GameWindow::ApplyCursorRequests() {
    auto* input = m_World.FindSubsystem<InputSubsystem>();
    if (!input) return;
    const CursorLockMode mode = input->system().cursorLockState();
    // The mouse standing in for a finger (on-screen controls on a desktop) needs the cursor free and seen.
    const bool finger = input->system().mouseAsFinger();
    const bool relative = mode == CursorLockMode::Locked && !finger;
    const bool grab = mode == CursorLockMode::Confined && !finger;
    const bool visible = input->system().cursorVisible() || finger;
    if (m_CursorApplied && relative == m_AppliedRelative && grab == m_AppliedGrab && visible == m_AppliedVisible)
        return;
    m_CursorApplied = true;
    m_AppliedRelative = relative;
    m_AppliedGrab = grab;
    m_AppliedVisible = visible;
    if (SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE) != 0)
        Log::Warning("Window: the mouse could not be {}: {}", relative ? "locked" : "freed", SDL_GetError());
    SDL_SetWindowMouseGrab(m_Window, grab ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(visible && !relative ? SDL_ENABLE : SDL_DISABLE);
}

void GameWindow::SetFullscreen(bool fullscreen) {
    if (SDL_SetWindowFullscreen(m_Window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning("Window: could not {} fullscreen: {}", fullscreen ? "go" : "leave", SDL_GetError());
        return;
    }
    m_Settings.fullscreen = fullscreen;
    if (!fullscreen) SDL_SetWindowSize(m_Window, m_Settings.width, m_Settings.height);
}

bool GameWindow::SetVSync(bool on) {
    // The choice is remembered for the next run even when refused: some drivers (a virtual X server's, say)
    // decide for themselves, and the next run may be on a display that lets the game choose.
    m_Settings.vsync = on;
    const bool set = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
    const std::string reason = set ? std::string() : std::string(" (") + SDL_GetError() + ")";
    m_VSyncInEffect = SDL_GL_GetSwapInterval() != 0;
    if (m_VSyncInEffect != on)
        Log::Info("Window: vsync asked {}; the graphics driver keeps it {}{}", on ? "on" : "off",
                  m_VSyncInEffect ? "on" : "off", reason);
    return m_VSyncInEffect == on;
}

void GameWindow::SetSize(int width, int height) {
    m_Settings.width = std::clamp(width, WindowSettings::kMinSide, WindowSettings::kMaxSide);
    m_Settings.height = std::clamp(height, WindowSettings::kMinSide, WindowSettings::kMaxSide);
    if (!m_Settings.fullscreen) SDL_SetWindowSize(m_Window, m_Settings.width, m_Settings.height);
}

bool GameWindow::TakeEvents() {
    // The window's own keys, size and close; the input source has its copies from its own watch.
    SDL_PumpEvents();
    std::vector<SDL_Event> events;
    {
        std::lock_guard lock(m_EventsMutex);
        events.swap(m_Events);
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (const SDL_Event& event : events) Handle(event);
    if (!m_CloseRequested) return true;
    m_World.Quit();
    m_Ended = true;
    return false;
}

void GameWindow::Present(float measuredSeconds, float frameSeconds) {
    m_LastFrame.frame += 1;
    m_LastFrame.measuredSeconds = measuredSeconds;
    m_LastFrame.frameSeconds = frameSeconds;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(m_Window, &width, &height);
    if (width <= 0 || height <= 0 || (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_MINIMIZED)) return;
    // Whatever else drew meanwhile (another window, a capture), this window's context draws its frame.
    if (SDL_GL_GetCurrentContext() != m_Context) SDL_GL_MakeCurrent(m_Window, m_Context);
    m_Renderer->Render(m_World, width, height);
    m_Overlay->Draw(m_World, frameSeconds, m_Renderer->LastFrameStats(), width, height);
    if (m_FrameDrawn) m_FrameDrawn(width, height);
    SDL_GL_SwapWindow(m_Window);
    m_LastFrame.renderWidth = width;
    m_LastFrame.renderHeight = height;
}

bool GameWindow::RunFrame() {
    if (m_Ended) return false;
    if (m_World.quitRequested()) {
        // The game asked to end during the last frame: it hears OnApplicationQuit, as on a closed window.
        m_World.Quit();
        m_Ended = true;
        return false;
    }

    // 1. Events.
    if (!TakeEvents()) return false;

    // 2. The frame's real time, within the world's maximum so that a stall (a dragged window, a breakpoint)
    // does not throw everything forward at once.
    const Clock::time_point now = Clock::now();
    float measured = std::chrono::duration<float>(now - m_FrameStart).count();
    if (m_FirstFrame) {
        const int target = Application::targetFrameRate();
        measured = target > 0 ? 1.0f / static_cast<float>(target) : kFirstFrameSeconds;
        m_FirstFrame = false;
    }
    m_FrameStart = now;
    const float stepped = m_Settings.fixedFrameSeconds > 0 ? m_Settings.fixedFrameSeconds : measured;
    const float frameSeconds = std::min(stepped, m_World.time().maximumDeltaTime);

    // 3. Input (the world's input stage polls the SDL source) and the world's whole step.
    m_World.Step(frameSeconds);
    ApplyCursorRequests();
    if (const auto vsync = Application::TakeVSyncRequest(); vsync && *vsync != m_Settings.vsync) SetVSync(*vsync);

    // 4. Render, 5. overlay, 6. swap; a minimised window draws nothing and runs at most at kHiddenFrameRate.
    Present(measured, frameSeconds);
    if (m_LastFrame.renderWidth <= 0 || (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_MINIMIZED))
        std::this_thread::sleep_until(m_FrameStart + FramePeriod(kHiddenFrameRate));
    else
        WaitForTargetFrameRate();
    return true;
}

void GameWindow::Run(std::int64_t maxFrames) {
    for (std::int64_t frame = 0; maxFrames < 0 || frame < maxFrames; ++frame)
        if (!RunFrame()) return;
    // Out of frames: the game ends as if its window were closed.
    if (!m_Ended) {
        m_World.Quit();
        m_Ended = true;
    }
}

bool GameWindow::ShowFrame(float frameSeconds) {
    if (m_Ended) return false;
    if (!TakeEvents()) return false;
    const Clock::time_point now = Clock::now();
    if (m_FirstFrame) {
        m_FrameStart = now;
        m_FirstFrame = false;
    }
    ApplyCursorRequests();
    Present(std::chrono::duration<float>(now - m_FrameStart).count(), frameSeconds);
    m_FrameStart = std::max(now, m_FrameStart + FramePeriod(1.0 / std::max(frameSeconds, 1e-4f)));
    std::this_thread::sleep_until(m_FrameStart);
    return true;
}

bool GameWindow::SaveScreenshot(const std::string& file, bool includeOverlay) {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(m_Window, &width, &height);
    if (width <= 0 || height <= 0 || (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_MINIMIZED)) {
        Log::Error("Window: the window is minimised, so there is no picture to save as {}", file);
        return false;
    }
    if (SDL_GL_GetCurrentContext() != m_Context) SDL_GL_MakeCurrent(m_Window, m_Context);
    m_Renderer->Render(m_World, width, height);
    if (includeOverlay)
        m_Overlay->Draw(m_World, m_LastFrame.frameSeconds, m_Renderer->LastFrameStats(), width, height);
    return ScreenCapture::SaveImage(m_Renderer->ReadCurrentFramebuffer(width, height), file);
}

void GameWindow::WaitForTargetFrameRate() {
    const int target = Application::targetFrameRate();
    if (target <= 0) return;
    std::this_thread::sleep_until(m_FrameStart + FramePeriod(target));
}

}  // namespace engine
