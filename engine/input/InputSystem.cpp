// Merges the sources' reports into one frame of key edges, axes, pointer and gyroscope state.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

#include "engine/input/Input.h"
#include "engine/input/internal/KeyVocabulary.h"

namespace engine {
namespace {

// Live systems in order of construction, the newest at the back. Being a function-local static,
// the list exists as soon as the first system needs it, even during static initialisation.
std::vector<InputSystem*>& LiveSystems() {
    static std::vector<InputSystem*> systems;
    return systems;
}

// Keyboard smoothing of "Horizontal" and "Vertical": units per second toward the keys' target.
constexpr float kKeyAxisRate = 3.0f;
// Drift estimation: a rate this close to the current bias counts as the device lying still,
// and the bias follows it over this many seconds.
constexpr float kStillRadiansPerSecond = 0.05f;
constexpr float kBiasSeconds = 2.0f;

// Lands exactly on the target instead of overshooting: from 0.98 towards 1 with a step of 0.05 it
// returns 1.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace

// One source's state, and the InputFrame that source writes into. Keys, gyroscope rates, pointer
// and fingers last from poll to poll; wentDown, axes and pointerReported are cleared before each.
// Keeping the state per source means that one source releasing a key does not release it for
// another that still holds it.
struct InputSystem::Slot final : InputFrame {
    std::shared_ptr<InputSource> source;
    std::vector<std::uint8_t> held, wentDown;
    float axes[kVirtualAxisCount] = {};
    std::optional<Vector3> gyro, gyroUnbiased;
    std::optional<Vector2> pointer;
    // The position outlives the poll that set it; this flag marks a report from the latest poll,
    // so an idle source does not overwrite the pointer of one that moved.
    bool pointerReported = false;
    struct Finger {
        int id;
        Vector2 position, previous;
        bool began = true, ended = false;
    };
    // A number can appear twice in one frame: the ended finger and the one put down after it.
    std::vector<std::pair<int, Finger>> fingers;  // by the source's finger number
    // Points at the system's counter, shared by all slots, so ids stay unique even when two
    // sources use the same finger numbers.
    int* nextFingerId = nullptr;
    bool touchScreen = false;

    // Skips ended fingers, so a finger lifted and put down again within a frame starts as a new
    // one with its own id.
    Finger* FindFinger(int finger) {
        for (auto& [number, state] : fingers)
            if (number == finger && !state.ended) return &state;
        return nullptr;
    }
    // Runs just before the source is polled. Fingers that ended in the previous poll go, and the
    // rest take their position as the starting point for this frame's delta.
    void NewFrame() {
        std::erase_if(fingers, [](const auto& f) { return f.second.ended; });
        for (auto& [number, state] : fingers) {
            state.previous = state.position;
            state.began = false;
        }
    }

    // Only grows, since the vocabulary can gain names at run time; new entries start as up.
    void Fit(std::size_t count) {
        if (held.size() < count) {
            held.resize(count, 0);
            wentDown.resize(count, 0);
        }
    }
    std::optional<std::size_t> IndexOf(KeyCode key) {
        auto index = input_detail::KeyIndex(key);
        if (!index) {
            Log::Error("Input: a source reported key code {}, which has no name", static_cast<int>(key));
            return std::nullopt;
        }
        Fit(*index + 1);
        return index;
    }
    void Press(KeyCode key) override {
        auto i = IndexOf(key);
        // A repeated Press of a held key, such as a keyboard's auto-repeat, makes no new edge.
        if (!i || held[*i]) return;
        held[*i] = 1;
        wentDown[*i] = 1;
    }
    void Release(KeyCode key) override {
        auto i = IndexOf(key);
        // wentDown stays set, which is how BeginFrame still sees a key pressed and released within
        // one poll.
        if (i) held[*i] = 0;
    }
    void AddAxis(VirtualAxis axis, float value) override {
        // A single NaN or infinity would spoil the sum over all sources, so it is dropped.
        if (std::isfinite(value)) axes[static_cast<int>(axis)] += value;
    }
    void SetGyroRate(Vector3 rate) override { gyro = rate; }
    void SetGyroRateUnbiased(Vector3 rate) override { gyroUnbiased = rate; }
    void SetPointerPosition(Vector2 position) override {
        pointer = position;
        pointerReported = true;
    }
    void TouchDown(int finger, Vector2 position) override {
        // A second down for a finger that is already down only moves it; it keeps its id and does
        // not begin again.
        if (Finger* existing = FindFinger(finger)) {
            existing->position = position;
            return;
        }
        fingers.push_back({finger, Finger{(*nextFingerId)++, position, position}});
    }
    void TouchMove(int finger, Vector2 position) override {
        if (Finger* existing = FindFinger(finger)) existing->position = position;
    }
    void TouchUp(int finger) override {
        // Only marked here: the entry must survive until the merge to be shown as Ended, and
        // NewFrame removes it afterwards.
        if (Finger* existing = FindFinger(finger)) existing->ended = true;
    }
    void SetTouchScreen(bool present) override { touchScreen = present; }
};

void Gyroscope::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) return;
    m_Enabled = enabled;
    // Each switch on or off forgets the estimated drift, so the estimate starts again from zero.
    m_Bias = Vector3::zero();
    if (m_Owner) {
        m_Owner->m_Requests.gyroEnabled = enabled;
        m_Owner->PushRequests();
    }
}

