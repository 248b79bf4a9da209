// The replay drivers count frames in 64 bits from a bounded script and a bounded frame time: a script or frame time
// out of bounds is refused with an error instead of playing zero or one frame and reporting success.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "game/core/player/CameraControllerReplay.h"
#include "game/core/player/CharacterControllerReplay.h"

namespace {

// Writes a small script with an out-of-bounds frame, time or frame time to a temporary file and
// runs it through both replay drivers. Both must return a result that is not ok and log an error
// holding the file's path and the row's expected text. The file exists just for the length of one
// case.
struct ReplayLimit {
    const char* name;
    const char* script;
    float frameSeconds;    // the --frame-time given, 0 for none
    const char* expected;  // part of the error
    friend void PrintTo(const ReplayLimit& limit, std::ostream* out) { *out << limit.name; }
};

class ReplayLimits : public ::testing::TestWithParam<ReplayLimit> {
protected:
    // The process id keeps test processes that run side by side from overwriting each other's
    // script.
    std::string path = ::testing::TempDir() + "replay_limits_" + std::to_string(getpid()) + ".json";
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before a driver opens it.
    void SetUp() override { std::ofstream(path) << GetParam().script; }
    void TearDown() override { std::remove(path.c_str()); }
};

TEST_P(ReplayLimits, AreRefusedByBothDriversWithTheScriptNamed) {
    auto expectRefused = [&](const char* driver, auto run, auto options) {
        options.m_ScriptPath = path;
        options.m_FrameSeconds = GetParam().frameSeconds;
        options.m_Out = nullptr;
        // A fresh capture per driver, so the first driver's error cannot satisfy the expectations
        // on the second.
        engine::LogCapture log;
        EXPECT_FALSE(run(options).m_Ok) << driver;
        EXPECT_TRUE(log.Contains(path)) << driver;
        EXPECT_TRUE(log.Contains(GetParam().expected)) << driver;
    };
    expectRefused("look replay", Tarrow::Core::Player::RunLookReplay, Tarrow::Core::Player::LookReplayOptions{});
    Tarrow::Core::Player::PlayerReplayOptions player;
    player.m_SceneName = "TestRange";
    expectRefused("player replay", Tarrow::Core::Player::RunPlayerReplay, player);
}

// Event numbers count from 0, so the bad second event is "event 1". Frame 2147483647 still fits a
// 32-bit int, but a count of one more does not.
INSTANTIATE_TEST_SUITE_P(
    Table, ReplayLimits,
    ::testing::Values(
        ReplayLimit{"FrameAtTheInt32Limit", R"({"events": [{"frame": 0}, {"frame": 2147483647, "tap": ["w"]}]})", 0,
                    "event 1: \"frame\" must be at most 100000000"},
        ReplayLimit{"FrameAtTheInt64Limit", R"({"events": [{"frame": 9223372036854775807, "tap": ["w"]}]})", 0,
                    "event 0: \"frame\" must be at most 100000000"},
        ReplayLimit{"TimeNearTheFloatLimitAtATinyFrame",
                    R"({"frameSeconds": 1e-45, "events": [{"time": 3.4e38, "tap": ["w"]}]})", 0, "\"frameSeconds\""},
        ReplayLimit{"TinyFrameTimeGiven", R"({"events": [{"frame": 10, "tap": ["w"]}]})", 1e-30f,
                    "a frame time of 1e-30 s is outside the 0.0001 to 1 s"},
        ReplayLimit{"LongFrameTimeGiven", R"({"events": [{"frame": 10, "tap": ["w"]}]})", 5.0f,
                    "a frame time of 5 s is outside"}),
    [](const ::testing::TestParamInfo<ReplayLimit>& info) { return std::string(info.param.name); });

}  // namespace
