// The scripted timeline: when entries apply, what holds between them, and what a bad script is told.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "engine/input/Input.h"

using namespace engine;

namespace {

struct ScriptedInputTest : ::testing::Test {
    InputSystem system;
    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
    ScriptedInputTest() { system.AddSource(script); }
    void Frame(float dt = 0.1f) { system.BeginFrame(dt, dt); }
};

}  // namespace

TEST_F(ScriptedInputTest, EntriesApplyOnTheirFrameOrTimeAndValuesHold) {
    ASSERT_TRUE(script->LoadJson(R"({
        "frameSeconds": 0.1,
        "events": [
            {"frame": 0, "hold": ["w"], "axes": {"Mouse X": 2.5}},
            {"time": 0.3, "release": ["w"], "axes": {"Mouse X": 0}},
            {"frame": 1, "tap": ["mouse 0"], "pointer": [10, 20], "touch": [{"id": 3, "position": [1, 2]}]},
            {"frame": 2, "lift": [3]}
        ]})", "inline"));
    EXPECT_EQ(script->frameSeconds(), 0.1f);
    EXPECT_EQ(script->lastFrame(0.1f), 3);

    Frame();  // frame 0, time 0
    EXPECT_TRUE(Input::GetKeyDown("w"));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 2.5f);
    Frame();  // frame 1, time 0.1
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(10, 20, 0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(1, 2));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 2.5f);  // held until changed
    Frame();  // frame 2, time 0.2
    EXPECT_TRUE(Input::GetKey("w"));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_FALSE(script->finished());
    Frame();  // frame 3, time 0.3 (accumulated by rounding)
    EXPECT_TRUE(Input::GetKeyUp("w"));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_TRUE(script->finished());
}

TEST_F(ScriptedInputTest, ScriptCanBeReadFromAFile) {
    const std::string path = ::testing::TempDir() + "scripted_input_test_" + std::to_string(getpid()) + ".json";
    {
        std::ofstream file(path);
        file << R"({"events": [{"frame": 0, "hold": ["gamepad a", "left shift"], "gyro": [0, 0.5, 0]}]})";
    }
    ASSERT_TRUE(script->LoadFile(path));
    Input::gyro().SetEnabled(true);
    Frame();
    EXPECT_TRUE(Input::GetKey(KeyCode::GamepadA));
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftShift));
    EXPECT_EQ(Input::gyro().rotationRate(), Vector3(0, 0.5f, 0));
    std::remove(path.c_str());
}

struct BadScript {
    const char* json;
    const char* expected;  // part of the error
};

class ScriptedInputErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(ScriptedInputErrors, AreReportedWithTheSourceAndKeepThePreviousTimeline) {
    InputSystem system;
    auto script = std::make_shared<ScriptedInput>();
    system.AddSource(script);
    ASSERT_TRUE(script->LoadJson(R"({"events": [{"frame": 0, "hold": ["q"]}]})", "good.json"));
    std::string error;
    EXPECT_FALSE(script->LoadJson(GetParam().json, "bad.json", &error));
    EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    system.BeginFrame(0.1f, 0.1f);
    EXPECT_TRUE(Input::GetKey(KeyCode::Q));
}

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
                      BadScript{R"({"events": [{"frame": 0, "touch": [{"id": 0}]}]})", "\"touch\" entry"},
                      BadScript{R"({"events": [{"frame": 0, "lift": ["a"]}]})", "finger ids"}),
    [](const ::testing::TestParamInfo<BadScript>& info) { return "Case" + std::to_string(info.index); });

TEST(ScriptedInputFile, MissingFileIsReported) {
    ScriptedInput script;
    std::string error;
    EXPECT_FALSE(script.LoadFile("/nonexistent/replay.json", &error));
    EXPECT_NE(error.find("/nonexistent/replay.json"), std::string::npos);
}
