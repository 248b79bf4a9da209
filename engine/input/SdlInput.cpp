// The SDL2 input source: keyboard, mouse and game controllers mapped to the key-name vocabulary and the axes,
// and the gyroscope: the device's own (a phone's or tablet's sensor) first, else a gamepad's.
//
// Events are seen through an SDL event watch, so they reach us whoever drains SDL's queue; after each poll the
// input events are flushed from the queue so that it cannot fill up, and window and quit events stay for the
// window's owner.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>

#include "engine/core/Log.h"

#include "engine/input/Input.h"

namespace engine {
namespace {

// Axis units: "Mouse X"/"Mouse Y" move 0.1 per pixel, "Mouse ScrollWheel" 0.1 per notch, and a right stick held
// fully over turns the look axes by this many units per second.
constexpr float kUnitsPerPixel = 0.1f;
constexpr float kUnitsPerNotch = 0.1f;
// At 60 frames a second this comes to 40 / 60 = 0.67 units a frame, as much as moving the mouse
// about 6.7 pixels.
constexpr float kStickLookUnitsPerSecond = 40.0f;
// Sticks report nothing inside this radius (they rarely rest exactly at the centre); triggers and stick directions
// act as keys past half travel.
constexpr float kStickDeadZone = 0.2f;
constexpr float kAnalogKeyPressed = 0.5f;
// The source's number for the mouse standing in for a finger (SDL's fingers count from 0).
constexpr int kMouseFinger = -100;

// Sizes the key table here, each pad's pressed flags and the travel table in UpdateAnalogKeys, so
// a key added to one has to be added to the others.
constexpr int kAnalogKeyCount = 10;
// The order is a contract: entry a here names the key for travel[a] in UpdateAnalogKeys and for
// Pad::analogKeys[a]. Reordering one without the other would press the wrong keys.
constexpr KeyCode kAnalogKeys[kAnalogKeyCount] = {
    KeyCode::GamepadLeftTrigger,    KeyCode::GamepadRightTrigger,   KeyCode::GamepadLeftStickUp,
    KeyCode::GamepadLeftStickDown,  KeyCode::GamepadLeftStickLeft,  KeyCode::GamepadLeftStickRight,
    KeyCode::GamepadRightStickUp,   KeyCode::GamepadRightStickDown, KeyCode::GamepadRightStickLeft,
    KeyCode::GamepadRightStickRight};

// Returns None for keys outside the vocabulary, and Handle drops those events.
KeyCode FromSdlKey(SDL_Keycode sym) {
    // Keycodes below 128 are the characters themselves, and KeyCode uses the same numbers, so 'a'
    // (97) passes straight through. A number that KeyName has no name for is not a key of ours and
    // becomes None.
    if (sym > 0 && sym < 128) {
        KeyCode code = static_cast<KeyCode>(sym);
        return KeyName(code).empty() ? KeyCode::None : code;
    }
    switch (sym) {
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_CAPSLOCK: return KeyCode::CapsLock;
        case SDLK_PRINTSCREEN: return KeyCode::PrintScreen;
        case SDLK_PAUSE: return KeyCode::Pause;
        case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
        // Keypad 0 stands apart from the range below because SDL numbers it after keypad 9, not
        // before keypad 1.
        case SDLK_KP_0: return KeyCode::Keypad0;
        default: break;
    }
    // Relies on Keypad1 to Keypad9 being consecutive in KeyCode, as they are in SDL: SDLK_KP_4 is
    // 3 past SDLK_KP_1 and so gives Keypad1 + 3.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (sym - SDLK_KP_1));
    // F1 to F12 must be consecutive in KeyCode too. SDL numbers F13 and up in a separate block, so
    // they fall through to None.
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sym - SDLK_F1));
    return KeyCode::None;
}

