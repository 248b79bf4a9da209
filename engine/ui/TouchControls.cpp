// The layer's frame, in the world's input stage after the devices have reported: a finger that lands on one of
// its controls (the topmost graphic there is the control's, or inside it) is that control's until lifted, and
// the interface's event system leaves it alone; then every control reports; then the lifted ones let go.
#include "engine/ui/TouchControls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/input/InputSubsystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

// A static inside a function is made on first use, so a static initialiser in another source file
// can set the names without depending on the order of initialisation. The pointer is empty until
// then, and its users below take that as no names.
std::shared_ptr<TouchInputNames>& Names() {
    static std::shared_ptr<TouchInputNames> names;
    return names;
}

// Lets go of the keys controls held when they were disabled, at the layer's next poll.
class DeferredReleases final : public InputFrame {
public:
    std::vector<KeyCode> keys;
    void Press(KeyCode) override {}
    // Only releases are kept. A control that is being disabled has no input frame at hand, so its
    // Release writes here instead, and the layer's Poll passes the keys on and empties the list.
    void Release(KeyCode key) override { keys.push_back(key); }
    void AddAxis(VirtualAxis, float) override {}
    void SetGyroRate(Vector3) override {}
    void SetGyroRateUnbiased(Vector3) override {}
    void SetPointerPosition(Vector2) override {}
    void TouchDown(int, Vector2) override {}
    void TouchMove(int, Vector2) override {}
    void TouchUp(int) override {}
};

// The key of a name: the game's answer, else the name itself when it is a key name.
KeyCode KeyOf(const std::string& answer, std::string_view fallback, std::string_view what) {
    // Asked only as a control goes down, so that a steady frame allocates nothing.
    const std::string_view name = answer.empty() ? fallback : std::string_view(answer);
    // The fallback counts only for an empty answer. An answer that is no key name ends in the
    // warning below and is not replaced by the fallback.
    if (name.empty()) return KeyCode::None;
    if (auto code = KeyCodeFromName(name)) return *code;
    Log::Warning("Touch controls: {} has no key (\"{}\" is no key name); the control does nothing", what, name);
    return KeyCode::None;
}

// Holds `held` while `down`, pressing the key `resolve()` names when it goes down (asked only then).
template <class Resolve>
void Hold(InputFrame& frame, KeyCode& held, bool down, Resolve resolve) {
    // `held` keeps the key that was actually pressed, so the same one is released even when the
    // game's binding changes while the finger is down.
    if (down && held == KeyCode::None) {
        held = resolve();
        if (held != KeyCode::None) frame.Press(held);
    } else if (!down && held != KeyCode::None) {
        frame.Release(held);
        held = KeyCode::None;
    }
}

// Screen pixels per unit of a rectangle's own space.
float PixelsPerUnit(const RectTransform& rect) {
    // The determinant is the factor by which areas grow, so its root is the geometric mean of the
    // scales: 2 by 8 gives 16, hence 4. A mirrored rectangle has a negative determinant. A
    // flattened one gives 0, replaced by 1 because the caller divides by the result.
    const float scale = std::sqrt(std::fabs(rect.screenMatrix().determinant()));
    return scale > 0 ? scale : 1.0f;
}

}  // namespace

bool SetTouchInputNames(std::shared_ptr<TouchInputNames> names) {
    Names() = std::move(names);
    return true;
}

// May be null, and is only good until SetTouchInputNames is called again, so the controls fetch it
// at each use.
TouchInputNames* touchInputNames() { return Names().get(); }

// ---- the layer's input source --------------------------------------------------------------------------

class TouchControls::Source final : public InputSource {
public:
    explicit Source(TouchControls& layer) : m_Layer(&layer) {}
    // Poll reads the touches that other sources have reported, so this source has to say that it
    // depends on them.
    bool readsOtherSources() const override { return true; }
    void Poll(InputFrame& frame, const InputFrameInfo& info) override {
        if (TouchControls* layer = m_Layer.get(); layer && info.system) layer->Poll(frame, *info.system);
    }

private:
    Ref<TouchControls> m_Layer;
};

