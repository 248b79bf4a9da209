// Replays an input script through a camera controller in a headless scene built in code: the gameplay manager
// with the shipped settings and bindings, and a player whose look reads the scripted axes ("Aim" held aims).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace Tarrow::Core::Player {

struct LookReplayOptions {
    std::string scriptPath;
    float frameSeconds = 0;    // 0: the script's "frameSeconds", else 1/60 s; else within the scripts' limits
    std::int64_t frames = -1;  // < 0: until the script has played out, plus one frame
    int reportEvery = 30;    // frames between progress lines (0: only the last)
    std::FILE* out = stdout;
};

struct LookReplayResult {
    bool ok = false;  // false when the script, its frame time or the shipped data could not be had
    std::int64_t frames = 0;
    float yaw = 0, pitch = 0;  // degrees; positive pitch looks down
};

LookReplayResult RunLookReplay(const LookReplayOptions& options);

}  // namespace Tarrow::Core::Player
