// The running application as game code sees it: the frame rate it aims for, and asking it to quit.
// The window's main loop (GameWindow) reads these; headless runs step the world at their own pace.
#pragma once

#include <optional>

namespace engine {

class Application {
public:
    // Frames a second the main loop aims for: it waits out what is left of each frame. -1 (the default, and
    // what any value of 0 or less means) runs as fast as it can, or at the display's rate with vsync on.
    static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
    // Asks the window to wait (or not) for the display's refresh at each swap; it takes the latest request
    // after the frame's world step and applies it. Headless runs keep the request and apply nothing.
    static void SetVSync(bool on);
    // The latest request not yet taken, or none; taking it leaves none.
    static std::optional<bool> TakeVSyncRequest();

    // Asks the current world to end: the main loop finishes this frame, sends OnApplicationQuit and stops.
    static void Quit();
};

}  // namespace engine