// SDL numbers the middle button 2 and the right one 3, while here right is Mouse1 and middle
// Mouse2, so the buttons are matched by name and not by arithmetic.
KeyCode FromSdlMouseButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return KeyCode::Mouse0;
        case SDL_BUTTON_RIGHT: return KeyCode::Mouse1;
        case SDL_BUTTON_MIDDLE: return KeyCode::Mouse2;
        case SDL_BUTTON_X1: return KeyCode::Mouse3;
        case SDL_BUTTON_X2: return KeyCode::Mouse4;
        default: return KeyCode::None;
    }
}

KeyCode FromSdlControllerButton(Uint8 button) {
    if (button > SDL_CONTROLLER_BUTTON_DPAD_RIGHT) return KeyCode::None;  // paddles, share, touchpad: unnamed
    // Needs the gamepad keys of KeyCode to follow SDL's button order without gaps from GamepadA
    // (0) to the right of the directional pad (14).
    return static_cast<KeyCode>(static_cast<int>(KeyCode::GamepadA) + button);
}

// Chooses what Watch stores. The third range spans joystick, controller and finger events alike.
// Window events are let in for the loss of focus, but Poll does not flush them from SDL's queue.
bool IsInputEvent(Uint32 type) {
    return (type >= SDL_KEYDOWN && type <= SDL_KEYUP) || (type >= SDL_MOUSEMOTION && type <= SDL_MOUSEWHEEL) ||
           (type >= SDL_JOYAXISMOTION && type <= SDL_FINGERMOTION) ||
           (type == SDL_WINDOWEVENT);
}

// A stick's dead zone is radial, and the rest of its travel is stretched back to [0, 1].
Vector2 ShapeStick(float x, float y) {
    // Working on the length and not on each axis keeps the stick's direction. For example (0.6, 0)
    // has length 0.6, which scales to (0.6 - 0.2) / 0.8 = 0.5, giving (0.5, 0). A corner such as
    // (1, 1) is longer than 1 and is cut back to length 1. The early return also keeps the
    // division below away from zero.
    float length = std::sqrt(x * x + y * y);
    if (length <= kStickDeadZone) return Vector2::zero();
    float scaled = std::min(1.0f, (length - kStickDeadZone) / (1.0f - kStickDeadZone));
    return Vector2(x, y) * (scaled / length);
}

