// Input: named keys (held, went down, went up), the virtual axes, cursor lock and visibility, and the gyroscope,
// read through the static `Input` facade; sources (scripted timeline, SDL2, on-screen controls) fill each frame.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

// Key codes. Printable keys use their (lower-case) character code, so the digit keys are 48–57; the rest are
// numbered from 256. 0 is "no key". docs/input.md lists the name of every code.
enum class KeyCode : int {
    None = 0,
    Backspace = 8, Tab = 9, Return = 13, Escape = 27, Space = 32,
    Quote = 39, Comma = 44, Minus = 45, Period = 46, Slash = 47,
    Digit0 = 48, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Semicolon = 59, Equals = 61, LeftBracket = 91, Backslash = 92, RightBracket = 93, BackQuote = 96,
    A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    UpArrow = 256, DownArrow, LeftArrow, RightArrow,
    Insert, Home, End, PageUp, PageDown,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt, CapsLock,
    PrintScreen, Pause,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9, KeypadEnter,
    Mouse0 = 320, Mouse1, Mouse2, Mouse3, Mouse4,
    GamepadA = 350, GamepadB, GamepadX, GamepadY, GamepadBack, GamepadGuide, GamepadStart,
    GamepadLeftStick, GamepadRightStick, GamepadLeftShoulder, GamepadRightShoulder,
    GamepadDpadUp, GamepadDpadDown, GamepadDpadLeft, GamepadDpadRight,
    GamepadLeftTrigger, GamepadRightTrigger,
    // A stick pushed past half travel in a direction, for bindings that need keys.
    GamepadLeftStickUp, GamepadLeftStickDown, GamepadLeftStickLeft, GamepadLeftStickRight,
    GamepadRightStickUp, GamepadRightStickDown, GamepadRightStickLeft, GamepadRightStickRight,
    // Names declared at run time (on-screen controls) get codes from here on.
    FirstDeclared = 1000,
};

// The key-name vocabulary: "a", "space", "left shift", "mouse 1", "gamepad a", … (docs/input.md).
std::optional<KeyCode> KeyCodeFromName(std::string_view name);
std::string_view KeyName(KeyCode code);                 // "" for an unknown code
// Adds a key name of its own (an on-screen button, say) and returns its code; an existing name keeps its code.
KeyCode DeclareKeyName(std::string_view name);

// "Horizontal" and "Vertical" run from −1 to 1 (keys a/d, w/s, the arrows, a gamepad's left stick); "Mouse X",
// "Mouse Y" (up is positive) and "Mouse ScrollWheel" are this frame's deltas (mouse, a gamepad's right stick).
enum class VirtualAxis { Horizontal, Vertical, MouseX, MouseY, MouseScrollWheel };
inline constexpr int kVirtualAxisCount = 5;
std::optional<VirtualAxis> VirtualAxisFromName(std::string_view name);
std::string_view VirtualAxisName(VirtualAxis axis);

enum class CursorLockMode { None, Locked, Confined };

// A finger on the screen, as on-screen controls read it.
enum class TouchPhase { Began, Moved, Stationary, Ended };
struct Touch {
    int fingerId = -1;         // unique while the finger is down; not reused within a run
    Vector2 position;          // pixels from the bottom-left corner
    Vector2 deltaPosition;     // since the previous frame (zero when it began)
    TouchPhase phase = TouchPhase::Began;
};

// What the game asks of the devices; sources apply what they can.
struct InputRequests {
    CursorLockMode cursorLockState = CursorLockMode::None;
    bool cursorVisible = true;
    bool gyroEnabled = false;
    // The mouse's primary button and motion stand in for a finger (on-screen controls on a desktop); the
    // cursor then stays free and visible whatever the lock asks.
    bool mouseAsFinger = false;
    // A device that makes mouse events of its fingers (SDL does) sends them; off while on-screen controls take
    // the fingers, so that a thumb on the stick is no primary click as well.
    bool fingersAsMouse = true;
};

class InputSystem;

struct InputFrameInfo {
    std::int64_t frame = 0;        // frames polled since the input system began, from 0
    double time = 0;               // unscaled seconds since the input system began, at this frame
    float unscaledDeltaTime = 0;   // this frame's unscaled duration
    // The system polling. A source that reads the others (readsOtherSources) finds this frame's fingers and
    // pointer in it.
    const InputSystem* system = nullptr;
};

// What one source reports for one frame. Keys hold from Press to Release; a Press and Release within one frame
// still counts as going down and up in that frame.
class InputFrame {
public:
    virtual ~InputFrame() = default;
    virtual void Press(KeyCode key) = 0;
    virtual void Release(KeyCode key) = 0;
    void SetHeld(KeyCode key, bool held) { held ? Press(key) : Release(key); }
    void Tap(KeyCode key) { Press(key); Release(key); }
    // Analog contributions, summed over the sources (the ±1 axes are then clamped).
    virtual void AddAxis(VirtualAxis axis, float value) = 0;
    virtual void SetGyroRate(Vector3 radiansPerSecond) = 0;
    // A source that knows the device's own drift correction may report it; otherwise the system estimates it.
    virtual void SetGyroRateUnbiased(Vector3 radiansPerSecond) = 0;
    virtual void SetPointerPosition(Vector2 pixelsFromBottomLeft) = 0;
    // Fingers, by the source's own finger numbers. A finger lifted shows as Ended for one frame.
    virtual void TouchDown(int finger, Vector2 pixelsFromBottomLeft) = 0;
    virtual void TouchMove(int finger, Vector2 pixelsFromBottomLeft) = 0;
    virtual void TouchUp(int finger) = 0;
    // Whether the source's device has a touch screen (kept until said otherwise).
    virtual void SetTouchScreen(bool) {}
};