InputSystem::InputSystem() {
    // The pointer stays valid because the gyroscope is a member and the system cannot be copied.
    m_Gyro.m_Owner = this;
    LiveSystems().push_back(this);
}

InputSystem::~InputSystem() {
    auto& systems = LiveSystems();
    // Erased by value, not popped, because systems may be destroyed in any order. When the newest
    // goes, the one constructed before it becomes current again.
    systems.erase(std::remove(systems.begin(), systems.end(), this), systems.end());
}

InputSystem* InputSystem::Current() {
    auto& systems = LiveSystems();
    return systems.empty() ? nullptr : systems.back();
}

void InputSystem::AddSource(std::shared_ptr<InputSource> source) {
    if (!source) return;
    auto slot = std::make_unique<Slot>();
    slot->source = std::move(source);
    slot->nextFingerId = &m_NextFingerId;
    // Requests are otherwise sent only when they change, so a source added later has to be told
    // the present ones here.
    slot->source->ApplyRequests(m_Requests);
    m_Slots.push_back(std::move(slot));
}

void InputSystem::RemoveSource(const InputSource* source) {
    // The slot's held keys go with it: a key that only this source held reads as up, with its
    // GetKeyUp edge, at the next BeginFrame. Not to be called from a source's Poll, which runs
    // inside a loop over m_Slots.
    std::erase_if(m_Slots, [source](const std::unique_ptr<Slot>& slot) { return slot->source.get() == source; });
}