// ---- TouchControl --------------------------------------------------------------------------------------

void TouchControl::Begin(int finger, Vector2 screen) {
    m_Finger = finger;
    m_Start = m_Position = screen;
}

void TouchControl::Move(Vector2 screen, Vector2) { m_Position = screen; }

// -1 stands for no finger. Keys are not let go here, so whoever ends a control must also see to a
// Release or a further Report.
void TouchControl::End() { m_Finger = -1; }

void TouchControl::OnEnable() {
    m_Layer = gameObject().GetComponentInParent<TouchControls>();
    if (TouchControls* layer = m_Layer.get()) layer->Add(*this);
}

void TouchControl::OnDisable() {
    if (TouchControls* layer = m_Layer.get()) {
        // Removal comes first, so the layer no longer reports this control. Its keys go to the
        // deferred list, to be released in the layer's next Poll.
        layer->Remove(*this);
        Release(layer->deferred());
    }
    if (held()) End();
}

// ---- TouchStick ----------------------------------------------------------------------------------------

void TouchStick::Begin(int finger, Vector2 screen) {
    TouchControl::Begin(finger, screen);
    RectTransform* ring = base.get();
    if (!ring) {
        Log::Warning("TouchStick on \"{}\": base was not assigned; the stick does nothing", gameObject().name);
        m_Center = screen;
        return;
    }
    if (floating) {
        // The ring comes to the thumb, and goes back where it was when the thumb lifts.
        m_RestPosition = ring->anchoredPosition;
        Vector2 local;
        if (RectTransform* parent = ring->parentRect(); parent && parent->ScreenToLocal(screen, local))
            ring->SetLocalPosition({local.x, local.y, 0});
        // The landing point is the centre, so a floating stick starts at zero. A fixed one, below,
        // starts deflected if the finger lands off its middle.
        m_Center = screen;
    } else {
        m_Center = ring->screenMatrix()(ring->laidOutRect().center());
    }
    Follow(screen);
}

void TouchStick::Move(Vector2 screen, Vector2 delta) {
    TouchControl::Move(screen, delta);
    Follow(screen);
}

void TouchStick::Follow(Vector2 screen) {
    RectTransform* ring = base.get();
    if (!ring) return;
    Affine2 inverse;
    // A ring scaled to nothing has no inverse; the stick then keeps its last value.
    if (!ring->screenMatrix().Invert(inverse)) return;
    const Vector2 offset = inverse.Direction(screen - m_Center);  // in the ring's units
    // Without a radius, half the ring's width is the full throw, but at least 1 unit, so that the
    // division below does not meet a zero.
    const float reach = radius > 0 ? radius : std::max(1.0f, ring->laidOutRect().width * 0.5f);
    Vector2 v = offset * (1.0f / reach);
    const float length = v.magnitude();
    if (length > 1) v = v * (1.0f / length);
    if (RectTransform* thumb = knob.get()) thumb->anchoredPosition = v * reach;
    const float m = std::min(length, 1.0f);
    const float zone = std::clamp(deadZone, 0.0f, 0.99f);
    // Past the dead zone the value starts at 0 and still reaches 1: with a zone of 0.2, a push of
    // 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. Dividing by m takes the length out of v. A push of 0
    // falls in the first branch, so m is not 0 in the second, and the 0.99 limit keeps 1 - zone
    // above 0.
    m_Value = m <= zone ? Vector2::zero() : v * ((m - zone) / (1 - zone) / m);
}

void TouchStick::End() {
    TouchControl::End();
    m_Value = Vector2::zero();
    if (RectTransform* thumb = knob.get()) thumb->anchoredPosition = Vector2::zero();
    if (RectTransform* ring = base.get(); ring && floating) ring->anchoredPosition = m_RestPosition;
}

