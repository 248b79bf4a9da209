// Polling a long input script: a replay of 20 minutes at 60 frames per second with an event every few frames.
#include <benchmark/benchmark.h>

#include "engine/input/Input.h"

using namespace engine;

namespace {

// Takes what the script reports and keeps nothing, so only the script's own work is measured.
class DiscardingFrame : public InputFrame {
public:
    void Press(KeyCode) override {}
    void Release(KeyCode) override {}
    void AddAxis(VirtualAxis, float) override {}
    void SetGyroRate(Vector3) override {}
    void SetGyroRateUnbiased(Vector3) override {}
    void SetPointerPosition(Vector2) override {}
    void TouchDown(int, Vector2) override {}
    void TouchMove(int, Vector2) override {}
    void TouchUp(int) override {}
};

constexpr float kFrameSeconds = 1.0f / 60.0f;

// `count` events spread over `frames` frames, every other one given by time rather than frame.
std::vector<ScriptedInput::Event> LongTimeline(int count, std::int64_t frames) {
    std::vector<ScriptedInput::Event> events(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ScriptedInput::Event& event = events[static_cast<std::size_t>(i)];
        // Multiplying before dividing spreads the events without drift, in 64 bits to leave room
        // for the product. With 21,000 events over 72,000 frames, i = 1, 2, 3 give frames 3, 6, 10
        // and the last gives 71,996, so the order never runs backwards and the replay reaches them
        // all.
        const std::int64_t frame = frames * i / count;
        // The field not set here keeps its default. The key below changes every two events (0 and
        // 1 hold W, 2 and 3 release it), so both ways of giving the moment meet both actions.
        if (i % 2 == 0) event.frame = frame;
        else event.time = static_cast<float>(frame) * kFrameSeconds;
        (i % 4 < 2 ? event.hold : event.release).push_back(KeyCode::W);
        // Climbs from -3 to 3 and starts over, adding up to zero across seven events.
        event.axes.emplace_back(VirtualAxis::MouseX, static_cast<float>(i % 7) - 3.0f);
    }
    return events;
}

void BM_ScriptedInputPollLongScript(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::int64_t frames = state.range(1);
    const auto timeline = LongTimeline(count, frames);
    ScriptedInput script;
    DiscardingFrame frame;
    for (auto _ : state) {
        state.PauseTiming();
        // Set again before each pass, because the pass before has played it out; the clock is
        // stopped meanwhile.
        script.SetTimeline(timeline);
        state.ResumeTiming();
        InputFrameInfo info;
        for (std::int64_t i = 0; i < frames; ++i) {
            info.frame = i;
            // Worked out from the index, not summed, so rounding does not build up over 72,000
            // frames.
            info.time = static_cast<double>(i) * kFrameSeconds;
            info.unscaledDeltaTime = kFrameSeconds;
            script.Poll(frame, info);
        }
        // A script left half played would have done less work and given a flattering figure.
        if (!script.finished()) state.SkipWithError("the script did not play out");
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_ScriptedInputPollLongScript)->Args({21000, 72000})->Unit(benchmark::kMillisecond);

// Reading the same script from its JSON text.
void BM_ScriptedInputLoadLongScript(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::int64_t frames = state.range(1);
    std::string text = R"({"frameSeconds": 0.0166667, "events": [)";
    for (int i = 0; i < count; ++i) {
        const std::int64_t frame = frames * i / count;
        // JSON allows no comma after the last event, so one goes before each event but the first.
        text += i > 0 ? ",\n" : "\n";
        text += i % 2 == 0 ? R"({"frame": )" + std::to_string(frame)
                           : R"({"time": )" + std::to_string(static_cast<double>(frame) * kFrameSeconds);
        text += i % 4 < 2 ? R"(, "hold": ["w"])" : R"(, "release": ["w"])";
        // The two braces close the axes, then the event opened above.
        text += R"(, "axes": {"Mouse X": )" + std::to_string(i % 7 - 3) + "}}";
    }
    text += "]}";
    ScriptedInput script;
    for (auto _ : state) {
        std::string error;
        if (!script.LoadJson(text, "long.json", &error)) state.SkipWithError(error.c_str());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ScriptedInputLoadLongScript)->Args({21000, 72000})->Unit(benchmark::kMillisecond);

}  // namespace
