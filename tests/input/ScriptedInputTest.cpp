// The scripted timeline: when entries apply, what holds between them, and what a bad script is told.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>

#include "engine/input/Input.h"

using namespace engine;

namespace {

// Feeds timelines, written inline as JSON or read from files, to a ScriptedInput and checks the
// outcome through the static Input queries after each BeginFrame. The fixture registers the script
// with its InputSystem before a timeline is loaded, so a test loads first and then steps frames of
// 0.1 s. Refused scripts are table-driven: a good timeline that holds q is loaded, the bad one
// must fail with a given piece of error text, and a frame run afterwards must still show q held.
// The remaining tests cover values at the accepted limits and files that are missing, unreadable
// or exactly at the size cap.
struct ScriptedInputTest : ::testing::Test {
    InputSystem system;
    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
    // The system and the test share one ScriptedInput, so a timeline loaded after this
    // registration is the one the frames play.
    ScriptedInputTest() { system.AddSource(script); }
    void Frame(float dt = 0.1f) { system.BeginFrame(dt, dt); }
};

}  // namespace

TEST_F(ScriptedInputTest, EntriesApplyOnTheirFrameOrTimeAndValuesHold) {
    // The release at 0.3 s stands second in the list though it is due last, so the entries must be
    // applied by when they are due and not simply read from front to back.
    ASSERT_TRUE(script->LoadJson(R"({
        "frameSeconds": 0.1,
        "events": [
            {"frame": 0, "hold": ["w"], "axes": {"Mouse X": 2.5}},
            {"time": 0.3, "release": ["w"], "axes": {"Mouse X": 0}},
            {"frame": 1, "tap": ["mouse 0"], "pointer": [10, 20], "touch": [{"id": 3, "position": [1, 2]}]},
            {"frame": 2, "lift": [3]}
        ]})", "inline"));
    EXPECT_EQ(script->frameSeconds(), 0.1f);
    // The latest entry decides, whether it is given as a frame or a time: 0.3 s at 0.1 s a frame
    // is frame 3, which beats the highest explicit frame, 2.
    EXPECT_EQ(script->lastFrame(0.1f), 3);

    Frame();  // frame 0, time 0
    EXPECT_TRUE(Input::GetKeyDown("w"));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 2.5f);
    Frame();  // frame 1, time 0.1
    // A tap is a press and a release within one frame, so both edges show together.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(10, 20, 0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(1, 2));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 2.5f);  // held until changed
    Frame();  // frame 2, time 0.2
    EXPECT_TRUE(Input::GetKey("w"));
    // A lifted finger is still listed in the frame that lifts it, which is why GetTouch(0) can be
    // read here.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // Every frame-numbered entry has been applied by now, but the release at 0.3 s is still
    // waiting.
    EXPECT_FALSE(script->finished());
    Frame();  // frame 3, time 0.3 (accumulated by rounding)
    EXPECT_TRUE(Input::GetKeyUp("w"));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_TRUE(script->finished());
}

TEST_F(ScriptedInputTest, EventsDueTogetherApplyInFileOrderWhateverTheirOrderInTheFile) {
    // Each frame's axis value is the one of the last event due then, in file order, frames and times mixed.
    ASSERT_TRUE(script->LoadJson(R"({"events": [
            {"frame": 2, "axes": {"Mouse X": 1}},
            {"time": 0.05, "axes": {"Mouse X": 2}},
            {"frame": 1, "axes": {"Mouse X": 3}},
            {"time": 0.2, "axes": {"Mouse X": 4}},
            {"frame": 0, "axes": {"Mouse Y": 1}},
            {"time": 0.0, "axes": {"Mouse Y": 2}},
            {"frame": 0, "axes": {"Mouse Y": 3}},
            {"frame": 3, "axes": {"Mouse Y": 5}},
            {"frame": 3, "axes": {"Mouse Y": 6}}
        ]})", "inline"));
    // The entry at 0.2 s falls on frame 2, so the explicit frame 3 is the last one.
    EXPECT_EQ(script->lastFrame(0.1f), 3);
    // Frame 0 applies Mouse Y 1, 2, 3 and ends on 3. Frame 1, at 0.1 s, applies Mouse X 2 (due
    // since 0.05 s) and then 3. Frame 2 applies 1 and then 4, as the entry for 0.2 s stands later
    // in the file. Frame 3 sets Mouse Y to 5 and then 6, while Mouse X stays at 4.
    const float expectedX[] = {0, 3, 4, 4};
    const float expectedY[] = {3, 3, 3, 6};
    for (int frame = 0; frame < 4; ++frame) {
        Frame();  // time 0.1 a frame
        EXPECT_EQ(Input::GetAxisRaw("Mouse X"), expectedX[frame]) << "frame " << frame;
        EXPECT_EQ(Input::GetAxisRaw("Mouse Y"), expectedY[frame]) << "frame " << frame;
    }
    EXPECT_TRUE(script->finished());
}

