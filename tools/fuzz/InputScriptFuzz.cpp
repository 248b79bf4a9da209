// Fuzzes the input-script reader: any bytes are read as an input script. Besides not crashing, a script that loads
// must be JSON that nlohmann's own parser accepts, keep to the reader's limits, and have played out once polled at
// the frame after its last one, whatever order its events came in; polling it again then presses nothing.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/input/Input.h"

namespace {

using engine::ScriptedInput;

// Counts the reports that events make; axes, pointer and gyroscope are restated every poll and not counted.
class CountingFrame : public engine::InputFrame {
public:
    int eventReports = 0;
    void Press(engine::KeyCode) override { ++eventReports; }
    void Release(engine::KeyCode) override { ++eventReports; }
    void AddAxis(engine::VirtualAxis, float value) override { Check(std::isfinite(value), "an axis is not finite"); }
    void SetGyroRate(engine::Vector3) override {}
    void SetGyroRateUnbiased(engine::Vector3) override {}
    void SetPointerPosition(engine::Vector2) override {}
    void TouchDown(int, engine::Vector2) override { ++eventReports; }
    void TouchMove(int, engine::Vector2) override { ++eventReports; }
    void TouchUp(int) override { ++eventReports; }

    static void Check(bool condition, const char* what) {
        if (condition) return;
        std::fprintf(stderr, "input_script_fuzz: %s\n", what);
        std::abort();
    }
};

void Poll(ScriptedInput& script, CountingFrame& frame, std::int64_t index, float frameSeconds) {
    engine::InputFrameInfo info;
    info.frame = index;
    info.time = static_cast<double>(index) * frameSeconds;
    info.unscaledDeltaTime = frameSeconds;
    script.Poll(frame, info);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spdlog::set_level(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ScriptedInput script;
    std::string error;
    if (!script.LoadJson(text, "fuzz.json", &error)) {
        CountingFrame::Check(error.rfind("fuzz.json: ", 0) == 0, "an error does not name the script");
        return 0;
    }
    CountingFrame::Check(nlohmann::json::accept(text), "a script that is not JSON loaded");
    const float frameSeconds = script.frameSeconds().value_or(1.0f / 60.0f);
    CountingFrame::Check(frameSeconds >= ScriptedInput::kMinFrameSeconds &&
                             frameSeconds <= ScriptedInput::kMaxFrameSeconds,
                         "frameSeconds is out of bounds");
    const std::int64_t last = script.lastFrame(frameSeconds);
    const double bound =
        std::max(static_cast<double>(ScriptedInput::kMaxFrame), std::ceil(ScriptedInput::kMaxSeconds / frameSeconds));
    CountingFrame::Check(last >= -1 && static_cast<double>(last) <= bound, "lastFrame is out of bounds");
    // Any caller's frame time, however short, gives a count rather than an overflow.
    (void)script.lastFrame(1e-45f);
    (void)script.lastFrame(0);

    CountingFrame frame;
    Poll(script, frame, 0, frameSeconds);
    if (last > 1) Poll(script, frame, last / 2, frameSeconds);
    Poll(script, frame, last + 1, frameSeconds);
    CountingFrame::Check(script.finished(), "the script has not played out after its last frame");
    CountingFrame after;
    Poll(script, after, last + 2, frameSeconds);
    CountingFrame::Check(after.eventReports == 0, "a played-out script still reports events");
    return 0;
}
