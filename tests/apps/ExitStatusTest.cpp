// The tarrow executable's exit status and message when it cannot do what it was asked: scripts and CI tell
// a failed run from a good one by the status alone.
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

using tarrow_test::AssetFolder;
using tarrow_test::TempDir;

// Each case runs the tarrow executable once with its own command line and compares the exit status
// and a fragment of the printed text. A case names files under a temporary folder with "@"; the
// fixture fills that folder with small asset folders, and the test body puts the real path into
// the arguments and into the expected message before comparing. The cases are rows of one table,
// so a new failure needs a new row and, at times, another folder in the fixture. Status 1 stands
// for a run that failed on what it was given to load, such as a missing folder or build list.
constexpr int kFailure = 1;
// Not only malformed values end with 2: a --spot or --quality that names nothing in the loaded
// data does as well, while a --scene missing from the build list ends with 1. Take the status for
// a new row from the program's behaviour, not from the kind of mistake.
constexpr int kBadCommandLine = 2;

using Outcome = testing_support::CommandOutcome;
using testing_support::RunTarrow;

// One row of the table. The name becomes part of the test's name, so it must be unique and made of
// letters, digits and underscores, as GoogleTest requires.
struct ExitCase {
    const char* name;
    // Each element reaches the program as one argument, so an empty string here is an empty value,
    // as in scene_empty, and not a missing one.
    std::vector<std::string> arguments;  // "@" at the start of one stands for the test's folder
    int status;
    // Matched as a substring, so it should be long enough to tell one refusal from another: the
    // status 2 alone is shared by many rows.
    const char* message;  // a fragment of what it prints; "@" stands for the test's folder
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ExitCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

// Replaces the first "@" wherever it stands, which serves both uses: with the folder /tmp/x,
// "@/game" becomes "/tmp/x/game", and "the build list @/unlisted/build.json" gets its path in
// mid-sentence. A second "@" would stay as it is, and text without one comes back unchanged.
std::string InFolder(std::string text, const std::string& folder) {
    if (auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, folder);
    return text;
}

class ExitStatus : public ::testing::TestWithParam<ExitCase> {
protected:
    // Declared ahead of the asset folders because members are initialised in the order of
    // declaration and each of them builds its path from this one. GoogleTest makes a new fixture
    // for every row, so no row sees files left by another.
    TempDir dir;
    // A game with one small scene, one that opens with its second scene, one whose first scene is not listed,
    // an asset folder without a build list, and one whose list is empty.
    AssetFolder game{dir / "game"};
    // The folder names here are repeated as text in the table ("@/second-first"), so renaming one
    // means changing its rows too.
    AssetFolder secondFirst{dir / "second-first"};
    AssetFolder unknownFirst{dir / "unknown-first"};
    AssetFolder unlisted{dir / "unlisted"};
    AssetFolder emptyList{dir / "empty-list"};

