// The touch-control layer: a canvas of on-screen controls that play the game on a touch screen by writing the
// same keys and axes the keyboard, mouse and gamepad do (they all pass through beside it). A movement stick
// (fixed or floating where the thumb lands, with a dead zone) writes "Horizontal" and "Vertical" and holds the keys
// the game binds to those axes past half travel; a look pad turns the view through "Mouse X" and "Mouse Y" as a
// finger drags, at its own sensitivity; buttons hold the key the game binds to a named button ("Fire", "Jump",
// "Pause", …). Fingers come from SDL's finger events (several at once); the mouse may stand in for one on a
// desktop. The layout is a template file (assets/data/TouchControls.json); the layer shows on touch screens and
// hides otherwise, unless told.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/data/Data.h"
#include "engine/input/Input.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {

class Graphic;
class RectTransform;
class TouchControls;

// How on-screen controls find the keys behind the game's names: a button's key ("Fire" → "mouse 0") and an
// axis's negative and positive keys ("Horizontal" → "a", "d"). The game installs one, its bindings; without one,
// or for a name it does not know, a control's name that is itself a key name is that key.
class TouchInputNames {
public:
    virtual ~TouchInputNames() = default;
    virtual std::string ButtonKey(std::string_view button) = 0;  // "" when there is none
    virtual std::pair<std::string, std::string> AxisKeys(std::string_view axis) = 0;
};
// For the whole run; returns true, for a static initialiser.
bool SetTouchInputNames(std::shared_ptr<TouchInputNames> names);
TouchInputNames* touchInputNames();

// One finger's control of the layer; the layer hands it its finger while the finger is down.
class TouchControl : public Behaviour {
public:
    bool held() const { return m_Finger >= 0; }
    int finger() const { return m_Finger; }

    // The layer's calls: a finger came down on it, moved (screen pixels), was lifted; what it writes this frame.
    virtual void Begin(int finger, Vector2 screen);
    virtual void Move(Vector2 screen, Vector2 delta);
    virtual void End();
    virtual void Report(InputFrame& frame) = 0;
    // Lets go of every key it holds (the layer hides, or goes).
    virtual void Release(InputFrame& frame) = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    int m_Finger = -1;
    Vector2 m_Position, m_Start;

private:
    Ref<TouchControls> m_Layer;
};

// A movement stick. Its object's rectangle is where a thumb may land; `base` is the ring the value is measured
// from (it moves to the thumb when `floating`) and `knob` follows the thumb within `radius`.
class TouchStick : public TouchControl {
public:
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    bool floating = true;
    float deadZone = 0.15f;       // of the radius: nothing inside it
    float radius = 0;             // the base's units; 0: half the base's width
    float keyThreshold = 0.5f;    // past this the axis's keys are held
    Ref<RectTransform> base;
    Ref<RectTransform> knob;

    // -1 … 1 on each axis (a unit disc), after the dead zone.
    Vector2 value() const { return m_Value; }

    void Begin(int finger, Vector2 screen) override;
    void Move(Vector2 screen, Vector2 delta) override;
    void End() override;
    void Report(InputFrame& frame) override;
    void Release(InputFrame& frame) override;

private:
    void Follow(Vector2 screen);
    Vector2 m_Center;  // the screen point the value is measured from
    Vector2 m_Value;
    Vector2 m_RestPosition;  // a floating ring's, while the thumb is down
    KeyCode m_Keys[4] = {KeyCode::None, KeyCode::None, KeyCode::None, KeyCode::None};  // left, right, down, up
};

// A look pad: a drag turns the view, "Mouse X" and "Mouse Y" getting the drag × sensitivity (per unit of its
// canvas, so the same swipe turns the same on any screen).
class TouchLookPad : public TouchControl {
public:
    float sensitivity = 0.06f;
    bool invertY = false;

    void Move(Vector2 screen, Vector2 delta) override;
    void Report(InputFrame& frame) override;
    void Release(InputFrame&) override { m_Drag = Vector2::zero(); }

private:
    Vector2 m_Drag;  // pixels since the last report
};

// A button that holds the key the game binds to `input` while a finger is on it (or `key`, a key name, when set).
// Its graphic darkens to pressedColor meanwhile.
class TouchButton : public TouchControl {
public:
    std::string input;
    std::string key;
    Color pressedColor{0.6f, 0.6f, 0.6f, 1};

    void Begin(int finger, Vector2 screen) override;
    void End() override;
    void Report(InputFrame& frame) override;
    void Release(InputFrame& frame) override;

private:
    KeyCode m_Held = KeyCode::None;
};

enum class TouchVisibility { Automatic, Always, Never };

// The layer's root (beside its Canvas): hands fingers to its controls and writes what they report as an input
// source the world polls after the devices, so that the frame a finger moves the game hears it.
class TouchControls : public Behaviour {
public:
    static constexpr const char* kLayout = "data/TouchControls.json";

    TouchVisibility visibility = TouchVisibility::Automatic;  // Automatic: shown on a touch screen, or once touched
    bool mouseAsFinger = false;  // the mouse's primary button is a finger (the cursor stays free)

    bool shown() const { return m_Shown; }

    // Makes the layer of a layout file in the world, surviving scene loads; null with the file's errors.
    static TouchControls* Create(World& world, std::string_view layout, DataErrors& errors);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The input stage's call: this frame's fingers to the controls, and their keys and axes into `frame`.
    void Poll(InputFrame& frame, const InputSystem& system);

    // Controls join and leave their layer as they are enabled and disabled.
    void Add(TouchControl& control);
    void Remove(TouchControl& control);
    // Where a control going away lets go of its keys: released at the next poll.
    InputFrame& deferred();

private:
    class Source;
    bool WantShown(const InputSystem& system) const;
    TouchControl* ControlAt(Vector2 screen);
    TouchControl* Holding(int finger);

    std::shared_ptr<Source> m_Source;
    std::unique_ptr<InputFrame> m_Deferred;
    bool m_Shown = false;
    bool m_Touched = false;
    std::vector<TouchControl*> m_Controls;
    std::vector<int> m_Seen;  // fingers down at the last poll
};

}  // namespace engine

TARROW_ENUM(engine::TouchVisibility, {{"Automatic", engine::TouchVisibility::Automatic},
                                      {"Always", engine::TouchVisibility::Always},
                                      {"Never", engine::TouchVisibility::Never}});
