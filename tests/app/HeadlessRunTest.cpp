// The executable without a display: headless runs, replays and checks never open a window nor load OpenGL,
// and the windowed game says there is no display instead of crashing.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "data/DataTestTypes.h"
#include "data/TempDir.h"
#include "support/RunTarrow.h"

namespace {

using Outcome = testing_support::CommandOutcome;

// Runs the game with no display at all; the loader lists every library the process loads.
Outcome RunWithoutDisplay(const std::vector<std::string>& arguments) {
    return testing_support::RunTarrow(arguments, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER LD_DEBUG=files");
}

// The OpenGL libraries a window would load (libepoxy loads them only when first called).
bool LoadedOpenGL(const std::string& output) {
    for (const char* library : {"file=libGL.so", "file=libGLX", "file=libEGL", "file=libOpenGL"})
        if (output.find(library) != std::string::npos) return true;
    return false;
}

// What the run printed, without the loader's lines.
std::string Printed(const std::string& output) {
    std::string printed;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(start, end - start);
        if (line.find("file=") == std::string::npos && line.find("calling init") == std::string::npos &&
            line.find("calling fini") == std::string::npos && line.find("transferring control") == std::string::npos)
            printed += line + "\n";
        start = end + 1;
    }
    return printed;
}

struct Case {
    const char* name;
    std::vector<std::string> arguments;  // "@" stands for the test's folder
    int status;
    const char* message;  // a fragment of what it prints
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class WithoutDisplay : public ::testing::TestWithParam<Case> {
protected:
    tarrow_test::TempDir dir;
    tarrow_test::AssetFolder game{dir / "game"};

    void SetUp() override {
        game.Write("build.json", R"({"scenes": ["Start"]})");
        game.Write("scenes/Start.json", R"({"objects": [{"name": "Camera"}]})");
    }
};

TEST_P(WithoutDisplay, RunsWithoutOpenGLOrSaysThereIsNoDisplay) {
    const Case& c = GetParam();
    std::vector<std::string> arguments{"--prefs", (dir / "preferences.sqlite3").string()};
    for (std::string argument : c.arguments) {
        if (argument.starts_with("@")) argument = dir.path().string() + argument.substr(1);
        arguments.push_back(argument);
    }
    const Outcome outcome = RunWithoutDisplay(arguments);
    const std::string printed = Printed(outcome.output);
    EXPECT_EQ(outcome.status, c.status) << printed;
    EXPECT_NE(printed.find(c.message), std::string::npos) << "expected \"" << c.message << "\" in:\n" << printed;
    EXPECT_FALSE(LoadedOpenGL(outcome.output)) << "OpenGL was loaded:\n" << outcome.output;
}

const std::string kLookScript =
    (std::filesystem::path(__FILE__).parent_path().parent_path() / "input/replays/LookAround.json").string();

INSTANTIATE_TEST_SUITE_P(
    App, WithoutDisplay,
    ::testing::Values(
        Case{"headless_run", {"--headless", "--assets", "@/game", "--frames", "5"}, 0, "ran 5 frames headless"},
        Case{"validating_the_build", {"--validate", "--assets", "@/game"}, 0, "tarrow --validate: 0 errors"},
        Case{"replaying_a_look_script", {"--replay", kLookScript, "--frames", "30"}, 0, "frame 30: yaw"},
        Case{"the_windowed_game", {"--assets", "@/game", "--frames", "5"}, 1,
             "tarrow: no display to open the game window on"},
        Case{"the_windowed_game_suggests_headless", {"--assets", "@/game"}, 1, "or run with --headless"},
        Case{"a_window_too_small", {"--size", "50x50"}, 2, "--size: the window size is WIDTHxHEIGHT, each from 160"},
        Case{"a_window_size_with_no_height", {"--size", "1280x"}, 2, "not \"1280x\""},
        Case{"a_frame_rate_target_too_high", {"--fps", "5000"}, 2, "--fps"}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the environment lacks, the game's own message is the first thing a player reads: no library's
// complaint (Wayland's "XDG_RUNTIME_DIR is invalid") comes before it.
TEST(WithoutDisplay, TheGameSaysSoFirst) {
    tarrow_test::TempDir dir;
    tarrow_test::AssetFolder game{dir / "game"};
    game.Write("build.json", R"({"scenes": ["Start"]})");
    game.Write("scenes/Start.json", R"({"objects": [{"name": "Camera"}]})");
    const std::vector<std::string> arguments{"--prefs", (dir / "preferences.sqlite3").string(), "--assets",
                                             (dir / "game").string(), "--frames", "1"};
    for (const char* environment : {"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR",
                                    "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR DISPLAY=:59999"}) {
        const Outcome outcome = testing_support::RunTarrow(arguments, environment);
        EXPECT_EQ(outcome.status, 1) << environment << ":\n" << outcome.output;
        const std::size_t message = outcome.output.find("tarrow: no display to open the game window on");
        ASSERT_NE(message, std::string::npos) << environment << ":\n" << outcome.output;
        // Before it, only the game's own log lines (the data folder lacks the quality levels).
        std::size_t line = 0;
        while (line < message) {
            EXPECT_EQ(outcome.output[line], '[') << environment << ":\n" << outcome.output;
            line = outcome.output.find('\n', line) + 1;
        }
    }
}

}  // namespace