class SdlInputSource final : public InputSource {
public:
    SdlInputSource() {
        // On failure the object still exists, but Poll and the destructor return at once on this
        // flag, so nothing is used or shut down that never started.
        m_Initialised = SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) == 0;
        if (!m_Initialised) {
            Log::Error("Input: SDL could not start its event and game-controller subsystems: {}", SDL_GetError());
            return;
        }
        // Without SDL's sensors there is no device gyroscope; gamepads' gyroscopes still work.
        m_Sensors = SDL_InitSubSystem(SDL_INIT_SENSOR) == 0;
        if (!m_Sensors) Log::Info("Input: SDL's sensors are unavailable ({}); no device gyroscope", SDL_GetError());
        // The watch goes in before the pads are listed, so one plugged in meanwhile is not missed;
        // if it turns up both ways, Open ignores the second time. SDL keeps the raw this pointer
        // until the destructor removes the watch.
        SDL_AddEventWatch(&SdlInputSource::Watch, this);
        for (int device = 0; device < SDL_NumJoysticks(); ++device) Open(device);
    }

    ~SdlInputSource() override {
        if (!m_Initialised) return;
        // The watch goes first, so that SDL no longer calls into an object being torn down.
        // Sensors and pads are then closed before the subsystems they belong to are shut down.
        SDL_DelEventWatch(&SdlInputSource::Watch, this);
        CloseDeviceGyro();
        if (m_Sensors) SDL_QuitSubSystem(SDL_INIT_SENSOR);
        for (auto& [id, pad] : m_Pads) SDL_GameControllerClose(pad.controller);
        SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    }

    void Poll(InputFrame& frame, const InputFrameInfo& info) override {
        if (!m_Initialised) return;
        ApplyPendingRequests();
        // Pumping makes SDL gather the system's events, and each one passes through Watch into
        // m_Events before the swap below, so input that has just arrived counts in this frame.
        SDL_PumpEvents();
        std::vector<SDL_Event> events;
        {
            std::lock_guard lock(m_Mutex);
            // Swapping keeps the lock short and leaves it free while the events are handled. Were
            // an SDL call made by Handle to post an event, Watch would lock the same non-recursive
            // mutex on this thread.
            events.swap(m_Events);
        }
        for (const SDL_Event& event : events) Handle(event, frame);
        // Our copies are already in the local list, so flushing loses nothing here. The ranges
        // match IsInputEvent without its window events; sensor updates are dropped as well, since
        // ReportGyro reads the sensor directly.
        SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYUP);
        SDL_FlushEvents(SDL_MOUSEMOTION, SDL_MOUSEWHEEL);
        SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_FINGERMOTION);
        SDL_FlushEvent(SDL_SENSORUPDATE);

        Vector2 move, look;
        // All pads steer together: their shaped sticks are summed, so two pads pushed fully right
        // add 2 to the horizontal axis.
        for (auto& [id, pad] : m_Pads) {
            Vector2 left = ShapeStick(pad.axes[SDL_CONTROLLER_AXIS_LEFTX], pad.axes[SDL_CONTROLLER_AXIS_LEFTY]);
            Vector2 right = ShapeStick(pad.axes[SDL_CONTROLLER_AXIS_RIGHTX], pad.axes[SDL_CONTROLLER_AXIS_RIGHTY]);
            move += left;
            look += right;
        }
        // SDL's sticks point down for positive y; ours point up.
        if (move.x != 0) frame.AddAxis(VirtualAxis::Horizontal, move.x);
        if (move.y != 0) frame.AddAxis(VirtualAxis::Vertical, -move.y);
        // A stick gives a position, not a movement, so it is multiplied by the frame time to turn
        // equally fast at any frame rate. Mouse motion is already a distance and is not.
        const float lookScale = kStickLookUnitsPerSecond * info.unscaledDeltaTime;
        if (look.x != 0) frame.AddAxis(VirtualAxis::MouseX, look.x * lookScale);
        if (look.y != 0) frame.AddAxis(VirtualAxis::MouseY, -look.y * lookScale);
        // Comes after the events are handled, because it compares the axis values they have just
        // stored with the keys held so far.
        UpdateAnalogKeys(frame);
        if (m_Requests.gyroEnabled) ReportGyro(frame);
        if (m_MouseFingerDown && !m_Requests.mouseAsFinger) {  // the stand-in ended while pressed
            frame.TouchUp(kMouseFinger);
            m_MouseFingerDown = false;
        }
        frame.SetTouchScreen(SDL_GetNumTouchDevices() > 0);
    }

    // Gyroscopes are switched at once, while the cursor settings are only marked as pending and
    // wait for the next Poll. m_Requests has to be stored first, as EnableGyro reads it.
    void ApplyRequests(const InputRequests& requests) override {
        m_Requests = requests;
        m_RequestsApplied = false;
        for (auto& [id, pad] : m_Pads) EnableGyro(pad);
        // The device's sensor runs only while asked for, as it costs a phone's battery.
        if (requests.gyroEnabled) OpenDeviceGyro();
        else CloseDeviceGyro();
    }