    // What is left unwritten matters as much as what is written: "unlisted" gets a scene but no
    // build.json, and no folder called "nowhere" is made, since rows depend on both being absent.
    void SetUp() override {
        const char* const scene = R"({"objects": [{"name": "Camera"}]})";
        game.Write("build.json", R"({"scenes": ["Start"]})");
        game.Write("scenes/Start.json", scene);
        // Serves a second purpose as the existing file that is not a model, which
        // viewing_a_file_that_is_no_model passes to --view.
        game.Write("data/Settings.json", R"({"type": "QualityLevels", "fields": {"levels": [{"name": "Only"}]}})");
        for (AssetFolder* folder : {&secondFirst, &unknownFirst}) {
            folder->Write("scenes/Menu.json", scene);
            folder->Write("scenes/Level.json", scene);
        }
        // The first scene is the second in the list, so a program that ignored firstScene and took
        // the head of the list would open Menu and fail the row that expects Level.
        secondFirst.Write("build.json", R"({"scenes": ["Menu", "Level"], "firstScene": "Level"})");
        unknownFirst.Write("build.json", R"({"scenes": ["Menu", "Level"], "firstScene": "Credits"})");
        unlisted.Write("scenes/Start.json", scene);
        emptyList.Write("build.json", R"({"scenes": []})");
    }
};

// Both checks are EXPECT, so a wrong status still lets the message be compared, and each failure
// prints the program's whole output.
TEST_P(ExitStatus, SaysWhatFailed) {
    const ExitCase& c = GetParam();
    const std::string folder = dir.path().string();
    // Preferences go to the temporary folder in every run, ahead of the row's own arguments, so
    // the tests neither read nor change those of the person running them.
    std::vector<std::string> arguments{"--prefs", folder + "/preferences.sqlite3"};
    for (const std::string& argument : c.arguments) arguments.push_back(InFolder(argument, folder));
    const Outcome outcome = RunTarrow(arguments);
    EXPECT_EQ(outcome.status, c.status) << outcome.output;
    EXPECT_NE(outcome.output.find(InFolder(c.message, folder)), std::string::npos)
        << "expected \"" << InFolder(c.message, folder) << "\" in:\n" << outcome.output;
}

// Shared by seven rows. Two of them are ordinary numbers that do not fit a float: 1e39 is above
// its largest value, about 3.4e38, and 1e-50 is below its smallest, about 1.4e-45, so it would
// round to zero.
const char* const kFrameTimeMessage = "--frame-time: the frame time must be a positive finite number of seconds";
// Stops before the upper limit, so the rows do not depend on its exact value.
const char* const kFramesMessage = "--frames: the number of frames is a whole number from 0 to";
// Goes up two levels from this source file, from tests/apps to tests. It must stay above the two
// scripts, which are built from it while the globals of the file are initialised from top to
// bottom.
const std::filesystem::path kTests = std::filesystem::path(__FILE__).parent_path().parent_path();
const std::string kLookScript = (kTests / "input/replays/LookAround.json").string();
const std::string kWalkScript = (kTests / "game/player/replays/TestRangeWalk.json").string();

// Rows without --assets run on the program's default assets, so their expected texts, such as the
// first scene Armory or the four quality levels, change with the shipped data. The last argument
// turns a row's name into the test's, as in Tarrow/ExitStatus.SaysWhatFailed/a_good_run, which can
// be used to filter for one row.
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
        // The scene: the build list's first, or one of its scenes; a wrong one lists them.
        ExitCase{"scene_not_in_the_build", {"--headless", "--assets", "@/game", "--scene", "Elsewhere"}, kFailure,
                 "scene \"Elsewhere\" is not in the build list @/game/build.json; its scenes are Start"},
        ExitCase{"the_first_scene_of_the_list", {"--headless", "--assets", "@/second-first", "--frames", "1"}, 0,
                 "scene \"Level\""},
        ExitCase{"a_first_scene_not_listed", {"--headless", "--assets", "@/unknown-first"}, kFailure,
                 "the first scene \"Credits\" is not one of the scenes (Menu, Level)"},
        ExitCase{"the_shipped_game_opens_the_armory", {"--headless", "--cache", "@/cache", "--frames", "1"}, 0,
                 "scene \"Armory\""},
        // Options that name nothing, or ask what the run cannot do, are refused rather than ignored.
        ExitCase{"scene_empty", {"--headless", "--assets", "@/game", "--scene", ""}, kBadCommandLine,
                 "--scene: the value is a scene of the build list, not empty"},
        ExitCase{"quality_empty", {"--headless", "--assets", "@/game", "--quality", ""}, kBadCommandLine,
                 "--quality: the value is a quality level's name, not empty"},
        ExitCase{"screenshot_empty", {"--assets", "@/game", "--screenshot", ""}, kBadCommandLine,
                 "--screenshot: the value is a file name, not empty"},
        ExitCase{"spot_empty", {"--headless", "--assets", "@/game", "--spot", ""}, kBadCommandLine,
                 "--spot: the value is an object of the scene, not empty"},
        ExitCase{"screenshot_headless", {"--headless", "--assets", "@/game", "--screenshot", "@/shot.png"},
                 kBadCommandLine, "--screenshot: a headless run draws no picture"},
        ExitCase{"screenshot_of_the_viewer_headless",
                 {"--headless", "--view", "models/Pistol.glb", "--screenshot", "@/shot.png"}, kBadCommandLine,
                 "--screenshot: a headless run draws no picture"},
        ExitCase{"screenshot_of_a_headless_replay",
                 {"--headless", "--scene", "TestRange", "--replay", kWalkScript, "--screenshot", "@/shot.png"},
                 kBadCommandLine, "--screenshot: a headless run draws no picture"},
        ExitCase{"screenshot_of_a_look_replay", {"--replay", kLookScript, "--screenshot", "@/shot.png"},
                 kBadCommandLine, "--screenshot: a replay without --scene drives the look alone"},
        ExitCase{"screenshot_of_validating", {"--validate", "--assets", "@/game", "--screenshot", "@/shot.png"},
                 kBadCommandLine, "--screenshot: --validate draws no picture"},
        ExitCase{"screenshot_overlay_without_a_screenshot", {"--assets", "@/game", "--screenshot-overlay"},
                 kBadCommandLine, "--screenshot-overlay: there is no --screenshot"},
        ExitCase{"overlay_headless", {"--headless", "--assets", "@/game", "--overlay"}, kBadCommandLine,
                 "--overlay: this run opens no window"},
        ExitCase{"spot_not_in_the_scene", {"--headless", "--assets", "@/game", "--spot", "Nowhere"}, kBadCommandLine,
                 "--spot: scene \"Start\" has no object \"Nowhere\" to start the player at"},
        ExitCase{"spot_not_in_a_replayed_scene",
                 {"--headless", "--cache", "@/cache", "--scene", "TestRange", "--replay", kWalkScript, "--spot",
                  "Nowhere"},
                 kBadCommandLine, "scene \"TestRange\" has no object \"Nowhere\""},
        ExitCase{"spot_with_a_look_replay", {"--replay", kLookScript, "--spot", "Spot Ledge"}, kBadCommandLine,
                 "--spot: a replay without --scene has no player"},
        ExitCase{"a_clip_without_a_model", {"--headless", "--clip", "walk_b"}, kBadCommandLine, "--clip requires --view"},
        ExitCase{"a_clip_time_without_a_clip", {"--headless", "--view", "models/Arms.glb", "--clip-time", "1"},
                 kBadCommandLine, "--clip-time requires --clip"},
        ExitCase{"viewing_a_file_that_is_no_model", {"--headless", "--assets", "@/game", "--view", "data/Settings.json"},
                 kFailure, "data/Settings.json is not a model: the viewer opens glTF models"},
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
                 "no quality level \"Ultra\" (the levels are Low, Medium, High, Mobile)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
