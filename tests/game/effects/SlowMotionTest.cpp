// Slow motion: the time scale each component writes over time at a fixed frame time (held keys, the timed
// press with its sound, the 5 % drop and its climb, the real-time request queue), and that none of them lifts a
// pause (time scale 0) that the pause menu set.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/AudioTestSupport.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSubsystem.h"
#include "game/effects/ApplyingSlowMotion.h"
#include "game/effects/SlowMotion.h"
#include "game/effects/SlowMotionController.h"
#include "game/effects/SlowMotionTq2.h"
#include "game/effects/SlowMotionTq3.h"
#include "game/effects/TimeManager.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;

// A fresh world per case, with scripted keys; the clocks read are the current world's.
class SlowMotionTest : public ::testing::Test {
protected:
    std::unique_ptr<World> world;
    std::shared_ptr<ScriptedInput> keys;

    void SetUp() override { Fresh(); }
    void Fresh() {
        world.reset();
        world = std::make_unique<World>();
        keys = std::make_shared<ScriptedInput>();
        world->GetSubsystem<InputSubsystem>().AddSource(keys);
    }
    GameObject* Make(const std::string& name) { return world->CreateGameObject(name); }
    void Step() { world->Step(kFrame); }
    // Steps `seconds` of real time (the world's real clock is its summed frame times).
    void RunReal(float seconds) {
        const float end = Time::realtimeSinceStartup() + seconds;
        while (Time::realtimeSinceStartup() < end - kFrame * 0.5f) Step();
    }
    void Press(KeyCode key) {
        keys->Hold(key);
        Step();
    }
    void Let(KeyCode key) {
        keys->Release(key);
        Step();
    }
};

// ---- The request queue ---------------------------------------------------------------------------------------

struct QueueCase {
    const char* name;
    std::vector<SlowMotionController::SlowMotionClass> requests;
    std::vector<std::pair<float, float>> scaleAtRealTime;  // (real seconds since the requests, time scale)
};

TEST_F(SlowMotionTest, QueuedRequestsHoldTheirScalesForRealSecondsOneAfterAnother) {
    const std::vector<QueueCase> cases = {
        {"2 s at 0.5, then 1 s at 0.2, then back to 1",
         {{"", 0, 2.0f, 0.5f, 1.0f, {}}, {"", 0, 1.0f, 0.2f, 1.0f, {}}},
         {{0.1f, 0.5f}, {1.9f, 0.5f}, {2.1f, 0.2f}, {2.9f, 0.2f}, {3.1f, 1.0f}, {5.0f, 1.0f}}},
        {"an end scale other than 1", {{"", 0, 1.0f, 0.3f, 0.8f, {}}}, {{0.5f, 0.3f}, {1.1f, 0.8f}}},
        // The delay is game time, here at full speed.
        {"a delay of 1 s before the slow motion",
         {{"", 1.0f, 1.0f, 0.5f, 1.0f, {}}},
         {{0.9f, 1.0f}, {1.1f, 0.5f}, {1.9f, 0.5f}, {2.2f, 1.0f}}},
        // The second request's delay runs in the first one's slow time: 0.5 s of game time at 0.25 is 2 s.
        {"a delayed request after a slow one waits in game time",
         {{"", 0, 1.0f, 0.25f, 0.25f, {}}, {"", 0.5f, 1.0f, 0.5f, 1.0f, {}}},
         {{0.9f, 0.25f}, {2.9f, 0.25f}, {3.1f, 0.5f}, {4.2f, 1.0f}}},
    };
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Make("SlowMotionController")->AddComponent<SlowMotionController>();
        Step();
        const float start = Time::realtimeSinceStartup();
        for (const auto& r : c.requests)
            SlowMotionController::AddSlowMotion(r.desiredFreezeDuration, r.desiredTimeScale, {}, r.delay,
                                                r.desiredEndTimeScale);
        for (const auto& [at, scale] : c.scaleAtRealTime) {
            RunReal(at - (Time::realtimeSinceStartup() - start));
            EXPECT_FLOAT_EQ(Time::timeScale(), scale) << "at " << at << " s";
        }
        EXPECT_TRUE(SlowMotionController::that()->canSlowMotion);
        EXPECT_TRUE(SlowMotionController::that()->slowMotionList.empty());
    }
}

