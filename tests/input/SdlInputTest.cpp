// The SDL source, driven through SDL itself: events pushed into its queue and a virtual game controller.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

using namespace engine;

namespace {

// Pushes hand-built SDL events and the state of a virtual controller through SDL itself, then
// reads the result from the static Input queries. The suite switches SDL to the dummy video driver
// once, while each test makes and registers its own source and runs one frame to empty the queue.
// After that the pattern is push, Frame, check, because the source picks events up when a frame
// begins. SDL's queue is shared by the whole process, so tests that leave other events in it flush
// them.
struct SdlInputTest : ::testing::Test {
    // The dummy driver needs no display; the previous choice comes back after the suite, so window and
    // rendering tests run later in the same process still find the real display.
    static void SetUpTestSuite() {
        const char* previous = std::getenv("SDL_VIDEODRIVER");
        // Copied into a string because the setenv below may invalidate the pointer from getenv.
        // The optional tells an unset variable from an empty one, and the teardown needs that to
        // choose between setting and unsetting it.
        PreviousDriver() = previous ? std::optional<std::string>(previous) : std::nullopt;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    static void TearDownTestSuite() {
        if (PreviousDriver()) setenv("SDL_VIDEODRIVER", PreviousDriver()->c_str(), 1);
        else unsetenv("SDL_VIDEODRIVER");
    }
    // A function-local static gives the two static hooks one shared value without a separate
    // definition outside the struct.
    static std::optional<std::string>& PreviousDriver() {
        static std::optional<std::string> driver;
        return driver;
    }

    InputSystem system;
    std::shared_ptr<InputSource> sdl;

    SdlInputTest() {
        sdl = MakeSdlInputSource();
        system.AddSource(sdl);
        Frame();  // drain whatever the subsystems announced at start-up
    }
    ~SdlInputTest() override {
        // Removal goes by raw pointer, so it has to come before the reset that empties sdl.
        system.RemoveSource(sdl.get());
        sdl.reset();
    }
    void Frame(float dt = 0.02f) { system.BeginFrame(dt, dt); }

    // Only the keycode is filled in and the scancode stays zero, so the mapping under test must go
    // by sym. SDL_PushEvent returns 1 when the event is queued, 0 when a filter drops it and a
    // negative value on error.
    static void Key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.sym = sym;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    // The fixed position 5, 7 is what MouseButtonsAndWheel later expects as the mouse position,
    // although no motion event is sent.
    static void MouseButton(Uint32 type, Uint8 button) {
        SDL_Event event{};
        event.type = type;
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = 5;
        event.button.y = 7;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
};

// SDL drops pad presses while the process has a window and none of its windows has the keyboard focus: a
// hidden window kept by an earlier test (the rendering tests' shared context) would swallow them. The pad is
// heard whatever windows the process holds, for this test only.
struct BackgroundPadEvents {
    BackgroundPadEvents() { SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1"); }
    ~BackgroundPadEvents() { SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS); }
};

}  // namespace

TEST_F(SdlInputTest, KeyboardKeysMapToTheirNames) {
    struct Case {
        SDL_Keycode sym;
        const char* name;
    };
    const Case cases[] = {{SDLK_w, "w"},          {SDLK_SPACE, "space"},       {SDLK_LSHIFT, "left shift"},
                          {SDLK_1, "1"},          {SDLK_PRINTSCREEN, "print screen"}, {SDLK_F5, "f5"},
                          {SDLK_KP_3, "keypad 3"}, {SDLK_UP, "up"},            {SDLK_ESCAPE, "escape"}};
    // Each round ends with the key released, so the next one starts with nothing held.
    for (const Case& c : cases) {
        Key(SDL_KEYDOWN, c.sym);
        Frame();
        EXPECT_TRUE(Input::GetKeyDown(c.name)) << c.name;
        EXPECT_TRUE(Input::GetKey(c.name)) << c.name;
        Key(SDL_KEYDOWN, c.sym, 1);  // auto-repeat is not a new press
        Frame();
        EXPECT_FALSE(Input::GetKeyDown(c.name)) << c.name;
        Key(SDL_KEYUP, c.sym);
        Frame();
        EXPECT_TRUE(Input::GetKeyUp(c.name)) << c.name;
        EXPECT_FALSE(Input::GetKey(c.name)) << c.name;
    }
}

TEST_F(SdlInputTest, KeyPressedAndReleasedBetweenTwoFramesIsStillSeen) {
    Key(SDL_KEYDOWN, SDLK_c);
    Key(SDL_KEYUP, SDLK_c);
    // Both events are handled in one frame, so the two edges must be recorded as they arrive;
    // comparing only the state at the end of each frame would miss the press.
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::C));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::C));
    EXPECT_FALSE(Input::GetKey(KeyCode::C));
}