void InputSystem::BeginFrame(float deltaTime, float unscaledDeltaTime) {
    // Starts at -1, so the first frame is 0. The info takes m_Time before this frame's duration is
    // added, so that frame's time is 0 too.
    ++m_Frame;
    InputFrameInfo info{m_Frame, m_Time, unscaledDeltaTime, this};
    m_Time += unscaledDeltaTime;

    // The devices first; then, once their fingers and pointer are this frame's, the sources made of them.
    // Sources may declare key names while polling, so the table is sized afterwards.
    auto poll = [&](bool derived) {
        for (auto& slot : m_Slots) {
            if (slot->source->readsOtherSources() != derived) continue;
            // Clears only what belongs to one frame. held, the gyroscope rates and the pointer
            // position stay, as sources report changes to them.
            std::fill(slot->wentDown.begin(), slot->wentDown.end(), 0);
            std::fill(std::begin(slot->axes), std::end(slot->axes), 0.0f);
            slot->pointerReported = false;
            slot->NewFrame();
            slot->source->Poll(*slot, info);
        }
    };
    poll(false);
    // Between the two polls, so that derived sources find this frame's touches and pointer through
    // info.system. Key state and axes still hold the previous frame's values at that point.
    MergeFingersAndPointer();
    poll(true);
    const std::size_t count = input_detail::KeyCount();
    // Resized rather than cleared: it still holds the last frame's state, which the edges below
    // are measured against. Down and up start from zero.
    m_Held.resize(count, 0);
    m_Down.assign(count, 0);
    m_Up.assign(count, 0);
    m_AnyKey = m_AnyKeyDown = false;
    for (std::size_t i = 0; i < count; ++i) {
        bool heldNow = false, pressed = false;
        for (auto& slot : m_Slots) {
            // A source that has not touched the newest keys has shorter arrays; this makes index i
            // valid for every slot.
            slot->Fit(count);
            heldNow = heldNow || slot->held[i];
            pressed = pressed || slot->wentDown[i];
        }
        const bool heldBefore = m_Held[i];
        // A press and release inside one frame still goes down and up in that frame.
        m_Down[i] = !heldBefore && (heldNow || pressed);
        // For a tap on an idle key, heldBefore and heldNow are 0 and pressed is 1, so down and up
        // are both 1 and held is 0. A key released and pressed again within one frame was held
        // before and is held now, so it gives no edge. Nor does a second source pressing a key
        // that another already holds.
        m_Up[i] = !heldNow && (heldBefore || pressed);
        m_Held[i] = heldNow;
        m_AnyKey = m_AnyKey || heldNow;
        m_AnyKeyDown = m_AnyKeyDown || m_Down[i];
    }

    float analog[kVirtualAxisCount] = {};
    for (auto& slot : m_Slots)
        for (int a = 0; a < kVirtualAxisCount; ++a) analog[a] += slot->axes[a];

    // Reads through GetKey, so it must follow the loop that fills m_Held. Opposite keys held
    // together cancel to 0.
    auto keyAxis = [this](KeyCode positive, KeyCode positive2, KeyCode negative, KeyCode negative2) {
        float value = 0;
        if (GetKey(positive) || GetKey(positive2)) value += 1;
        if (GetKey(negative) || GetKey(negative2)) value -= 1;
        return value;
    };
    const float keys[2] = {keyAxis(KeyCode::D, KeyCode::RightArrow, KeyCode::A, KeyCode::LeftArrow),
                           keyAxis(KeyCode::W, KeyCode::UpArrow, KeyCode::S, KeyCode::DownArrow)};
    for (int a = 0; a < 2; ++a) {
        // The keyboard part eases in and out; a reversal starts again from 0. Analog input is used as it is.
        float& eased = m_KeyEased[a];
        // A negative product means that the eased value and the keys point opposite ways: going
        // from D to A with eased at 1 drops it to 0, then it moves towards -1.
        if (keys[a] != 0 && eased * keys[a] < 0) eased = 0;
        // At 1/60 s the step is 3 / 60 = 0.05, so a held key takes 20 frames to reach 1. A scaled
        // time of 0 freezes the easing, and a negative one counts as 0.
        eased = MoveTowards(eased, keys[a], kKeyAxisRate * std::max(deltaTime, 0.0f));
        // Clamped after adding, so a key and a stick the same way stop at 1, while a key at 1
        // against a stick at -0.4 gives 0.6.
        m_Raw[a] = std::clamp(keys[a] + analog[a], -1.0f, 1.0f);
        m_Smoothed[a] = std::clamp(eased + analog[a], -1.0f, 1.0f);
    }
    // The mouse axes are deltas, so they are neither clamped nor eased, and both readings are
    // equal.
    for (int a = 2; a < kVirtualAxisCount; ++a) m_Raw[a] = m_Smoothed[a] = analog[a];

    UpdateGyro(unscaledDeltaTime);
}

void InputSystem::MergeFingersAndPointer() {
    // When several sources report a pointer in the same frame, the one added last wins.
    for (auto& slot : m_Slots)
        if (slot->pointerReported && slot->pointer) m_Pointer = Vector3(slot->pointer->x, slot->pointer->y, 0);
    m_Touches.clear();
    for (auto& slot : m_Slots)
        for (const auto& [number, finger] : slot->fingers) {
            Touch touch;
            touch.fingerId = finger.id;
            touch.position = finger.position;
            touch.deltaPosition = finger.began ? Vector2::zero() : finger.position - finger.previous;
            // Ended is tested first, so a finger put down and lifted within one poll appears once,
            // as Ended, and never as Began.
            touch.phase = finger.ended                      ? TouchPhase::Ended
                          : finger.began                    ? TouchPhase::Began
                          : finger.position == finger.previous ? TouchPhase::Stationary
                                                               : TouchPhase::Moved;
            m_Touches.push_back(touch);
        }
}

