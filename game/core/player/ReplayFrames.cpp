/*
 * Settles the frame time first, because both the callback and the script's frame count are worked
 * out from it, and stops with a logged reason at the first step that yields nothing.
 */
#include "game/core/player/ReplayFrames.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace Tarrow::Core::Player {

std::optional<ReplayFrames> ReplayFramesOf(const engine::ScriptedInput& script, const std::string& scriptPath,
                                           float requestedSeconds, std::int64_t requestedFrames,
                                           const std::function<std::int64_t(float frameSeconds)>& framesAfterScript) {
    std::string why;
    const std::optional<float> frameSeconds = script.ReplayFrameSeconds(requestedSeconds, why);
    if (!frameSeconds) {
        engine::Log::Error("tarrow --replay: {}: {}", scriptPath, why);
        return std::nullopt;
    }
    // Zero is a valid request: 0 returns a replay of no frames, while -1 goes on to count from the
    // script. The callback does not run on this path.
    if (requestedFrames >= 0) return ReplayFrames{*frameSeconds, requestedFrames};
    const std::optional<std::int64_t> count =
        script.ReplayFrameCount(*frameSeconds, framesAfterScript(*frameSeconds), why);
    if (!count) {
        engine::Log::Error("tarrow --replay: {}: {}", scriptPath, why);
        return std::nullopt;
    }
    return ReplayFrames{*frameSeconds, *count};
}

}  // namespace Tarrow::Core::Player
