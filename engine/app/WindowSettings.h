// How the game window opens: title, size, fullscreen, vsync and frame rate, read from the preferences store
// (with defaults for what is missing or unusable); what the player changes is written back when it closes.
#pragma once

#include <string>

namespace engine {

struct WindowSettings {
    // Keys of the preferences store.
    static constexpr const char* kWidthKey = "window.width";            // int, pixels of the windowed size
    static constexpr const char* kHeightKey = "window.height";          // int
    static constexpr const char* kFullscreenKey = "window.fullscreen";  // int, 0 or 1
    static constexpr const char* kVSyncKey = "window.vsync";            // int, 0 or 1
    static constexpr const char* kTargetFrameRateKey = "window.targetFrameRate";  // int, -1 for unlimited
    static constexpr const char* kQualityLevelKey = "QualityLevel";     // int, an index of QualitySettings
    static constexpr const char* kRenderScaleKey = "RenderScale";       // float, 0 (the level's) or 0.25 to 1
    // A windowed size is kept within these (a stored 0×0 or 100000×5 window helps nobody).
    static constexpr int kMinSide = 160;
    static constexpr int kMaxSide = 16384;

    std::string title = "Tarrow FPS";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;  // the desktop's resolution, borderless
    bool vsync = true;
    int targetFrameRate = -1;
    // The renderer's quality level (an index of QualitySettings::levels()); set when the window opens, since
    // its anti-aliasing is asked of the context. -1 keeps the current level.
    int qualityLevel = -1;
    // The player's render scale (QualitySettings::SetRenderScale): 0 follows the quality level's.
    float renderScale = 0.0f;
    // An OpenGL ES 3.0 context, as phones and tablets offer, instead of desktop OpenGL 3.3 core (`--gles`; not
    // stored: a desktop run chooses it each time).
    bool gles = false;
    // The window takes the mouse (locked and hidden) at start and on a click in it; Esc frees it.
    bool captureMouse = true;
    // The player's keyboard, mouse and gamepads reach the world's input; a replay's window leaves its script
    // the only input. The window's own keys (F3, F11, Esc) work either way.
    bool playerInput = true;
    // Seconds each frame steps the world, whatever time really passed; 0 steps by the clock. Tests that play in
    // a window set it so that their game time does not depend on how busy the machine is.
    float fixedFrameSeconds = 0.0f;

    // The stored values over the defaults; a stored value out of range is logged and the default kept.
    static WindowSettings FromPrefs();
    // Stores only what differs from `before`: what the player changed, not a one-off choice of the command line.
    void SaveChangesToPrefs(const WindowSettings& before) const;
};

}  // namespace engine