private:
    // What is remembered of one open gamepad between polls. The flags show which keys this pad
    // holds down, which HeldByAnotherPad and Close depend on.
    struct Pad {
        SDL_GameController* controller = nullptr;
        // Raw positions in [-1, 1], before the dead zone; the last event of an axis before the
        // poll decides.
        std::array<float, SDL_CONTROLLER_AXIS_MAX> axes{};
        std::array<bool, SDL_CONTROLLER_BUTTON_MAX> buttons{};
        // Keys made from analog travel: the two triggers, then each stick's up, down, left, right.
        std::array<bool, kAnalogKeyCount> analogKeys{};
        bool hasGyro = false;
    };

    // SDL runs this on whichever thread adds the event, so it only copies the event under the lock
    // and leaves the work to Poll. SDL ignores the result of a watch, so returning 1 filters
    // nothing.
    static int SDLCALL Watch(void* self, SDL_Event* event) {
        if (IsInputEvent(event->type)) {
            auto* source = static_cast<SdlInputSource*>(self);
            std::lock_guard lock(source->m_Mutex);
            source->m_Events.push_back(*event);
        }
        return 1;
    }

    // Takes SDL's device index, which shifts as devices come and go. Pads are therefore stored
    // under the instance id, which stays the same while the pad is connected and is what its later
    // events carry.
    void Open(int device) {
        if (!SDL_IsGameController(device)) return;
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
        // A pad present at the start can be both listed by the constructor and announced by an
        // event; the second call stops here and does not open it twice.
        if (m_Pads.count(id)) return;
        SDL_GameController* controller = SDL_GameControllerOpen(device);
        if (!controller) {
            Log::Warning("Input: gamepad {} could not be opened: {}", device, SDL_GetError());
            return;
        }
        Pad& pad = m_Pads[id];
        pad.controller = controller;
        pad.hasGyro = SDL_GameControllerHasSensor(controller, SDL_SENSOR_GYRO);
        // Applies the current request, so a pad connected after the gyroscope was asked for
        // reports as well.
        EnableGyro(pad);
        Log::Info("Input: gamepad \"{}\" connected{}", SDL_GameControllerName(controller),
                     pad.hasGyro ? " (with gyroscope)" : "");
    }

    // The first sensor of the device that is a gyroscope, if any.
    void OpenDeviceGyro() {
        // An already open sensor is kept, so ApplyRequests can be called repeatedly without
        // opening it again.
        if (!m_Sensors || m_DeviceGyro) return;
        for (int device = 0; device < SDL_NumSensors(); ++device) {
            if (SDL_SensorGetDeviceType(device) != SDL_SENSOR_GYRO) continue;
            m_DeviceGyro = SDL_SensorOpen(device);
            if (m_DeviceGyro) {
                const char* name = SDL_SensorGetName(m_DeviceGyro);
                Log::Info("Input: gyroscope \"{}\" of the device switched on", name ? name : "");
                return;
            }
            Log::Warning("Input: the device's gyroscope {} could not be opened: {}", device, SDL_GetError());
        }
    }

    void CloseDeviceGyro() {
        if (m_DeviceGyro) SDL_SensorClose(m_DeviceGyro);
        // Clearing the pointer makes a second call harmless, and lets ReportGyro fall back to the
        // gamepads.
        m_DeviceGyro = nullptr;
    }

    // The device's gyroscope, else the first gamepad that has one; radians per second about the device's (or
    // the pad's) x, y and z axes, counter-clockwise positive, as SDL gives them. Nothing without either.
    void ReportGyro(InputFrame& frame) {
        float rate[3] = {};
        if (m_DeviceGyro) {
            // While the device's sensor is open it alone counts: if reading it fails, no rate is
            // set in this frame and no gamepad is tried.
            if (SDL_SensorGetData(m_DeviceGyro, rate, 3) == 0) frame.SetGyroRate(Vector3(rate[0], rate[1], rate[2]));
            return;
        }
        // The map is ordered by instance id, so the pad with the lowest id comes first. A pad that
        // cannot be read is passed over for the next.
        for (auto& [id, pad] : m_Pads)
            if (pad.hasGyro && SDL_GameControllerGetSensorData(pad.controller, SDL_SENSOR_GYRO, rate, 3) == 0) {
                frame.SetGyroRate(Vector3(rate[0], rate[1], rate[2]));
                return;
            }
    }

    void EnableGyro(Pad& pad) {
        if (pad.hasGyro)
            SDL_GameControllerSetSensorEnabled(pad.controller, SDL_SENSOR_GYRO,
                                               m_Requests.gyroEnabled ? SDL_TRUE : SDL_FALSE);
    }

    // All pads share one set of keys, so a key may be released only when no other pad still holds
    // it. If two pads hold GamepadA and one lets go, the key stays pressed until the second does
    // too. Both buttons and analog keys are looked through.
    bool HeldByAnotherPad(SDL_JoystickID except, KeyCode key) const {
        for (const auto& [id, pad] : m_Pads) {
            if (id == except) continue;
            for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
                if (pad.buttons[b] && FromSdlControllerButton(static_cast<Uint8>(b)) == key) return true;
            for (int a = 0; a < kAnalogKeyCount; ++a)
                if (pad.analogKeys[a] && kAnalogKeys[a] == key) return true;
        }
        return false;
    }

    // Takes the instance id; an unknown one does nothing. The keys this pad held are released
    // first, since no further events will come to do it, and the entry is erased last because pad
    // refers into it.
    void Close(SDL_JoystickID id, InputFrame& frame) {
        auto it = m_Pads.find(id);
        if (it == m_Pads.end()) return;
        Pad& pad = it->second;
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
            KeyCode key = FromSdlControllerButton(static_cast<Uint8>(b));
            if (pad.buttons[b] && key != KeyCode::None && !HeldByAnotherPad(id, key)) frame.Release(key);
        }
        for (int a = 0; a < kAnalogKeyCount; ++a)
            if (pad.analogKeys[a] && !HeldByAnotherPad(id, kAnalogKeys[a])) frame.Release(kAnalogKeys[a]);
        SDL_GameControllerClose(pad.controller);
        m_Pads.erase(it);
        Log::Info("Input: gamepad disconnected");
    }

    // Turns positions into key presses by comparing each with the stored flag, so Press and
    // Release are sent only when a key changes. Sticks are measured after the dead zone: pushed
    // straight, one must pass 0.6 of its raw travel, as (0.6 - 0.2) / 0.8 = 0.5, while a trigger
    // needs 0.5. A full diagonal gives 0.71 on both axes and presses two keys.
    void UpdateAnalogKeys(InputFrame& frame) {
        for (auto& [id, pad] : m_Pads) {
            const Vector2 left = ShapeStick(pad.axes[SDL_CONTROLLER_AXIS_LEFTX], pad.axes[SDL_CONTROLLER_AXIS_LEFTY]);
            const Vector2 right =
                ShapeStick(pad.axes[SDL_CONTROLLER_AXIS_RIGHTX], pad.axes[SDL_CONTROLLER_AXIS_RIGHTY]);
            // SDL's sticks point down for positive y.
            const float travel[kAnalogKeyCount] = {pad.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT],
                                                   pad.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT],
                                                   -left.y, left.y, -left.x, left.x,
                                                   -right.y, right.y, -right.x, right.x};
            for (int a = 0; a < kAnalogKeyCount; ++a) {
                const bool pressed = travel[a] > kAnalogKeyPressed;
                if (pressed == pad.analogKeys[a]) continue;
                pad.analogKeys[a] = pressed;
                if (pressed) frame.Press(kAnalogKeys[a]);
                else if (!HeldByAnotherPad(id, kAnalogKeys[a])) frame.Release(kAnalogKeys[a]);
            }
        }
    }

    // Releases the keys and mouse buttons that Handle has recorded; gamepad keys are tracked in
    // their Pad and stay as they are.
    void ReleaseKeyboardAndMouse(InputFrame& frame) {
        for (KeyCode key : m_HeldKeys) frame.Release(key);
        m_HeldKeys.clear();
    }

    void Handle(const SDL_Event& event, InputFrame& frame) {
        switch (event.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat is dropped, so holding a key counts as one press.
                if (event.key.repeat) break;
                KeyCode key = FromSdlKey(event.key.keysym.sym);
                if (key == KeyCode::None) break;
                if (event.type == SDL_KEYDOWN) {
                    frame.Press(key);
                    m_HeldKeys.push_back(key);
                } else {
                    frame.Release(key);
                    std::erase(m_HeldKeys, key);
                }
                break;
            }
            case SDL_MOUSEMOTION: {
                // SDL also turns touches into mouse events, marked with this id. The same touch
                // arrives as a finger event too, so these are used only when fingers are meant to
                // act as the mouse.
                if (event.motion.which == SDL_TOUCH_MOUSEID && !m_Requests.fingersAsMouse) break;
                const Vector2 position = FromWindow(event.motion.windowID, event.motion.x, event.motion.y);
                frame.SetPointerPosition(position);
                if (m_Requests.mouseAsFinger) {
                    if (m_MouseFingerDown) frame.TouchMove(kMouseFinger, position);
                    break;  // a finger does not look around
                }
                frame.AddAxis(VirtualAxis::MouseX, event.motion.xrel * kUnitsPerPixel);
                // SDL's y grows downwards, hence the minus: moving the mouse up 15 pixels gives
                // yrel = -15 and adds 1.5.
                frame.AddAxis(VirtualAxis::MouseY, -event.motion.yrel * kUnitsPerPixel);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (event.button.which == SDL_TOUCH_MOUSEID && !m_Requests.fingersAsMouse) break;
                if (m_Requests.mouseAsFinger && event.button.button == SDL_BUTTON_LEFT) {
                    const Vector2 position = FromWindow(event.button.windowID, event.button.x, event.button.y);
                    frame.SetPointerPosition(position);
                    // TouchUp is sent only after a TouchDown from here, so a release whose press
                    // was not taken as a touch does not end one that never began.
                    if (event.type == SDL_MOUSEBUTTONDOWN) {
                        frame.TouchDown(kMouseFinger, position);
                        m_MouseFingerDown = true;
                    } else if (m_MouseFingerDown) {
                        frame.TouchUp(kMouseFinger);
                        m_MouseFingerDown = false;
                    }
                    break;
                }
                KeyCode key = FromSdlMouseButton(event.button.button);
                if (key == KeyCode::None) break;
                if (event.type == SDL_MOUSEBUTTONDOWN) {
                    frame.Press(key);
                    m_HeldKeys.push_back(key);
                } else {
                    frame.Release(key);
                    std::erase(m_HeldKeys, key);
                }
                frame.SetPointerPosition(FromWindow(event.button.windowID, event.button.x, event.button.y));
                break;
            }
            case SDL_MOUSEWHEEL: {
                // preciseY carries fractions of a notch from smooth wheels and touchpads; when it
                // is 0 the whole-notch count is used. With the flipped direction the sign is
                // turned back, so -0.5 becomes 0.5 and adds 0.05.
                float notches = event.wheel.preciseY != 0 ? event.wheel.preciseY : static_cast<float>(event.wheel.y);
                if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                frame.AddAxis(VirtualAxis::MouseScrollWheel, notches * kUnitsPerNotch);
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // In this event SDL's which is a device index, as Open expects; in the removal
                // event below it is the instance id, as Close expects.
                Open(event.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                Close(event.cdevice.which, frame);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                auto it = m_Pads.find(event.cbutton.which);
                KeyCode key = FromSdlControllerButton(event.cbutton.button);
                // The check for None also bounds the array index below, because only buttons 0 to
                // 14 have a key.
                if (it == m_Pads.end() || key == KeyCode::None) break;
                const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
                it->second.buttons[event.cbutton.button] = down;
                if (down) frame.Press(key);
                else if (!HeldByAnotherPad(event.cbutton.which, key)) frame.Release(key);
                break;
            }
            case SDL_CONTROLLERAXISMOTION: {
                auto it = m_Pads.find(event.caxis.which);
                if (it == m_Pads.end() || event.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) break;
                // SDL's range is lopsided: -32768 / 32767 lies just below -1, so the result is
                // clamped. The value is only stored here; Poll turns it into axes and keys once
                // all events are handled.
                it->second.axes[event.caxis.axis] = std::clamp(event.caxis.value / 32767.0f, -1.0f, 1.0f);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Finger ids belong to one touch device, so the device's id is part of the key.
                const auto key = std::make_pair(event.tfinger.touchId, event.tfinger.fingerId);
                auto found = m_Fingers.find(key);
                if (event.type == SDL_FINGERDOWN) {
                    // Each new touch gets the next number from 0 up, which cannot meet the mouse's
                    // negative one. A second down for a finger already known keeps its number,
                    // while moves and lifts of unknown fingers are ignored.
                    if (found == m_Fingers.end()) found = m_Fingers.emplace(key, m_NextFinger++).first;
                    frame.TouchDown(found->second, FromTouch(event.tfinger));
                } else if (found != m_Fingers.end()) {
                    if (event.type == SDL_FINGERMOTION) {
                        frame.TouchMove(found->second, FromTouch(event.tfinger));
                    } else {
                        frame.TouchUp(found->second);
                        m_Fingers.erase(found);
                    }
                }
                break;
            }
            case SDL_WINDOWEVENT:
                // Keys let go while another window has the focus would otherwise stay held.
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseKeyboardAndMouse(frame);
                break;
            default:
                break;
        }
    }

    // SDL's window coordinates start at the top left; ours at the bottom left.
    static Vector2 FromWindow(Uint32 windowID, int x, int y) {
        SDL_Window* window = windowID ? SDL_GetWindowFromID(windowID) : nullptr;
        int width = 0, height = 0;
        if (window) SDL_GetWindowSize(window, &width, &height);
        // In a window 600 high, y = 100 becomes 500. Without a window the height stays 0 and y is
        // passed on unturned.
        return Vector2(static_cast<float>(x), static_cast<float>(height > 0 ? height - y : y));
    }

    // Fingers come normalised to the window; without a window they stay in [0, 1].
    static Vector2 FromTouch(const SDL_TouchFingerEvent& finger) {
        SDL_Window* window = finger.windowID ? SDL_GetWindowFromID(finger.windowID) : SDL_GetMouseFocus();
        int width = 1, height = 1;
        if (window) SDL_GetWindowSize(window, &width, &height);
        // In a window of 1000 by 600, a finger at (0.25, 0.25) lands on (250, 450).
        return Vector2(finger.x * static_cast<float>(width), (1.0f - finger.y) * static_cast<float>(height));
    }

    void ApplyPendingRequests() {
        // The cursor calls need SDL's video subsystem, which may start later than input. Until
        // then the request stays pending and is tried at each Poll, and only the latest one is
        // applied.
        if (m_RequestsApplied || !SDL_WasInit(SDL_INIT_VIDEO)) return;
        m_RequestsApplied = true;
        // The mouse standing in for a finger needs the cursor free and seen, whatever the game asks of it.
        const bool locked = m_Requests.cursorLockState == CursorLockMode::Locked && !m_Requests.mouseAsFinger;
        // Relative mode hides the cursor and reports movement without stopping at the screen's
        // edge. Confined is handled below by grabbing the mouse to the window, with the cursor
        // still moving freely.
        SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
        SDL_ShowCursor(m_Requests.cursorVisible || m_Requests.mouseAsFinger ? SDL_ENABLE : SDL_DISABLE);
        if (SDL_Window* window = SDL_GetKeyboardFocus())
            SDL_SetWindowMouseGrab(window, m_Requests.cursorLockState == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
    }

    bool m_Initialised = false;
    // Guards m_Events alone, the one member Watch touches. The others have no lock, so Poll and
    // ApplyRequests must not run at the same time.
    std::mutex m_Mutex;
    std::vector<SDL_Event> m_Events;
    std::map<SDL_JoystickID, Pad> m_Pads;
    // Keyboard keys and mouse buttons now down, kept so that they can be released when the window
    // loses focus.
    std::vector<KeyCode> m_HeldKeys;
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> m_Fingers;
    int m_NextFinger = 0;
    bool m_MouseFingerDown = false;
    InputRequests m_Requests;
    bool m_RequestsApplied = false;
    bool m_Sensors = false;                // SDL's sensor subsystem started
    SDL_Sensor* m_DeviceGyro = nullptr;    // open while the gyroscope is asked for
};

}  // namespace

// The source is returned even if SDL failed to start; its Poll then leaves the frame untouched.
std::shared_ptr<InputSource> MakeSdlInputSource() { return std::make_shared<SdlInputSource>(); }

}  // namespace engine
