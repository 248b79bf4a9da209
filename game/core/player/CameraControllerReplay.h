// Replays an input script through a camera controller in a headless scene built in code: the gameplay manager
// with the shipped settings and bindings, and a player whose look reads the scripted axes ("Aim" held aims).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace Tarrow::Core::Player {

struct LookReplayOptions {
    std::string m_ScriptPath;
    float m_FrameSeconds = 0;    // 0: the script's "frameSeconds", else 1/60 s; else within the scripts' limits
    std::int64_t m_Frames = -1;  // < 0: until the script has played out, plus one frame
    int m_ReportEvery = 30;    // frames between progress lines (0: only the last)
    std::FILE* m_Out = stdout;
};

struct LookReplayResult {
    bool m_Ok = false;  // false when the script, its frame time or the shipped data could not be had
    std::int64_t m_Frames = 0;
    float m_Yaw = 0, m_Pitch = 0;  // degrees; positive pitch looks down
};

LookReplayResult RunLookReplay(const LookReplayOptions& options);

}  // namespace Tarrow::Core::Player
