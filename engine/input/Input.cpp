// The static facade: reads the current input system, and turns names into codes.
#include <mutex>
#include <set>

#include "engine/core/Log.h"

#include "engine/input/Input.h"

namespace engine {
namespace {

// An unknown name is a content or code error; say so once per name rather than every frame.
void ReportUnknownOnce(const char* kind, std::string_view name) {
    // Function-local statics shared by both lookups below. The lock is held until return, log call
    // included, so two threads meeting the same unknown name still write one line.
    static std::mutex mutex;
    // The transparent comparator lets find take a string_view as it is; a std::string is built
    // only when a new name is stored.
    static std::set<std::string, std::less<>> reported;
    std::lock_guard lock(mutex);
    if (reported.find(name) != reported.end()) return;
    reported.emplace(name);
    Log::Error("Input: unknown {} name '{}' (docs/input.md lists the names)", kind, name);
}

std::optional<KeyCode> Code(std::string_view name) {
    auto code = KeyCodeFromName(name);
    if (!code) ReportUnknownOnce("key", name);
    return code;
}

std::optional<VirtualAxis> Axis(std::string_view name) {
    auto axis = VirtualAxisFromName(name);
    if (!axis) ReportUnknownOnce("axis", name);
    return axis;
}

// Relies on Mouse0 to Mouse4 being consecutive codes: button 1 gives 320 + 1 = 321, Mouse1. A
// button outside 0 to 4 becomes None, without a log line.
KeyCode MouseKey(int button) {
    return button >= 0 && button <= 4 ? static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button)
                                      : KeyCode::None;
}

}  // namespace

// The current system is looked up on every call and not cached, because it changes as systems are
// constructed and destroyed.
bool Input::GetKey(KeyCode key) {
    InputSystem* system = InputSystem::Current();
    return system && system->GetKey(key);
}

bool Input::GetKeyDown(KeyCode key) {
    InputSystem* system = InputSystem::Current();
    return system && system->GetKeyDown(key);
}

bool Input::GetKeyUp(KeyCode key) {
    InputSystem* system = InputSystem::Current();
    return system && system->GetKeyUp(key);
}

// An unknown name ends here as false; a known one goes on to the KeyCode overload, so both forms
// give the same answer.
bool Input::GetKey(std::string_view name) {
    auto code = Code(name);
    return code && GetKey(*code);
}

bool Input::GetKeyDown(std::string_view name) {
    auto code = Code(name);
    return code && GetKeyDown(*code);
}

bool Input::GetKeyUp(std::string_view name) {
    auto code = Code(name);
    return code && GetKeyUp(*code);
}

// Mouse buttons are ordinary keys, so they share the held state and the edges worked out for the
// keyboard.
bool Input::GetMouseButton(int button) { return GetKey(MouseKey(button)); }
bool Input::GetMouseButtonDown(int button) { return GetKeyDown(MouseKey(button)); }
bool Input::GetMouseButtonUp(int button) { return GetKeyUp(MouseKey(button)); }

bool Input::anyKey() {
    InputSystem* system = InputSystem::Current();
    return system && system->anyKey();
}

bool Input::anyKeyDown() {
    InputSystem* system = InputSystem::Current();
    return system && system->anyKeyDown();
}

float Input::GetAxis(std::string_view name) {
    // Resolved before the system is checked, so a misspelt axis is reported even while no input
    // system exists.
    auto axis = Axis(name);
    InputSystem* system = InputSystem::Current();
    return axis && system ? system->GetAxis(*axis) : 0.0f;
}

float Input::GetAxisRaw(std::string_view name) {
    auto axis = Axis(name);
    InputSystem* system = InputSystem::Current();
    return axis && system ? system->GetAxisRaw(*axis) : 0.0f;
}

Vector3 Input::mousePosition() {
    InputSystem* system = InputSystem::Current();
    return system ? system->mousePosition() : Vector3::zero();
}

// Includes fingers lifted this frame, which stay in the list once more as Ended.
int Input::touchCount() { return static_cast<int>(touches().size()); }

bool Input::touchSupported() {
    const InputSystem* system = InputSystem::Current();
    return system && system->touchScreen();
}

Touch Input::GetTouch(int index) {
    const auto& all = touches();
    if (index >= 0 && static_cast<std::size_t>(index) < all.size()) return all[index];
    Log::Error("Input: touch {} asked for, but {} fingers are down", index, all.size());
    // Recognisable by its fingerId of -1; its phase reads Began, so the phase alone does not tell
    // it from a real touch.
    return Touch{};
}

const std::vector<Touch>& Input::touches() {
    // Static because the function returns a reference, which must outlive the call. With a system,
    // the reference is to its own list, which is rebuilt each frame; copy it to keep touches
    // longer.
    static const std::vector<Touch> none;
    InputSystem* system = InputSystem::Current();
    return system ? system->touches() : none;
}

CursorLockMode Input::cursorLockState() {
    InputSystem* system = InputSystem::Current();
    return system ? system->cursorLockState() : CursorLockMode::None;
}

void Input::SetCursorLockState(CursorLockMode mode) {
    // Without a system the request is dropped, not remembered for one constructed later.
    if (InputSystem* system = InputSystem::Current()) system->SetCursorLockState(mode);
}

bool Input::cursorVisible() {
    InputSystem* system = InputSystem::Current();
    // True matches the default in InputRequests, so the answer is the same before a system exists
    // as on a fresh one.
    return system ? system->cursorVisible() : true;
}

void Input::SetCursorVisible(bool visible) {
    if (InputSystem* system = InputSystem::Current()) system->SetCursorVisible(visible);
}

Gyroscope& Input::gyro() {
    // Without an input system the game still gets a gyroscope to switch on; it reports nothing.
    static Gyroscope detached;
    InputSystem* system = InputSystem::Current();
    // The detached gyroscope has no owner, so enabling it does not enable the one in a system
    // constructed later.
    return system ? system->gyro() : detached;
}

}  // namespace engine
