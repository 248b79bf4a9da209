// The tarrow executable's exit status and message when it cannot do what it was asked: scripts and CI tell
// a failed run from a good one by the status alone.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "data/DataTestTypes.h"
#include "data/TempDir.h"
#include "support/RunTarrow.h"

namespace {

using tarrow_test::AssetFolder;
using tarrow_test::TempDir;

// For a command line that was understood but could not be carried out: the rows with this status
// name a missing asset folder, an unusable build list or a scene that does not load.
constexpr int kFailure = 1;
// For a value refused on the command line itself. Its rows pass no --assets, so the refusal does
// not depend on a game being there.
constexpr int kBadCommandLine = 2;

using Outcome = testing_support::CommandOutcome;
using testing_support::RunTarrow;

struct ExitCase {
    const char* name;
    std::vector<std::string> arguments;  // "@" at the start of one stands for the test's folder
    int status;
    // Searched for anywhere in the output, so text before or after it may change without failing
    // the row.
    const char* message;  // a fragment of what it prints; "@" stands for the test's folder
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in failure reports,
// so it has to stay in the namespace of ExitCase.
void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

// Replaces the first "@" wherever it stands, which serves the messages that have it mid-sentence;
// text without one comes back unchanged. With the folder /tmp/t, "@/game" becomes "/tmp/t/game".
// The text is taken by value, so the table's row keeps its "@".
std::string InFolder(std::string text, const std::string& folder) {
    if (auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, folder);
    return text;
}

// GoogleTest builds a new fixture for each row, so every run of the program gets its own folders.
class ExitStatus : public ::testing::TestWithParam<ExitCase> {
protected:
    // Must stay above the three folders: members are initialized in declaration order, and their
    // paths are built from this one.
    TempDir dir;
    // A game with one small scene, an asset folder without a build list, and one whose list is empty.
    AssetFolder game{dir / "game"};
    AssetFolder unlisted{dir / "unlisted"};
    AssetFolder emptyList{dir / "empty-list"};

    void SetUp() override {
        game.Write("build.json", R"({"scenes": ["Start"]})");
        game.Write("scenes/Start.json", R"({"objects": [{"name": "Camera"}]})");
        // The scene is present here, which leaves the absent build.json as the thing to complain
        // about.
        unlisted.Write("scenes/Start.json", R"({"objects": [{"name": "Camera"}]})");
        emptyList.Write("build.json", R"({"scenes": []})");
    }
};

TEST_P(ExitStatus, SaysWhatFailed) {
    const ExitCase& c = GetParam();
    const std::string folder = dir.path().string();
    // The preferences file is named inside the test's folder, so that rows share no stored
    // preferences with each other or with the user.
    std::vector<std::string> arguments{"--prefs", folder + "/preferences.sqlite3"};
    for (const std::string& argument : c.arguments) arguments.push_back(InFolder(argument, folder));
    const Outcome outcome = RunTarrow(arguments);
    EXPECT_EQ(outcome.status, c.status) << outcome.output;
    EXPECT_NE(outcome.output.find(InFolder(c.message, folder)), std::string::npos)
        << "expected \"" << InFolder(c.message, folder) << "\" in:\n" << outcome.output;
}

const char* const kFrameTimeMessage = "--frame-time: the frame time must be a positive finite number of seconds";
// Stops before the upper limit, so the rows do not pin its value.
const char* const kFramesMessage = "--frames: the number of frames is a whole number from 0 to";

// The numeric rows sit outside what the types can hold: 1e39 is above the largest float (about
// 3.4e38), 1e-50 is below the smallest and would round to zero, and 99999999999 exceeds a 32-bit
// int. The lambda at the end turns each row's name into the last part of the test's name, so names
// must be unique and keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tarrow, ExitStatus,
    ::testing::Values(
        // The harness itself: a good run says so and exits 0.
        ExitCase{"a_good_run", {"--headless", "--assets", "@/game", "--frames", "3"}, 0, "ran 3 frames headless"},
        ExitCase{"missing_asset_folder", {"--headless", "--assets", "@/nowhere"}, kFailure,
                 "the asset folder @/nowhere (given by --assets) does not exist"},
        ExitCase{"validating_a_missing_asset_folder", {"--validate", "--assets", "@/nowhere"}, kFailure,
                 "the asset folder @/nowhere"},
        ExitCase{"missing_build_list", {"--headless", "--assets", "@/unlisted"}, kFailure,
                 "the build list @/unlisted/build.json cannot be read"},
        ExitCase{"build_list_without_scenes", {"--headless", "--assets", "@/empty-list"}, kFailure,
                 "the build list @/empty-list/build.json lists no scenes"},
        ExitCase{"scene_not_in_the_build", {"--headless", "--assets", "@/game", "--scene", "Elsewhere"}, kFailure,
                 "scene \"Elsewhere\" did not load"},
        ExitCase{"frame_time_nan", {"--headless", "--frame-time", "nan"}, kBadCommandLine, kFrameTimeMessage},
        ExitCase{"frame_time_inf", {"--headless", "--frame-time", "inf"}, kBadCommandLine, kFrameTimeMessage},
        ExitCase{"frame_time_beyond_a_float", {"--headless", "--frame-time", "1e39"}, kBadCommandLine,
                 kFrameTimeMessage},
        ExitCase{"frame_time_negative", {"--headless", "--frame-time", "-0.5"}, kBadCommandLine, kFrameTimeMessage},
        ExitCase{"frame_time_zero", {"--headless", "--frame-time", "0"}, kBadCommandLine, kFrameTimeMessage},
        ExitCase{"frame_time_below_a_float", {"--headless", "--frame-time", "1e-50"}, kBadCommandLine,
                 kFrameTimeMessage},
        ExitCase{"frame_time_not_a_number", {"--headless", "--frame-time", "fast"}, kBadCommandLine,
                 kFrameTimeMessage},
        ExitCase{"frames_negative", {"--headless", "--frames", "-1"}, kBadCommandLine, kFramesMessage},
        ExitCase{"frames_fractional", {"--headless", "--frames", "2.5"}, kBadCommandLine, kFramesMessage},
        ExitCase{"frames_beyond_an_int", {"--headless", "--frames", "99999999999"}, kBadCommandLine, kFramesMessage},
        ExitCase{"frames_nan", {"--headless", "--frames", "nan"}, kBadCommandLine, kFramesMessage},
        ExitCase{"quality_unknown", {"--headless", "--quality", "Ultra"}, kBadCommandLine,
                 "no quality level \"Ultra\" (the levels are Low, Medium, High)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
