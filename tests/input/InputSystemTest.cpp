// Key edges, merged sources, axes and the gyroscope of the input system, fed by scripted sources.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

using namespace engine;

namespace {

// Frame length in seconds where a test does not care. The drift test counts on it: 1000 frames
// make 20 s.
constexpr float kFrame = 0.02f;

// Tests write to the script, then call Frame, and read the result through the static Input
// functions, which answer from the live system. Both the fixture and the system hold the script,
// so a test can remove it from the system and still use it. A new system for each test keeps held
// keys from leaking into the next.
struct InputSystemTest : ::testing::Test {
    InputSystem system;
    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
    InputSystemTest() { system.AddSource(script); }
    // The first time is the one that can stand still in a pause and eases the axes; the second
    // runs on. Here both are the same.
    void Frame(float dt = kFrame) { system.BeginFrame(dt, dt); }
};

// Puts the three states of a key into one comparison, so a wrong edge shows up along with the
// other two readings.
struct KeyReading {
    bool held, down, up;
    bool operator==(const KeyReading&) const = default;
};
KeyReading Read(KeyCode key) { return {Input::GetKey(key), Input::GetKeyDown(key), Input::GetKeyUp(key)}; }

}  // namespace

TEST_F(InputSystemTest, KeyGoesDownHoldsAndGoesUpOnTheRightFrames) {
    Frame();
    EXPECT_EQ(Read(KeyCode::W), (KeyReading{false, false, false}));
    // A scripted change is not visible until the next BeginFrame polls the source. Down is then
    // true for one frame and held from that frame on; up is true for one frame after the release,
    // when held is already false.
    script->Hold(KeyCode::W);
    Frame();
    EXPECT_EQ(Read(KeyCode::W), (KeyReading{true, true, false}));
    EXPECT_TRUE(Input::anyKey());
    EXPECT_TRUE(Input::anyKeyDown());
    Frame();
    EXPECT_EQ(Read(KeyCode::W), (KeyReading{true, false, false}));
    EXPECT_TRUE(Input::anyKey());
    EXPECT_FALSE(Input::anyKeyDown());
    script->Release(KeyCode::W);
    Frame();
    EXPECT_EQ(Read(KeyCode::W), (KeyReading{false, false, true}));
    EXPECT_FALSE(Input::anyKey());
    Frame();
    EXPECT_EQ(Read(KeyCode::W), (KeyReading{false, false, false}));
}

// A press and release between two polls must not get lost. Both edges show in the same frame,
// while held stays false because the key is up again when the frame is read.
TEST_F(InputSystemTest, TapInsideOneFrameGoesDownAndUpInThatFrame) {
    script->Tap(KeyCode::C);
    Frame();
    EXPECT_EQ(Read(KeyCode::C), (KeyReading{false, true, true}));
    EXPECT_TRUE(Input::anyKeyDown());
    EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputSystemTest, NamesAndCodesReadTheSameKey) {
    script->Hold(KeyCode::Mouse1);
    script->Hold(KeyCode::GamepadRightTrigger);
    script->Hold(KeyCode::Digit7);
    Frame();
    EXPECT_TRUE(Input::GetKey("mouse 1"));
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetKeyDown("gamepad right trigger"));
    EXPECT_TRUE(Input::GetKey("7"));
    // Digit codes equal the ASCII codes of '0' to '9', so they can be reckoned from the character.
    EXPECT_EQ(static_cast<int>(KeyCode::Digit0), 48);
    EXPECT_EQ(static_cast<int>(KeyCode::Digit9), 57);
}

TEST_F(InputSystemTest, UnknownNamesReadAsUpAndZero) {
    // Space really is held, so the false answers below come from the names and not from an idle
    // key.
    script->Hold(KeyCode::Space);
    Frame();
    EXPECT_FALSE(Input::GetKey("spacebar"));
    EXPECT_FALSE(Input::GetKeyDown("Space"));  // names are lower case
    EXPECT_EQ(Input::GetAxis("Mouse Z"), 0.0f);
    EXPECT_FALSE(Input::GetMouseButton(7));
}

TEST_F(InputSystemTest, AKeyHeldByTwoSourcesStaysHeldUntilBothLetGo) {
    auto touch = std::make_shared<ScriptedInput>();
    system.AddSource(touch);
    script->Hold(KeyCode::Space);
    touch->Hold(KeyCode::Space);
    Frame();
    // A key counts as held while at least one source holds it. The first release therefore gives
    // neither an up edge nor a new down edge.
    script->Release(KeyCode::Space);
    Frame();
    EXPECT_EQ(Read(KeyCode::Space), (KeyReading{true, false, false}));
    touch->Release(KeyCode::Space);
    Frame();
    EXPECT_EQ(Read(KeyCode::Space), (KeyReading{false, false, true}));
}

TEST_F(InputSystemTest, RemovedSourceLetsGoOfItsKeys) {
    script->Hold(KeyCode::E);
    Frame();
    // Removing a source acts like releasing its keys: the next frame still reports the up edge, so
    // code waiting for it does not hang.
    system.RemoveSource(script.get());
    Frame();
    EXPECT_EQ(Read(KeyCode::E), (KeyReading{false, false, true}));
}