void TouchStick::Report(InputFrame& frame) {
    if (m_Value.x != 0)
        if (auto axis = VirtualAxisFromName(horizontalAxis)) frame.AddAxis(*axis, m_Value.x);
    if (m_Value.y != 0)
        if (auto axis = VirtualAxisFromName(verticalAxis)) frame.AddAxis(*axis, m_Value.y);
    // The game reads its axes through the keys it binds to them: held past the threshold, as a pad's stick.
    auto keys = [](const std::string& axis) {
        // With no names set the pair is empty, KeyOf returns None and no key is pressed; the axes
        // above are still reported.
        TouchInputNames* names = touchInputNames();
        return names ? names->AxisKeys(axis) : std::pair<std::string, std::string>();
    };
    constexpr const char* what = "the stick's axis";
    // `first` is the key for the negative direction and `second` for the positive one. The four
    // slots are independent, so at a threshold of 0.5 a value of (0.7, 0.7) holds the keys of
    // slots 1 and 3 together.
    Hold(frame, m_Keys[0], m_Value.x < -keyThreshold, [&] { return KeyOf(keys(horizontalAxis).first, "", what); });
    Hold(frame, m_Keys[1], m_Value.x > keyThreshold, [&] { return KeyOf(keys(horizontalAxis).second, "", what); });
    Hold(frame, m_Keys[2], m_Value.y < -keyThreshold, [&] { return KeyOf(keys(verticalAxis).first, "", what); });
    Hold(frame, m_Keys[3], m_Value.y > keyThreshold, [&] { return KeyOf(keys(verticalAxis).second, "", what); });
}

void TouchStick::Release(InputFrame& frame) {
    for (KeyCode& key : m_Keys)
        if (key != KeyCode::None) {
            frame.Release(key);
            key = KeyCode::None;
        }
}

// ---- TouchLookPad --------------------------------------------------------------------------------------

void TouchLookPad::Move(Vector2 screen, Vector2 delta) {
    TouchControl::Move(screen, delta);
    m_Drag += delta;
}

void TouchLookPad::Report(InputFrame& frame) {
    if (m_Drag == Vector2::zero()) return;
    const RectTransform* rect = RectTransform::Find(gameObject());
    const float perUnit = rect ? PixelsPerUnit(*rect) : 1.0f;
    // Converted to the rectangle's units, so that a drag counts alike at different screen scales:
    // 100 pixels at 2 a unit with sensitivity 0.1 give 5.
    const Vector2 units = m_Drag * (sensitivity / perUnit);
    frame.AddAxis(VirtualAxis::MouseX, units.x);
    frame.AddAxis(VirtualAxis::MouseY, invertY ? -units.y : units.y);
    // The drag is a distance covered since the last report, not a position. Left in place, it
    // would be reported again on the next poll.
    m_Drag = Vector2::zero();
}

// ---- TouchButton ---------------------------------------------------------------------------------------

void TouchButton::Begin(int finger, Vector2 screen) {
    TouchControl::Begin(finger, screen);
    if (const RectTransform* rect = RectTransform::Find(gameObject()))
        if (Graphic* face = rect->graphic()) face->CrossFadeColor(pressedColor, 0.05f);
}

void TouchButton::End() {
    TouchControl::End();
    if (const RectTransform* rect = RectTransform::Find(gameObject()))
        if (Graphic* face = rect->graphic()) face->CrossFadeColor(Color::white(), 0.1f);
}

void TouchButton::Report(InputFrame& frame) {
    Hold(frame, m_Held, held(), [&] {
        // Three places are asked in order: the control's own key, which bypasses the game's names;
        // then the game's key for `input`; then `input` itself, read as a key name.
        if (!key.empty()) return KeyOf(key, "", "TouchButton \"" + gameObject().name + "\"");
        TouchInputNames* names = touchInputNames();
        return KeyOf(names ? names->ButtonKey(input) : std::string(), input, "\"" + input + "\"");
    });
}

void TouchButton::Release(InputFrame& frame) {
    if (m_Held != KeyCode::None) frame.Release(m_Held);
    m_Held = KeyCode::None;
}

// ---- TouchControls -------------------------------------------------------------------------------------

