// The running application as game code sees it: the frame rate it aims for, and asking it to quit.
// The window's main loop (GameWindow) reads these; headless runs step the world at their own pace.
#pragma once

namespace engine {

class Application {
public:
    // Frames a second the main loop aims for: it waits out what is left of each frame. -1 (the default, and
    // what any value of 0 or less means) runs as fast as it can, or at the display's rate with vsync on.
    static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    // Asks the current world to end: the main loop finishes this frame, sends OnApplicationQuit and stops.
    static void Quit();
};

}  // namespace engine