TEST_F(ScriptedInputTest, ScriptCanBeReadFromAFile) {
    // The process id keeps test processes that run at the same time from writing to each other's
    // file.
    const std::string path = ::testing::TempDir() + "scripted_input_test_" + std::to_string(getpid()) + ".json";
    {
        // The inner scope closes the stream, and so flushes the text to disk, before LoadFile
        // opens the path.
        std::ofstream file(path);
        file << R"({"events": [{"frame": 0, "hold": ["gamepad a", "left shift"], "gyro": [0, 0.5, 0]}]})";
    }
    ASSERT_TRUE(script->LoadFile(path));
    Input::gyro().SetEnabled(true);
    Frame();
    // The script gives key names and the checks use key codes, so the lookup from name to code is
    // covered too.
    EXPECT_TRUE(Input::GetKey(KeyCode::GamepadA));
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftShift));
    EXPECT_EQ(Input::gyro().rotationRate(), Vector3(0, 0.5f, 0));
    std::remove(path.c_str());
}

// Holds bare pointers and owns nothing, so the text must outlive the test run: string literals do,
// and so does a string at namespace scope.
struct BadScript {
    const char* json;
    const char* expected;  // part of the error
};

// Has no state of its own; each case builds its own system and script. Both tables below, Table
// and Limits, run through the same test body.
class ScriptedInputErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(ScriptedInputErrors, AreReportedWithTheSourceAndKeepThePreviousTimeline) {
    InputSystem system;
    auto script = std::make_shared<ScriptedInput>();
    system.AddSource(script);
    ASSERT_TRUE(script->LoadJson(R"({"events": [{"frame": 0, "hold": ["q"]}]})", "good.json"));
    std::string error;
    // The two loads use different source names, so finding bad.json in the error shows that it
    // speaks of the script that failed.
    EXPECT_FALSE(script->LoadJson(GetParam().json, "bad.json", &error));
    EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    // No frame has run before this point, so q can only come from the good timeline's entry for
    // frame 0. A failed load that cleared or partly replaced the timeline would leave q up.
    system.BeginFrame(0.1f, 0.1f);
    EXPECT_TRUE(Input::GetKey(KeyCode::Q));
}