TouchControls* TouchControls::Create(World& world, std::string_view layout, DataErrors& errors) {
    GameObject* original = world.GetSubsystem<AssetStore>().LoadTemplate(layout, errors);
    if (!original) return nullptr;
    auto* layer = original->GetComponent<TouchControls>();
    // Checked on the template, before anything is instantiated, so a wrong layout puts no copy
    // into the world.
    if (!layer) {
        errors.push_back({std::string(layout), {}, 0, "its root has no TouchControls component: not a touch layout"});
        return nullptr;
    }
    GameObject* copy = world.Instantiate(*original, nullptr, nullptr, nullptr);
    Object::DontDestroyOnLoad(copy);
    return copy->GetComponent<TouchControls>();
}

void TouchControls::Awake() {
    // Hidden until its first frame decides, so that a desktop never sees it flash.
    if (auto* canvas = gameObject().GetComponent<Canvas>()) canvas->SetEnabled(false);
}

void TouchControls::OnEnable() {
    m_Source = std::make_shared<Source>(*this);
    gameObject().world().GetSubsystem<InputSubsystem>().AddSource(m_Source);
}

void TouchControls::OnDisable() {
    if (auto* input = gameObject().world().FindSubsystem<InputSubsystem>()) {
        input->system().RemoveSource(m_Source.get());  // which lets go of its keys
        // Update has already left a hidden layer's settings at these same values, so only a shown
        // one has to put them back.
        if (m_Shown) {
            input->system().SetMouseAsFinger(false);
            input->system().SetFingersAsMouse(true);
        }
    }
    m_Source.reset();
    for (TouchControl* control : m_Controls)
        if (control->held()) control->End();
    m_Shown = false;
    if (auto* canvas = gameObject().GetComponent<Canvas>()) canvas->SetEnabled(false);
}

bool TouchControls::WantShown(const InputSystem& system) const {
    switch (visibility) {
        case TouchVisibility::Always: return true;
        case TouchVisibility::Never: return false;
        // m_Touched is set in Poll by the first touch and is not cleared in this code, so an
        // automatic layer that has appeared this way stays.
        case TouchVisibility::Automatic: return system.touchScreen() || m_Touched;
    }
    return false;
}

void TouchControls::Update() {
    auto* input = gameObject().world().FindSubsystem<InputSubsystem>();
    if (!input) return;
    const bool want = WantShown(input->system());
    if (want != m_Shown) {
        m_Shown = want;
        if (auto* canvas = gameObject().GetComponent<Canvas>()) canvas->SetEnabled(want);
    }
    // Shown, a finger is the layer's, not the mouse's too; the mouse may be a finger (the cursor then stays free).
    // Asked every frame (unchanged requests cost nothing), so that mouseAsFinger set while shown counts at once.
    input->system().SetMouseAsFinger(m_Shown && mouseAsFinger);
    input->system().SetFingersAsMouse(!m_Shown);
}

void TouchControls::Add(TouchControl& control) {
    // A control entered twice would be reported twice in a frame.
    if (std::find(m_Controls.begin(), m_Controls.end(), &control) == m_Controls.end()) m_Controls.push_back(&control);
}

void TouchControls::Remove(TouchControl& control) { std::erase(m_Controls, &control); }

TouchControl* TouchControls::Holding(int finger) {
    for (TouchControl* control : m_Controls)
        if (control->finger() == finger) return control;
    return nullptr;
}

TouchControl* TouchControls::ControlAt(Vector2 screen) {
    // The search starts from the topmost graphic only, so one that covers a control without being
    // inside it keeps the finger from that control. The climb stops at the layer's own object, so
    // a control placed there is not found.
    Graphic* hit = UiSystem::Of(gameObject().world()).Raycast(screen);
    for (Transform* up = hit ? &hit->transform() : nullptr; up; up = up->parent()) {
        if (&up->gameObject() == &gameObject()) break;
        for (TouchControl* control : m_Controls)
            if (&control->gameObject() == &up->gameObject() && control->isActiveAndEnabled()) return control;
    }
    return nullptr;
}