// A device or script that feeds the input system once per frame.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Poll(InputFrame& frame, const InputFrameInfo& info) = 0;
    virtual void ApplyRequests(const InputRequests&) {}
    // A source made of the others (on-screen controls read the fingers) is polled after every device, once
    // the frame's fingers and pointer are known (InputFrameInfo::system); what it reports counts this frame.
    virtual bool readsOtherSources() const { return false; }
};

class InputSystem;

// The device's gyroscope (a phone's own sensor, a gamepad's, or a script's), switched on by the game when it
// wants it. While enabled without any, the rates are zero and one information line says so.
class Gyroscope {
public:
    bool enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    // Radians per second about the device's x, y and z axes; zero while disabled.
    Vector3 rotationRate() const { return m_Enabled ? m_Rate : Vector3::zero(); }
    Vector3 rotationRateUnbiased() const { return m_Enabled ? m_Unbiased : Vector3::zero(); }

private:
    friend class InputSystem;
    InputSystem* m_Owner = nullptr;
    bool m_Enabled = false;
    bool m_ToldMissing = false;  // the "no gyroscope" line is given once per input system
    Vector3 m_Rate, m_Unbiased, m_Bias;
};

// The frame's input state, merged from its sources. The latest constructed system is the current one until it is
// destroyed; the `Input` facade reads the current one.
class InputSystem {
public:
    InputSystem();
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;
    static InputSystem* Current();

    void AddSource(std::shared_ptr<InputSource> source);
    void RemoveSource(const InputSource* source);
    // Polls every source and works out this frame's edges and axes; `deltaTime` (scaled) smooths the ±1 axes.
    void BeginFrame(float deltaTime, float unscaledDeltaTime);

    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;
    bool anyKey() const { return m_AnyKey; }
    bool anyKeyDown() const { return m_AnyKeyDown; }
    float GetAxis(VirtualAxis axis) const { return m_Smoothed[static_cast<int>(axis)]; }
    float GetAxisRaw(VirtualAxis axis) const { return m_Raw[static_cast<int>(axis)]; }
    Vector3 mousePosition() const { return m_Pointer; }
    const std::vector<Touch>& touches() const { return m_Touches; }
    std::int64_t frame() const { return m_Frame; }

    CursorLockMode cursorLockState() const { return m_Requests.cursorLockState; }
    void SetCursorLockState(CursorLockMode mode);
    bool cursorVisible() const { return m_Requests.cursorVisible; }
    void SetCursorVisible(bool visible);
    // See InputRequests.
    bool mouseAsFinger() const { return m_Requests.mouseAsFinger; }
    void SetMouseAsFinger(bool on);
    bool fingersAsMouse() const { return m_Requests.fingersAsMouse; }
    void SetFingersAsMouse(bool on);
    // Whether a source has a touch screen.
    bool touchScreen() const;
    Gyroscope& gyro() { return m_Gyro; }

private:
    friend class Gyroscope;
    struct Slot;
    void PushRequests();
    void MergeFingersAndPointer();
    void UpdateGyro(float unscaledDeltaTime);
    std::size_t Index(KeyCode key) const;

    std::vector<std::unique_ptr<Slot>> m_Slots;
    std::vector<std::uint8_t> m_Held, m_Down, m_Up;  // by vocabulary index
    bool m_AnyKey = false, m_AnyKeyDown = false;
    float m_Raw[kVirtualAxisCount] = {};
    float m_Smoothed[kVirtualAxisCount] = {};
    float m_KeyEased[2] = {};  // the keyboard part of "Horizontal" and "Vertical"
    Vector3 m_Pointer;
    std::vector<Touch> m_Touches;
    int m_NextFingerId = 0;
    InputRequests m_Requests;
    Gyroscope m_Gyro;
    std::int64_t m_Frame = -1;
    double m_Time = 0;
};

// The facade game code reads. With no current input system every key is up and every axis 0.
// An unknown key or axis name is logged once and reads as up / 0.
class Input {
public:
    static bool GetKey(KeyCode key);
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(KeyCode key);
    static bool GetKeyUp(std::string_view name);
    // 0 = primary, 1 = secondary, 2 = middle (on-screen controls may report themselves as these).
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool anyKey();
    static bool anyKeyDown();
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
    static Vector3 mousePosition();
    static int touchCount();
    // Whether the device has a touch screen (on-screen controls show on one).
    static bool touchSupported();
    static Touch GetTouch(int index);  // an index outside [0, touchCount) is logged and gives an empty touch
    static const std::vector<Touch>& touches();
    static CursorLockMode cursorLockState();
    static void SetCursorLockState(CursorLockMode mode);
    static bool cursorVisible();
    static void SetCursorVisible(bool visible);
    static Gyroscope& gyro();
};