// Each row pairs a script with a fragment of its error, not the whole text, so wording around the
// fragment may change. Cases are named by index because test names can't hold the spaces and
// quotes of the scripts; a row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptedInputErrors,
    ::testing::Values(BadScript{"{\"events\": [", "not valid JSON"},
                      BadScript{"[]", "\"events\" list"},
                      BadScript{R"({"events": [{"frame": 0, "hold": ["spacebar"]}]})", "unknown key name 'spacebar'"},
                      BadScript{R"({"events": [{"frame": 0, "axes": {"Mouse Z": 1}}]})", "unknown axis name 'Mouse Z'"},
                      BadScript{R"({"events": [{"frame": 0, "time": 1}]})", "exactly one of"},
                      BadScript{R"({"events": [{"hold": ["w"]}]})", "exactly one of"},
                      BadScript{R"({"events": [{"frame": -2}]})", "whole number"},
                      BadScript{R"({"events": [{"frame": 1.5}]})", "whole number"},
                      BadScript{R"({"events": [{"frame": 0, "holds": ["w"]}]})", "unknown field \"holds\""},
                      BadScript{R"({"events": [{"frame": 0, "gyro": [1, 2]}]})", "list of 3 numbers"},
                      BadScript{R"({"events": [{"frame": 0}, {"frame": 3, "tap": "w"}]})", "event 1"},
                      BadScript{R"({"frameSeconds": 0, "events": []})", "positive"},
                      BadScript{R"({"frameSecond": 0.1, "events": []})", "unknown key \"frameSecond\" of an input script"},
                      BadScript{R"({"events": [{"frame": 0, "touch": [{"id": 0}]}]})", "\"touch\" entry"},
                      BadScript{R"({"events": [{"frame": 0, "lift": ["a"]}]})", "finger ids"}),
    [](const ::testing::TestParamInfo<BadScript>& info) { return "Case" + std::to_string(info.index); });

// Frames, times and frame durations are bounded where the script is read, so counting them cannot overflow; keys
// are unique in each object, as in every other data file; nesting is bounded.
const std::string kDeepScript =
    R"({"events": [{"frame": 0, "hold": )" + std::string(127, '[') + std::string(127, ']') + "}]}";

// Several rows sit just past a type's range: 4294967296 would wrap to finger 0 in 32 bits,
// -2147483649 is one below the smallest 32-bit int, and 1e39 fits a double but not a float. 1e-45
// is positive yet far under the shortest frame. kDeepScript opens 127 arrays inside the root
// object, the event list and the event, which makes 130 levels against the 128 allowed. Its row
// keeps only the c_str() pointer, so the string must stay at namespace scope.
INSTANTIATE_TEST_SUITE_P(
    Limits, ScriptedInputErrors,
    ::testing::Values(
        BadScript{R"({"events": [{"frame": 2147483647}]})", "event 0: \"frame\" must be at most 100000000"},
        BadScript{R"({"events": [{"frame": 0}, {"frame": 9223372036854775807}]})",
                  "event 1: \"frame\" must be at most"},
        BadScript{R"({"events": [{"frame": 18446744073709551615}]})", "\"frame\" must be at most 100000000"},
        BadScript{R"({"events": [{"frame": 100000001}]})", "\"frame\" must be at most 100000000"},
        BadScript{R"({"events": [{"time": 3.4e38}]})", "event 0: \"time\" must be at most 1000000 seconds"},
        BadScript{R"({"events": [{"time": 1e300}]})", "\"time\" must be at most 1000000 seconds"},
        BadScript{R"({"frameSeconds": 1e-45, "events": []})",
                  "\"frameSeconds\" must be a positive number of seconds, from 0.0001 to 1"},
        BadScript{R"({"frameSeconds": 0.00009, "events": []})", "from 0.0001 to 1"},
        BadScript{R"({"frameSeconds": 1e300, "events": []})", "from 0.0001 to 1"},
        BadScript{R"({"events": [{"frame": 0, "axes": {"Mouse X": 1e39}}]})",
                  "axis 'Mouse X' must be a number within a float's range"},
        BadScript{R"({"events": [{"frame": 0, "pointer": [-1e300, 0]}]})", "within a float's range"},
        BadScript{R"({"events": [{"frame": 0, "touch": [{"id": 4294967296, "position": [0, 0]}]}]})",
                  "\"touch\" entry"},
        BadScript{R"({"events": [{"frame": 0, "lift": [-2147483649]}]})", "finger ids"},
        BadScript{R"({"events": [{"frame": 0, "frame": 5}]})", "event 0: duplicate key \"frame\""},
        BadScript{R"({"events": [{"frame": 0}, {"frame": 1, "axes": {"Mouse X": 1, "Mouse X": 2}}]})",
                  "event 1: duplicate key \"Mouse X\""},
        BadScript{R"({"events": [{"frame": 0, "touch": [{"id": 0, "id": 1, "position": [0, 0]}]}]})",
                  "duplicate key \"id\""},
        BadScript{R"({"frameSeconds": 0.1, "events": [], "frameSeconds": 0.2})", "duplicate key \"frameSeconds\""},
        BadScript{R"({"events": [], "events": [{"frame": 0}]})", "duplicate key \"events\""},
        BadScript{kDeepScript.c_str(), "event 0: nesting deeper than 128 levels"}),
    [](const ::testing::TestParamInfo<BadScript>& info) { return "Case" + std::to_string(info.index); });