TEST_F(InputSystemTest, DeclaredKeyNamesWorkLikeBuiltInOnes) {
    KeyCode fire = DeclareKeyName("touch fire");
    EXPECT_GE(static_cast<int>(fire), static_cast<int>(KeyCode::FirstDeclared));
    // Declaring a name again gives back the same code, and a built-in name gives its built-in key.
    // New codes start at FirstDeclared, clear of the built-in ones.
    EXPECT_EQ(DeclareKeyName("touch fire"), fire);
    EXPECT_EQ(DeclareKeyName("space"), KeyCode::Space);
    script->Hold(fire);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown("touch fire"));
    EXPECT_EQ(KeyName(fire), "touch fire");
}

// The eased axis moves 3 units per second, so 0.1 s adds 0.3. On reversal it drops to zero first:
// from 0.6 it goes to -0.3, not to 0.3. With both directions held the raw value is 0 and the axis
// eases back from -0.3 to 0.
TEST_F(InputSystemTest, KeyboardMovementAxesEaseInAndReverseThroughZero) {
    script->Hold(KeyCode::D);
    Frame(0.1f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-6f);
    Frame(0.1f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.6f, 1e-6f);
    script->Release(KeyCode::D);
    script->Hold(KeyCode::LeftArrow);
    Frame(0.1f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-6f);
    script->Hold(KeyCode::RightArrow);  // both ways at once cancel
    Frame(0.1f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.0f, 1e-6f);
}

TEST_F(InputSystemTest, PausedFrameTimeHoldsTheEasedAxis) {
    script->Hold(KeyCode::W);
    Frame(0.1f);
    // No game time passes, though 0.1 s of real time does. The eased axis keeps its 0.3, while the
    // raw one still follows the key.
    system.BeginFrame(0.0f, 0.1f);
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.3f, 1e-6f);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
}

TEST_F(InputSystemTest, AnalogAndKeyAxesAddUpAndClamp) {
    auto pad = std::make_shared<ScriptedInput>();
    system.AddSource(pad);
    pad->SetAxis(VirtualAxis::Vertical, 0.5f);
    Frame();
    // An analog value arrives whole in its first frame; eased like a key it would be 0.06. With W
    // held as well the raw sum is 1.5, cut to 1.
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.5f);
    script->Hold(KeyCode::W);
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
}

TEST_F(InputSystemTest, LookAxesAreThisFramesSum) {
    auto mouse = std::make_shared<ScriptedInput>();
    system.AddSource(mouse);
    script->SetAxis(VirtualAxis::MouseX, 1.5f);
    mouse->SetAxis(VirtualAxis::MouseX, -0.5f);
    mouse->SetAxis(VirtualAxis::MouseScrollWheel, 0.1f);
    Frame();
    // 1.5 and -0.5 from two sources add up to 1. Eased and raw readings agree, since look movement
    // is passed on without smoothing.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.1f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 0.0f);
}

TEST_F(InputSystemTest, GyroscopeReportsOnlyWhileEnabled) {
    script->SetGyro(Vector3(0, 1, 0));
    Frame();
    EXPECT_EQ(Input::gyro().rotationRate(), Vector3::zero());
    Input::gyro().SetEnabled(true);
    Frame();
    EXPECT_EQ(Input::gyro().rotationRate(), Vector3(0, 1, 0));
    // No frame follows, so switching off must clear the readings at once.
    Input::gyro().SetEnabled(false);
    EXPECT_EQ(Input::gyro().rotationRateUnbiased(), Vector3::zero());
}

TEST_F(InputSystemTest, GyroscopeDriftIsRemovedButTurnsPassThrough) {
    Input::gyro().SetEnabled(true);
    const Vector3 drift(0.01f, -0.02f, 0.0f);
    script->SetGyro(drift);
    for (int i = 0; i < 1000; ++i) Frame();  // 20 s lying still
    // The steady rate, about 0.022 in size, is learned as drift and taken off the unbiased
    // reading, while the raw rate keeps it. The turn after it must come through nearly whole in
    // its first frame, or real movement would be mistaken for drift.
    EXPECT_LT(Input::gyro().rotationRateUnbiased().magnitude(), 1e-3f);
    EXPECT_EQ(Input::gyro().rotationRate(), drift);
    script->SetGyro(drift + Vector3(0, 2, 0));
    Frame();
    EXPECT_NEAR(Input::gyro().rotationRateUnbiased().y, 2.0f, 1e-3f);
}

TEST_F(InputSystemTest, SourceReportedUnbiasedRateIsUsedAsIs) {
    Input::gyro().SetEnabled(true);
    system.RemoveSource(script.get());
    script = std::make_shared<ScriptedInput>();
    // The raw x is 1 and the unbiased x is 0.5. Such a gap in the first frame can only be the
    // source's own figure.
    ASSERT_TRUE(script->LoadJson(R"({"events": [{"frame": 0, "gyro": [1, 2, 3], "gyroUnbiased": [0.5, 2, 3]}]})",
                                 "inline"));
    system.AddSource(script);
    Frame();
    EXPECT_EQ(Input::gyro().rotationRateUnbiased(), Vector3(0.5f, 2, 3));
}

