// A picture to save at the end of a windowed run (tarrow --screenshot in the game, a replay or the model viewer).
#pragma once

#include <string>

namespace engine {

struct ScreenshotRequest {
    std::string file;  // a PNG file; empty: none
    bool includeOverlay = false;  // the debug overlay is on it when it is shown
};

}  // namespace engine