// The accepting side of the Limits table: the same bounds, met exactly or, for 3.4e38, just under
// the largest float. The tolerance of 1000 frames further down is needed because 0.0001 has no
// exact float; its rounding error of about 2.5e-8 grows to some 250 frames in ten billion.
TEST(ScriptedInputLimits, ValuesAtTheLimitsAreRead) {
    ScriptedInput script;
    std::string error;
    ASSERT_TRUE(script.LoadJson(R"({"frameSeconds": 1, "events": [
        {"frame": 100000000, "axes": {"Mouse X": 3.4e38}}, {"time": 1000000, "pointer": [-3.4e38, 0]},
        {"frame": 0, "touch": [{"id": 2147483647, "position": [0, 0]}], "lift": [-2147483648]}]})",
                                "limits.json", &error))
        << error;
    EXPECT_EQ(script.frameSeconds(), ScriptedInput::kMaxFrameSeconds);
    // At one second a frame the time entry falls on frame 1000000, so the explicit frame 100000000
    // is the last.
    EXPECT_EQ(script.lastFrame(1.0f), ScriptedInput::kMaxFrame);
    // A million seconds at the shortest frame is ten billion frames: well past 32 bits, exact in 64.
    EXPECT_NEAR(static_cast<double>(script.lastFrame(ScriptedInput::kMinFrameSeconds)), 1e10, 1e3);
    ASSERT_TRUE(script.LoadJson(R"({"frameSeconds": 0.0001, "events": []})", "fastest.json", &error)) << error;
    EXPECT_EQ(script.frameSeconds(), ScriptedInput::kMinFrameSeconds);
}

TEST(ScriptedInputLimits, TextAfterANulByteIsRefusedRatherThanDropped) {
    ScriptedInput script;
    std::string error;
    // The explicit length is needed, since building the string from the literal alone would stop
    // at the NUL. 14 bytes of complete script, the NUL at offset 14 and 26 more bytes make 41. The
    // first part would load on its own, so only a check for the NUL can refuse this text.
    const std::string text("{\"events\": []}\0{\"events\": [{\"frame\": 0}]}", 41);
    EXPECT_FALSE(script.LoadJson(text, "nul.json", &error));
    EXPECT_NE(error.find("nul.json: byte 0x00 (NUL) at offset 14"), std::string::npos) << error;
}

TEST(ScriptedInputFile, MissingFileIsReported) {
    ScriptedInput script;
    std::string error;
    EXPECT_FALSE(script.LoadFile("/nonexistent/replay.json", &error));
    EXPECT_NE(error.find("/nonexistent/replay.json"), std::string::npos);
}

// Files that are no script: each is refused by name, with what is wrong, before anything is read from it.
struct UnreadableFile {
    const char* name;
    // Called from the test body, once SetUp has made the folder. It is a plain function pointer,
    // so the lambdas in the table can't capture anything.
    std::string (*make)(const std::string& folder);  // makes the file and returns its path
    const char* expected;                           // part of the error
    // gtest finds this overload and prints the name; otherwise it would dump the struct's bytes,
    // which are just pointer values.
    friend void PrintTo(const UnreadableFile& file, std::ostream* out) { *out << file.name; }
};