namespace {
// Delivers no input and keeps every set of requests it is told, so both their number and their
// content can be checked.
struct RecordingSource : InputSource {
    std::vector<InputRequests> seen;
    void Poll(InputFrame&, const InputFrameInfo&) override {}
    void ApplyRequests(const InputRequests& requests) override { seen.push_back(requests); }
};
}  // namespace

TEST_F(InputSystemTest, CursorAndGyroscopeRequestsReachEverySource) {
    auto device = std::make_shared<RecordingSource>();
    system.AddSource(device);
    ASSERT_EQ(device->seen.size(), 1u);  // told the current state when added
    Input::SetCursorLockState(CursorLockMode::Locked);
    Input::SetCursorVisible(false);
    Input::gyro().SetEnabled(true);
    // One call on being added and one for each of three changes, sent without waiting for a frame.
    // Each call carries the complete state, so the last holds all three settings.
    ASSERT_EQ(device->seen.size(), 4u);
    EXPECT_EQ(device->seen.back().cursorLockState, CursorLockMode::Locked);
    EXPECT_FALSE(device->seen.back().cursorVisible);
    EXPECT_TRUE(device->seen.back().gyroEnabled);
    Input::SetCursorVisible(false);  // no change, no call
    EXPECT_EQ(device->seen.size(), 4u);
    EXPECT_EQ(Input::cursorLockState(), CursorLockMode::Locked);
    EXPECT_FALSE(Input::cursorVisible());
}

// Uses no fixture, because the fixture would create a system. Reads give neutral values and
// setters have no effect: the cursor lock stays None after being asked for Locked.
TEST(InputFacade, WithoutAnInputSystemEverythingIsUpAndStill) {
    ASSERT_EQ(InputSystem::Current(), nullptr);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_FALSE(Input::anyKey());
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    Input::gyro().SetEnabled(true);
    EXPECT_EQ(Input::gyro().rotationRate(), Vector3::zero());
    Input::SetCursorLockState(CursorLockMode::Locked);
    EXPECT_EQ(Input::cursorLockState(), CursorLockMode::None);
}

TEST(InputFacade, TheLatestLiveSystemIsCurrentWhateverOrderTheyEnd) {
    auto first = std::make_unique<InputSystem>();
    auto second = std::make_unique<InputSystem>();
    EXPECT_EQ(InputSystem::Current(), second.get());
    // The older system ends while the newer one is current, and its end must not clear the current
    // pointer.
    first.reset();
    EXPECT_EQ(InputSystem::Current(), second.get());
    second.reset();
    EXPECT_EQ(InputSystem::Current(), nullptr);
}

TEST_F(InputSystemTest, TouchesBeginMoveStayAndEndOnTheirFrames) {
    auto pad = std::make_shared<ScriptedInput>();  // a second source's finger 0 is another finger
    system.AddSource(pad);
    script->Touch(0, Vector2(10, 20));
    pad->Touch(0, Vector2(500, 20));
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_NE(Input::GetTouch(0).fingerId, Input::GetTouch(1).fingerId);
    const int id = Input::GetTouch(0).fingerId;
    script->Touch(0, Vector2(15, 18));
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // Movement since the last frame: 15 - 10 = 5 and 18 - 20 = -2. The other finger was not
    // touched again and so counts as stationary.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(5, -2));
    EXPECT_EQ(Input::GetTouch(0).fingerId, id);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
    script->Lift(0);
    Frame();
    // A lifted finger is reported for one more frame at its last position and then leaves the
    // list. The pad's finger moves up to index 0, so a finger has to be followed by its fingerId
    // and not by its index.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(15, 18));
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(500, 20));
    EXPECT_EQ(Input::GetTouch(5).fingerId, -1);  // logged, empty
}

TEST_F(InputSystemTest, WithoutAnyGyroscopeTheRatesAreZeroAndOneLineSaysSo) {
    LogCapture log;
    Frame();
    EXPECT_EQ(log.Count("no gyroscope"), 0) << "nothing to say while nobody asks for it";
    Input::gyro().SetEnabled(true);
    // Thirty frames without a gyroscope must add one log line, not thirty.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(Input::gyro().rotationRate(), Vector3::zero());
    EXPECT_EQ(Input::gyro().rotationRateUnbiased(), Vector3::zero());
    EXPECT_EQ(log.Count("Input: no gyroscope"), 1);
    // A script (or a pad plugged in later) brings one.
    script->SetGyro(Vector3(0, 0.5f, 0));
    // The two rates differ, which shows that the unbiased one is taken from the source even after
    // frames without any gyroscope.
    script->SetGyroUnbiased(Vector3(0, 0.4f, 0));
    Frame();
    EXPECT_EQ(Input::gyro().rotationRate(), Vector3(0, 0.5f, 0));
    EXPECT_EQ(Input::gyro().rotationRateUnbiased(), Vector3(0, 0.4f, 0));
    EXPECT_EQ(log.Count("Input: no gyroscope"), 1);
}