TEST_F(SdlInputTest, MouseMotionIsAPerFrameLookDeltaWithUpPositive) {
    for (int i = 0; i < 2; ++i) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.xrel = 10;
        event.motion.yrel = 4;  // SDL: down
        SDL_PushEvent(&event);
    }
    Frame();
    // Two events of 10 add up to 20 counts and give 2.0, so a count is worth 0.1. Vertically 2 * 4
    // = 8 counts down become -0.8.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse Y"), -0.8f);
    // With no new motion the delta falls back to zero instead of holding its last value.
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
}

TEST_F(SdlInputTest, MouseButtonsAndWheel) {
    MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    wheel.wheel.preciseY = 2;
    SDL_PushEvent(&wheel);
    Frame();
    // SDL numbers the right button 3, while Input calls it 1.
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::anyKey());
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
    EXPECT_EQ(Input::mousePosition(), Vector3(5, 7, 0));
    // A flipped wheel reports its amounts with the opposite sign, so the same 2 steps now read
    // -0.2 instead of 0.2.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&wheel);
    MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), -0.2f);
}

TEST_F(SdlInputTest, NonInputEventsStayInTheQueueForTheWindowOwner) {
    // Drops any earlier quit event, so that the count of exactly 1 below is the one pushed here.
    SDL_FlushEvent(SDL_QUIT);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Key(SDL_KEYDOWN, SDLK_a);
    Frame();
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    SDL_Event seen[4];
    // Peeking leaves the events in place. The quit event must still be there, while the key event,
    // looked for in the next check, must have been taken out.
    EXPECT_EQ(SDL_PeepEvents(seen, 4, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 1);
    EXPECT_EQ(SDL_PeepEvents(seen, 4, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP), 0);
    SDL_FlushEvent(SDL_QUIT);
}

TEST_F(SdlInputTest, LosingTheWindowFocusLetsGoOfHeldKeys) {
    Key(SDL_KEYDOWN, SDLK_LSHIFT);
    Frame();
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    Frame();
    // No SDL_KEYUP was pushed, so this release can only come from the loss of focus.
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftShift));
    SDL_FlushEvent(SDL_WINDOWEVENT);
}

TEST_F(SdlInputTest, FingersBecomeTouches) {
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.touchId = 7;
    finger.tfinger.fingerId = 42;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.75f;  // SDL: from the top
    SDL_PushEvent(&finger);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // SDL's 0.75 from the top is 1 - 0.75 = 0.25 from the bottom.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(0.25f, 0.25f));  // no window: normalised, from the bottom
    // The same event is reused, so both ids stay equal and the motion belongs to the finger
    // already down.
    finger.type = SDL_FINGERMOTION;
    finger.tfinger.x = 0.5f;
    SDL_PushEvent(&finger);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    finger.type = SDL_FINGERUP;
    SDL_PushEvent(&finger);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // The ended touch is listed for one frame and is gone in the next.
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(SdlInputTest, VirtualGamepadButtonsSticksAndTriggers) {
    const BackgroundPadEvents heardWithoutFocus;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = "Tarrow test pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(device));
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    Frame();  // the source opens the pad

    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Frame(0.05f);
    EXPECT_TRUE(Input::GetKeyDown("gamepad a"));
    EXPECT_TRUE(Input::GetKey("gamepad right shoulder"));
    EXPECT_TRUE(Input::GetKeyDown("gamepad right trigger"));
    EXPECT_FALSE(Input::GetKey("gamepad left trigger"));
    EXPECT_TRUE(Input::GetKey("gamepad left stick up"));
    EXPECT_TRUE(Input::GetKey("gamepad left stick right"));
    EXPECT_FALSE(Input::GetKey("gamepad left stick down"));
    // Full diagonal travel is clamped to the unit circle per stick, then to the axis range.
    EXPECT_GT(Input::GetAxisRaw("Horizontal"), 0.7f);
    EXPECT_GT(Input::GetAxisRaw("Vertical"), 0.7f);
    EXPECT_NEAR(Input::GetAxis("Mouse X"), 40.0f * 0.05f, 1e-3f);  // a rate, so a per-frame delta scales with dt

    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 3000);  // inside the dead zone
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 0);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp("gamepad a"));
    EXPECT_TRUE(Input::GetKeyUp("gamepad left stick up"));
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);

    // Pulling the pad out lets go of everything it held.
    SDL_JoystickClose(joystick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    Frame();
    EXPECT_TRUE(Input::GetKeyUp("gamepad right shoulder"));
    EXPECT_TRUE(Input::GetKeyUp("gamepad right trigger"));
    EXPECT_FALSE(Input::anyKey());
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
}

TEST_F(SdlInputTest, WithoutADeviceGyroscopeOrAPadWithOneTheRatesAreZeroAndOneLineSaysSo) {
    // SDL's dummy drivers have no sensors, and no pad is plugged in.
    LogCapture log;
    Input::gyro().SetEnabled(true);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Input::gyro().rotationRate(), Vector3::zero());
    EXPECT_EQ(Input::gyro().rotationRateUnbiased(), Vector3::zero());
    EXPECT_EQ(log.Count("Input: no gyroscope"), 1);
    Input::gyro().SetEnabled(false);
}