TEST_F(SlowMotionTest, EachRequestsCallbackRunsOnceAsItEndsAndTheShortFormsTakeTheDefaults) {
    Make("SlowMotionController")->AddComponent<SlowMotionController>();
    std::vector<std::string> calls;
    SlowMotionController::AddSlowMotion(0.5f, 0.5f, [&] { calls.push_back("first"); });
    SlowMotionController::AddSlowMotion(0.5f, 0.4f, "named");
    SlowMotionController::AddSlowMotion(0.5f, 0.3f, [&] { calls.push_back("third"); }, 0.0f);
    const auto& list = SlowMotionController::that()->slowMotionList;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(std::next(list.begin())->identifier, "named");
    EXPECT_EQ(std::next(list.begin())->delay, 0.0f);
    EXPECT_EQ(std::next(list.begin())->desiredEndTimeScale, 1.0f);
    EXPECT_FALSE(std::next(list.begin())->callback);
    RunReal(0.6f);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.4f);
    RunReal(1.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(SlowMotionTest, APauseDuringARequestStaysAndARequestDueDuringAPauseWaitsForTheGame) {
    Make("SlowMotionController")->AddComponent<SlowMotionController>();
    // The pause menu stops the game during a request: at its end the time scale is no longer the request's, so
    // it stays 0.
    SlowMotionController::AddSlowMotion(2.0f, 0.5f);
    RunReal(1.0f);
    Time::SetTimeScale(0.0f);
    RunReal(1.5f);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(SlowMotionController::that()->canSlowMotion);

    // A request made while paused waits, and once the game runs again it holds its full real duration.
    SlowMotionController::AddSlowMotion(1.0f, 0.25f);
    RunReal(2.0f);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "a request never lifts a pause";
    Time::SetTimeScale(1.0f);
    Step();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
    RunReal(0.9f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
    RunReal(0.2f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(SlowMotionTest, ARequestWithoutAControllerMakesOneAndSaysSo) {
    LogCapture log;
    ApplyingSlowMotion* applying = Make("Trigger")->AddComponent<ApplyingSlowMotion>();
    // Only the duration and scale are passed: the component's delay (1) and end scale are not.
    applying->desiredEndTimeScale = 0.7f;
    applying->slow();
    EXPECT_TRUE(log.Contains("SlowMotionController: none in the scene"));
    ASSERT_NE(world->Find("SlowMotionController"), nullptr);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    RunReal(5.1f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(SlowMotionTest, AScenesQueueGoesWithItAndTheNextScenesStartsIdle) {
    GameObject* first = Make("SlowMotionController");
    first->AddComponent<SlowMotionController>();
    SlowMotionController::AddSlowMotion(5.0f, 0.5f);
    SlowMotionController::AddSlowMotion(5.0f, 0.2f);
    Step();
    Object::Destroy(first);
    Step();
    Time::SetTimeScale(1.0f);
    Make("SlowMotionController")->AddComponent<SlowMotionController>();
    EXPECT_TRUE(SlowMotionController::that()->canSlowMotion);
    SlowMotionController::AddSlowMotion(1.0f, 0.4f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.4f);
}

// ---- Held keys -----------------------------------------------------------------------------------------------

struct HeldCase {
    const char* name;
    KeyCode key;
    SlowMotion* (*add)(GameObject&);
};

TEST_F(SlowMotionTest, HeldKeysSlowTimeAndThePhysicsStepUntilLetGo) {
    const std::vector<HeldCase> cases = {
        {"SlowMotion on the space key", KeyCode::Space,
         [](GameObject& o) -> SlowMotion* { return o.AddComponent<SlowMotion>(); }},
        {"SlowMotionTq2 on the secondary mouse button", KeyCode::Mouse1,
         [](GameObject& o) -> SlowMotion* { return o.AddComponent<SlowMotionTq2>(); }},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Time::SetFixedDeltaTime(0.01f);
        SlowMotion* slow = c.add(*Make("Slow"));
        slow->slowMotionTimescale = 0.25f;
        Step();
        EXPECT_FLOAT_EQ(slow->startTimescale, 1.0f);
        EXPECT_FLOAT_EQ(slow->startFixedDeltaTime, 0.01f);
        Press(c.key);
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.0025f);
        RunReal(3.0f);
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f) << "held, it stays slow";
        Let(c.key);
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f);

        // The other family's key does nothing.
        Press(c.key == KeyCode::Space ? KeyCode::Mouse1 : KeyCode::Space);
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    }
}

TEST_F(SlowMotionTest, AReleaseBeforeAnyPressSetsTheCapturedStartScale) {
    // The key was already down when the component came, so its first edge is the release.
    Press(KeyCode::Space);
    Time::SetTimeScale(0.8f);
    SlowMotion* slow = Make("Slow")->AddComponent<SlowMotion>();
    Step();
    EXPECT_FLOAT_EQ(slow->startTimescale, 0.8f);
    Time::SetTimeScale(0.3f);  // someone else's slow motion
    Let(KeyCode::Space);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.8f);
}

TEST_F(SlowMotionTest, HeldKeysNeverLiftAPause) {
    SlowMotion* slow = Make("Slow")->AddComponent<SlowMotion>();
    slow->slowMotionTimescale = 0.5f;
    Step();
    // Slowed, then paused; the key let go during the pause gives back the physics step and leaves the pause.
    Press(KeyCode::Space);
    Time::SetTimeScale(0.0f);
    Let(KeyCode::Space);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    // A press during the pause waits for the game to run again, if still held by then.
    Press(KeyCode::Space);
    RunReal(1.0f);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Time::SetTimeScale(1.0f);
    Step();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    Let(KeyCode::Space);
    // Pressed and let go within a pause: nothing once it ends.
    Time::SetTimeScale(0.0f);
    Press(KeyCode::Space);
    Let(KeyCode::Space);
    Time::SetTimeScale(1.0f);
    RunReal(0.5f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(SlowMotionTest, TheTimedPressSlowsForTwoGameSecondsWithItsSound) {
    AudioDevice& device = AudioDevice::Open(AudioOutput::Loopback);
    const bool audible = device.output() == AudioOutput::Loopback;
    GameObject* object = Make("Slow");
    auto* sound = object->AddComponent<AudioSource>();
    auto clip = audiotest::ToneClip("slow", 10.0f);
    sound->clip = clip.get();
    auto* slow = object->AddComponent<SlowMotionTq3>();
    slow->slowMotionTimescale = 0.5f;
    slow->sloAud = sound;
    Step();

    // Pressed and held: 2 s of game time at 0.5 are 4 s of real time; then the routine stops it.
    Press(KeyCode::Mouse1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    EXPECT_TRUE(!audible || sound->isPlaying());
    RunReal(3.8f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    RunReal(0.4f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    EXPECT_TRUE(!audible || !sound->isPlaying()) << "the sound stops with the slow motion";
    Let(KeyCode::Mouse1);

    // Let go early: it ends at once, and the press's routine still ends in a stop 2 game seconds later.
    Press(KeyCode::Mouse1);
    RunReal(0.5f);
    Let(KeyCode::Mouse1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(!audible || !sound->isPlaying());
    Time::SetTimeScale(0.7f);  // someone else's
    RunReal(3.0f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << "each press's routine ends with a stop, whoever wrote last";
}

// ---- The 5 % drop --------------------------------------------------------------------------------------------

TEST_F(SlowMotionTest, TheDropClimbsBackInRealTimeAndGivesThePhysicsStepBack) {
    Time::SetFixedDeltaTime(0.01f);
    TimeManager* manager = Make("Time")->AddComponent<TimeManager>();
    Step();
    manager->DoSlowmotion();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.05f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.001f);
    // (1 ÷ 2 s) of scale per real second: from 0.05 to 1 in 1.9 s.
    const std::vector<std::pair<float, float>> timeline = {{0.5f, 0.3f}, {1.0f, 0.55f}, {1.8f, 0.95f}};
    float elapsed = 0;
    for (const auto& [at, scale] : timeline) {
        RunReal(at - elapsed);
        elapsed = at;
        EXPECT_NEAR(Time::timeScale(), scale, 0.01f) << "at " << at << " s";
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.001f) << "the step stays short during the climb";
    }
    RunReal(0.2f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f);
    EXPECT_FALSE(manager->Recovering());
}

TEST_F(SlowMotionTest, TheClimbLiftsNoPauseAndNoOtherSlowMotion) {
    TimeManager* manager = Make("Time")->AddComponent<TimeManager>();
    Step();
    // Not its own: another component's slow time and a pause stay as they are.
    Time::SetTimeScale(0.5f);
    RunReal(1.0f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    Time::SetTimeScale(0.0f);
    RunReal(1.0f);
    EXPECT_EQ(Time::timeScale(), 0.0f);

    // Paused during its climb: the climb waits, and a scale written at the resume ends it with the step back.
    Time::SetTimeScale(1.0f);
    manager->DoSlowmotion();
    RunReal(0.5f);
    const float climbed = Time::timeScale();
    Time::SetTimeScale(0.0f);
    RunReal(2.0f);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Time::SetTimeScale(climbed);
    RunReal(0.5f);
    EXPECT_GT(Time::timeScale(), climbed) << "resumed at its own scale, it climbs on";
    Time::SetTimeScale(0.5f);  // the pause menu's J key
    Step();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    EXPECT_FALSE(manager->Recovering());
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);

    // A drop asked for during a pause comes when the game runs again.
    Time::SetTimeScale(0.0f);
    manager->DoSlowmotion();
    Step();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Time::SetTimeScale(1.0f);
    Step();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.05f);
}

}  // namespace
