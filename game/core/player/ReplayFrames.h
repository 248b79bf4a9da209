// How long a replay of an input script runs: the frame time it steps at and how many frames, as asked or as the
// script needs. Shared by the replay drivers so that a script whose times do not fit fails the same way in each.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {
class ScriptedInput;
}

namespace Tarrow::Core::Player {

struct ReplayFrames {
    float m_FrameSeconds = 0;
    std::int64_t m_Frames = 0;
};

// The frame time is `requestedSeconds` when positive, else the script's own, else 1/60 s. The count is
// `requestedFrames` when not negative, else the whole script and `framesAfterScript(frameSeconds)` more.
// Nothing, with the reason logged against `scriptPath`, when either is out of bounds.
std::optional<ReplayFrames> ReplayFramesOf(const engine::ScriptedInput& script, const std::string& scriptPath,
                                           float requestedSeconds, std::int64_t requestedFrames,
                                           const std::function<std::int64_t(float frameSeconds)>& framesAfterScript);

}  // namespace Tarrow::Core::Player