void TouchControls::Poll(InputFrame& frame, const InputSystem& system) {
    DeferredReleases& later = static_cast<DeferredReleases&>(deferred());
    // This comes before any new press, so that a key let go by a disabled control and pressed by
    // another in this poll ends up down.
    for (KeyCode key : later.keys) frame.Release(key);
    later.keys.clear();
    const std::vector<Touch>& touches = system.touches();
    if (!touches.empty()) m_Touched = true;
    if (!m_Shown) {
        // The layer may have been hidden while a finger was down. Controls are ended and their
        // keys released, or the keys would stay pressed.
        for (TouchControl* control : m_Controls) {
            if (control->held()) control->End();
            control->Release(frame);
        }
        return;
    }
    UiSystem& ui = UiSystem::Of(gameObject().world());
    // Fingers gone without a last frame (a device removed) end their controls.
    for (TouchControl* control : m_Controls)
        if (control->held() && std::none_of(touches.begin(), touches.end(),
                                            [&](const Touch& t) { return t.fingerId == control->finger(); }))
            control->End();
    for (const Touch& touch : touches) {
        TouchControl* control = Holding(touch.fingerId);
        if (control) {
            if (touch.phase != TouchPhase::Began) control->Move(touch.position, touch.deltaPosition);
            continue;
        }
        // A finger is taken when it lands (a tap quicker than a frame lands and lifts at once).
        const bool lands = touch.phase == TouchPhase::Began ||
                           (touch.phase == TouchPhase::Ended &&
                            std::find(m_Seen.begin(), m_Seen.end(), touch.fingerId) == m_Seen.end());
        // m_Seen holds the fingers still down after the last poll. A finger 3 that first appears
        // as Ended and is not in it is a quick tap; if it is in it, it landed earlier. A finger
        // that slides onto a control is not taken.
        if (!lands) continue;
        // A control that is held turns a second finger away. That finger is not captured, so it is
        // left to the event system.
        if (TouchControl* target = ControlAt(touch.position); target && !target->held()) {
            target->Begin(touch.fingerId, touch.position);
            ui.CaptureFinger(touch.fingerId);
        }
    }
    // Reporting comes before lifting: a tap that lands and lifts in one frame presses its key here
    // and releases it below. This call also releases the keys of a stick or button whose finger
    // vanished, since those were ended above without a Release.
    for (TouchControl* control : m_Controls) control->Report(frame);
    m_Seen.clear();
    for (const Touch& touch : touches) {
        if (touch.phase != TouchPhase::Ended) {
            // Lifted fingers are left out, so an id used again counts as a new finger.
            m_Seen.push_back(touch.fingerId);
            continue;
        }
        if (TouchControl* control = Holding(touch.fingerId)) {
            control->End();
            control->Release(frame);
        }
    }
}

InputFrame& TouchControls::deferred() {
    // This is where m_Deferred gets its object, and its type is what makes the cast in Poll valid.
    if (!m_Deferred) m_Deferred = std::make_unique<DeferredReleases>();
    return *m_Deferred;
}

}  // namespace engine

TARROW_REFLECT(engine::TouchControl, engine::Behaviour, [](auto&) {});
TARROW_REFLECT(engine::TouchStick, engine::TouchControl, [](auto& c) {
    TARROW_FIELD(horizontalAxis);
    TARROW_FIELD(verticalAxis);
    TARROW_FIELD(floating);
    TARROW_FIELD(deadZone);
    TARROW_FIELD(radius);
    TARROW_FIELD(keyThreshold);
    TARROW_FIELD(base);
    TARROW_FIELD(knob);
});
TARROW_REFLECT(engine::TouchLookPad, engine::TouchControl, [](auto& c) {
    TARROW_FIELD(sensitivity);
    TARROW_FIELD(invertY);
});
TARROW_REFLECT(engine::TouchButton, engine::TouchControl, [](auto& c) {
    TARROW_FIELD(input);
    TARROW_FIELD(key);
    TARROW_FIELD(pressedColor);
});
// The shown state and the list of controls are left out: Update decides the one, and the controls
// enter themselves in the other as they are enabled.
TARROW_REFLECT(engine::TouchControls, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(visibility);
    TARROW_FIELD(mouseAsFinger);
});