// A timeline of key, axis, pointer and gyroscope states, for tests, replays and bots. File format in docs/input.md.
// Axis, pointer and gyroscope values hold until changed. The Hold/Release/Tap/Set calls take effect at the next poll.
class ScriptedInput : public InputSource {
public:
    struct Event {
        std::optional<std::int64_t> frame;  // exactly one of frame and time (a finite number of seconds)
        std::optional<float> time;
        std::vector<KeyCode> hold, release, tap;
        std::vector<std::pair<VirtualAxis, float>> axes;
        std::optional<Vector3> gyro, gyroUnbiased;
        std::optional<Vector2> pointer;
        std::vector<std::pair<int, Vector2>> touches;  // fingers put down or moved
        std::vector<int> lift;                         // fingers lifted
    };

    // Script files are held to the same cap as data files (engine/data's kMaxDataFileBytes; input does not
    // depend on data). Only regular files are read: a pipe or a device is refused before it is opened.
    static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
    // What a script may say, checked when it is read, so that counting frames and times stays exact:
    // frames up to about 19 days and times up to about 11 days at 60 frames a second, frame durations from
    // 10,000 frames a second to one frame a second. Nesting deeper than kMaxDepth is refused too.
    static constexpr std::int64_t kMaxFrame = 100'000'000;
    static constexpr double kMaxSeconds = 1'000'000;
    static constexpr float kMinFrameSeconds = 0.0001f;
    static constexpr float kMaxFrameSeconds = 1.0f;
    static constexpr int kMaxDepth = 128;

    // Replace the timeline from a file or a JSON text. On error: false, `error` says what and where, and the
    // previous timeline is kept.
    bool LoadFile(const std::string& path, std::string* error = nullptr);
    bool LoadJson(std::string_view json, const std::string& sourceName, std::string* error = nullptr);
    void SetTimeline(std::vector<Event> events);

    void Hold(KeyCode key);
    void Release(KeyCode key);
    void Tap(KeyCode key);
    void SetAxis(VirtualAxis axis, float value);
    void SetGyro(Vector3 radiansPerSecond);
    // The device's own drift-corrected rate; without one the input system estimates the drift itself.
    void SetGyroUnbiased(Vector3 radiansPerSecond);
    void SetPointer(Vector2 pixels);
    void Touch(int finger, Vector2 pixels);  // puts the finger down, or moves it
    void Lift(int finger);

    // True once every timeline event has been applied.
    bool finished() const { return m_NextByFrame == m_ByFrame.size() && m_NextByTime == m_ByTime.size(); }
    // The last frame the timeline names, counting time entries at `frameSeconds` (1/60 s when 0), or -1 when empty.
    // For a loaded script at most kMaxFrame or kMaxSeconds / frameSeconds; never more than INT64_MAX.
    std::int64_t lastFrame(float frameSeconds = 0) const;
    // The frame duration the script was recorded at ("frameSeconds"), when it says.
    std::optional<float> frameSeconds() const { return m_FrameSeconds; }
    // The frame time a replay of this script steps at: `requested` when positive, else the script's own, else
    // 1/60 s. Nothing, with the reason in `why`, when that is outside kMinFrameSeconds..kMaxFrameSeconds.
    std::optional<float> ReplayFrameSeconds(float requested, std::string& why) const;
    // How many frames a replay at `frameSeconds` runs to play the whole script and `extraFrames` more. Nothing,
    // with the reason in `why`, when that does not fit in 64 bits (the reader's limits keep it far below).
    std::optional<std::int64_t> ReplayFrameCount(float frameSeconds, std::int64_t extraFrames, std::string& why) const;

    void Poll(InputFrame& frame, const InputFrameInfo& info) override;

private:
    void Apply(const Event& event, InputFrame& frame);
    std::vector<Event> m_Timeline;  // in file order
    // Indices into the timeline, ordered by due frame and by due time (file order among equals), each consumed
    // from the front: a poll costs only the events that are due.
    std::vector<std::size_t> m_ByFrame, m_ByTime;
    std::size_t m_NextByFrame = 0, m_NextByTime = 0;
    std::vector<std::size_t> m_Due;  // this poll's, in file order
    std::optional<float> m_FrameSeconds;
    std::vector<Event> m_Pending;
    float m_Axes[kVirtualAxisCount] = {};
    std::optional<Vector3> m_Gyro, m_GyroUnbiased;
    std::optional<Vector2> m_Pointer;
    std::vector<int> m_Fingers;  // fingers down
};

// Keyboard, mouse and gamepads (buttons, sticks, triggers, gyroscope) through SDL2. Initialises SDL's events and
// game-controller subsystems; takes only input events from SDL's queue and leaves the others (quit, window).
std::shared_ptr<InputSource> MakeSdlInputSource();

}  // namespace engine