class ScriptedInputUnreadableFiles : public ::testing::TestWithParam<UnreadableFile> {
protected:
    // The trailing slash lets the makers append a file name directly.
    std::string folder = ::testing::TempDir() + "scripted_input_files_" + std::to_string(getpid()) + "/";
    void SetUp() override { std::filesystem::create_directories(folder); }
    // Runs even when an ASSERT ends the test early, so the pipe and the huge file don't stay
    // behind.
    void TearDown() override { std::filesystem::remove_all(folder); }
};

TEST_P(ScriptedInputUnreadableFiles, AreRefusedWithoutBlockingAndKeepThePreviousTimeline) {
    InputSystem system;
    auto script = std::make_shared<ScriptedInput>();
    system.AddSource(script);
    ASSERT_TRUE(script->LoadJson(R"({"events": [{"frame": 0, "hold": ["q"]}]})", "good.json"));
    const std::string path = GetParam().make(folder);
    std::string error;
    // The load runs on its own thread so that a read that never returns can be noticed. The
    // explicit launch policy matters: a deferred task would start only in get(), and wait_for
    // would not report a timeout.
    auto load = std::async(std::launch::async, [&] { return script->LoadFile(path, &error); });
    const bool blocked = load.wait_for(std::chrono::seconds(5)) == std::future_status::timeout;
    if (blocked) {
        // A reader stuck on a pipe: a writer that comes and goes gives it an end of file (a device has no cure).
        int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        // With O_NONBLOCK the open fails at once when nobody is reading the pipe, so the
        // descriptor may be negative.
        if (writer >= 0) close(writer);
    }
    // Waits for the loading thread to finish, so it must come before error is read: that thread
    // writes the string.
    EXPECT_FALSE(load.get());
    EXPECT_FALSE(blocked) << "reading " << path << " did not return";
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    system.BeginFrame(0.1f, 0.1f);
    EXPECT_TRUE(Input::GetKey(KeyCode::Q));
}

// The names become test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptedInputUnreadableFiles,
    ::testing::Values(
        UnreadableFile{"PipeNobodyWrites",
                       [](const std::string& folder) {
                           const std::string path = folder + "pipe.json";
                           // Opening a pipe for reading normally waits for a writer, and none
                           // comes here, so the file's type has to be checked without such an
                           // open.
                           EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
                           return path;
                       },
                       "not a regular file"},
        UnreadableFile{"EndlessDevice", [](const std::string&) { return std::string("/dev/zero"); },
                       "not a regular file"},
        UnreadableFile{"Folder", [](const std::string& folder) { return folder; }, "not a regular file"},
        UnreadableFile{"OneByteOverTheCap",
                       [](const std::string& folder) {
                           const std::string path = folder + "huge.json";
                           // The temporary stream is closed at the end of this statement, so its
                           // text is on disk before the file is resized.
                           std::ofstream(path) << R"({"events": [)";
                           std::filesystem::resize_file(path, ScriptedInput::kMaxFileBytes + 1);  // sparse
                           return path;
                       },
                       "file larger than 64 MiB"},
        UnreadableFile{"Missing", [](const std::string& folder) { return folder + "none.json"; }, "missing file"}),
    [](const ::testing::TestParamInfo<UnreadableFile>& info) { return std::string(info.param.name); });

TEST(ScriptedInputFile, AFileAtTheCapIsRead) {
    const std::string path = ::testing::TempDir() + "scripted_input_cap_" + std::to_string(getpid()) + ".json";
    {
        std::ofstream file(path, std::ios::binary);
        const std::string head = R"({"events": [{"frame": 0, "hold": ["e"]}]})";
        // Pads the script with spaces, which JSON allows after the value, to exactly the cap; one
        // byte more is the OneByteOverTheCap case.
        file << head << std::string(ScriptedInput::kMaxFileBytes - head.size(), ' ');
    }
    ScriptedInput script;
    std::string error;
    // EXPECT and not ASSERT, so a failed load still reaches the removal of the large file below.
    EXPECT_TRUE(script.LoadFile(path, &error)) << error;
    EXPECT_EQ(script.lastFrame(), 0);
    std::remove(path.c_str());
}