bool InputSystem::touchScreen() const {
    return std::any_of(m_Slots.begin(), m_Slots.end(), [](const auto& slot) { return slot->touchScreen; });
}

void InputSystem::SetMouseAsFinger(bool on) {
    // Sources hear of a request only when it changes, so setting the same value every frame costs
    // nothing.
    if (m_Requests.mouseAsFinger == on) return;
    m_Requests.mouseAsFinger = on;
    PushRequests();
}

void InputSystem::SetFingersAsMouse(bool on) {
    if (m_Requests.fingersAsMouse == on) return;
    m_Requests.fingersAsMouse = on;
    PushRequests();
}

void InputSystem::UpdateGyro(float unscaledDeltaTime) {
    // The first source, in the order added, that has ever reported a rate supplies the gyroscope;
    // rates are not combined. A slot keeps its last rate, so the choice holds until that source is
    // removed.
    const Slot* reporter = nullptr;
    for (auto& slot : m_Slots)
        if (slot->gyro) {
            reporter = slot.get();
            break;
        }
    if (!reporter) {
        m_Gyro.m_Rate = m_Gyro.m_Unbiased = Vector3::zero();
        if (m_Gyro.m_Enabled && !m_Gyro.m_ToldMissing) {
            m_Gyro.m_ToldMissing = true;
            Log::Info("Input: no gyroscope (no device sensor, no gamepad with one, none scripted): "
                      "its rotation rates read as zero");
        }
        return;
    }
    m_Gyro.m_Rate = *reporter->gyro;
    // A device's own correction takes precedence, and the estimate below is then left untouched.
    if (reporter->gyroUnbiased) {
        m_Gyro.m_Unbiased = *reporter->gyroUnbiased;
        return;
    }
    // Measured from the current bias, not from zero, so the estimate can follow a slowly changing
    // drift. A rate 0.05 or more away counts as real turning and leaves the bias alone.
    if (m_Gyro.m_Enabled && (m_Gyro.m_Rate - m_Gyro.m_Bias).magnitude() < kStillRadiansPerSecond) {
        // The share of the gap closed this frame: at 1/60 s it is 1/120, so a resting rate of 0.03
        // moves a zero bias by 0.00025. The clamp keeps a frame longer than 2 s from overshooting.
        const float follow = std::clamp(unscaledDeltaTime / kBiasSeconds, 0.0f, 1.0f);
        m_Gyro.m_Bias += (m_Gyro.m_Rate - m_Gyro.m_Bias) * follow;
    }
    m_Gyro.m_Unbiased = m_Gyro.m_Rate - m_Gyro.m_Bias;
}

std::size_t InputSystem::Index(KeyCode key) const {
    auto index = input_detail::KeyIndex(key);
    // One past the last valid index, so a key without a name fails the callers' bounds checks and
    // reads as up.
    return index ? *index : m_Held.size();
}

bool InputSystem::GetKey(KeyCode key) const {
    std::size_t i = Index(key);
    // The bounds check also covers a key name declared since the last BeginFrame, whose index lies
    // beyond the table until the next one resizes it.
    return i < m_Held.size() && m_Held[i];
}

bool InputSystem::GetKeyDown(KeyCode key) const {
    std::size_t i = Index(key);
    return i < m_Down.size() && m_Down[i];
}

bool InputSystem::GetKeyUp(KeyCode key) const {
    std::size_t i = Index(key);
    return i < m_Up.size() && m_Up[i];
}

void InputSystem::SetCursorLockState(CursorLockMode mode) {
    if (m_Requests.cursorLockState == mode) return;
    m_Requests.cursorLockState = mode;
    PushRequests();
}

void InputSystem::SetCursorVisible(bool visible) {
    if (m_Requests.cursorVisible == visible) return;
    m_Requests.cursorVisible = visible;
    PushRequests();
}

void InputSystem::PushRequests() {
    for (auto& slot : m_Slots) slot->source->ApplyRequests(m_Requests);
}

}  // namespace engine
