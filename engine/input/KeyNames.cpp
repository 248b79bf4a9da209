// The key-name vocabulary shared by every input source and by the bindings data.
#include <mutex>
#include <unordered_map>

#include "engine/input/Input.h"
#include "engine/input/internal/KeyVocabulary.h"

namespace engine {
namespace {

// Keeps one process-wide, two-way mapping between key names, key codes and dense indexes, plus a
// fixed list of axis names. The vocabulary is built from the built-in table the first time a
// lookup needs it, and grows only when DeclareKeyName meets a name it does not hold. Entries are
// appended and never removed or reordered, so an index stays valid once handed out. Key functions
// take the vocabulary's mutex for their whole lookup; the axis functions read constant data and
// need no lock.
struct NamedKey {
    KeyCode code;
    const char* name;
};

// Position here becomes the key's index: backspace is 0, tab is 1, return is 2. Inserting or
// reordering rows therefore shifts the indexes that KeyIndex returns.
constexpr NamedKey kBuiltInKeys[] = {
    {KeyCode::Backspace, "backspace"}, {KeyCode::Tab, "tab"}, {KeyCode::Return, "return"},
    {KeyCode::Escape, "escape"}, {KeyCode::Space, "space"}, {KeyCode::Quote, "'"}, {KeyCode::Comma, ","},
    {KeyCode::Minus, "-"}, {KeyCode::Period, "."}, {KeyCode::Slash, "/"},
    {KeyCode::Digit0, "0"}, {KeyCode::Digit1, "1"}, {KeyCode::Digit2, "2"}, {KeyCode::Digit3, "3"},
    {KeyCode::Digit4, "4"}, {KeyCode::Digit5, "5"}, {KeyCode::Digit6, "6"}, {KeyCode::Digit7, "7"},
    {KeyCode::Digit8, "8"}, {KeyCode::Digit9, "9"},
    {KeyCode::Semicolon, ";"}, {KeyCode::Equals, "="}, {KeyCode::LeftBracket, "["}, {KeyCode::Backslash, "\\"},
    {KeyCode::RightBracket, "]"}, {KeyCode::BackQuote, "`"},
    {KeyCode::A, "a"}, {KeyCode::B, "b"}, {KeyCode::C, "c"}, {KeyCode::D, "d"}, {KeyCode::E, "e"},
    {KeyCode::F, "f"}, {KeyCode::G, "g"}, {KeyCode::H, "h"}, {KeyCode::I, "i"}, {KeyCode::J, "j"},
    {KeyCode::K, "k"}, {KeyCode::L, "l"}, {KeyCode::M, "m"}, {KeyCode::N, "n"}, {KeyCode::O, "o"},
    {KeyCode::P, "p"}, {KeyCode::Q, "q"}, {KeyCode::R, "r"}, {KeyCode::S, "s"}, {KeyCode::T, "t"},
    {KeyCode::U, "u"}, {KeyCode::V, "v"}, {KeyCode::W, "w"}, {KeyCode::X, "x"}, {KeyCode::Y, "y"},
    {KeyCode::Z, "z"}, {KeyCode::Delete, "delete"},
    {KeyCode::UpArrow, "up"}, {KeyCode::DownArrow, "down"}, {KeyCode::LeftArrow, "left"},
    {KeyCode::RightArrow, "right"}, {KeyCode::Insert, "insert"}, {KeyCode::Home, "home"}, {KeyCode::End, "end"},
    {KeyCode::PageUp, "page up"}, {KeyCode::PageDown, "page down"},
    {KeyCode::F1, "f1"}, {KeyCode::F2, "f2"}, {KeyCode::F3, "f3"}, {KeyCode::F4, "f4"}, {KeyCode::F5, "f5"},
    {KeyCode::F6, "f6"}, {KeyCode::F7, "f7"}, {KeyCode::F8, "f8"}, {KeyCode::F9, "f9"}, {KeyCode::F10, "f10"},
    {KeyCode::F11, "f11"}, {KeyCode::F12, "f12"},
    {KeyCode::LeftShift, "left shift"}, {KeyCode::RightShift, "right shift"},
    {KeyCode::LeftControl, "left ctrl"}, {KeyCode::RightControl, "right ctrl"},
    {KeyCode::LeftAlt, "left alt"}, {KeyCode::RightAlt, "right alt"}, {KeyCode::CapsLock, "caps lock"},
    {KeyCode::PrintScreen, "print screen"}, {KeyCode::Pause, "pause"},
    {KeyCode::Keypad0, "keypad 0"}, {KeyCode::Keypad1, "keypad 1"}, {KeyCode::Keypad2, "keypad 2"},
    {KeyCode::Keypad3, "keypad 3"}, {KeyCode::Keypad4, "keypad 4"}, {KeyCode::Keypad5, "keypad 5"},
    {KeyCode::Keypad6, "keypad 6"}, {KeyCode::Keypad7, "keypad 7"}, {KeyCode::Keypad8, "keypad 8"},
    {KeyCode::Keypad9, "keypad 9"}, {KeyCode::KeypadEnter, "keypad enter"},
    {KeyCode::Mouse0, "mouse 0"}, {KeyCode::Mouse1, "mouse 1"}, {KeyCode::Mouse2, "mouse 2"},
    {KeyCode::Mouse3, "mouse 3"}, {KeyCode::Mouse4, "mouse 4"},
    {KeyCode::GamepadA, "gamepad a"}, {KeyCode::GamepadB, "gamepad b"}, {KeyCode::GamepadX, "gamepad x"},
    {KeyCode::GamepadY, "gamepad y"}, {KeyCode::GamepadBack, "gamepad back"},
    {KeyCode::GamepadGuide, "gamepad guide"}, {KeyCode::GamepadStart, "gamepad start"},
    {KeyCode::GamepadLeftStick, "gamepad left stick"}, {KeyCode::GamepadRightStick, "gamepad right stick"},
    {KeyCode::GamepadLeftShoulder, "gamepad left shoulder"},
    {KeyCode::GamepadRightShoulder, "gamepad right shoulder"},
    {KeyCode::GamepadDpadUp, "gamepad dpad up"}, {KeyCode::GamepadDpadDown, "gamepad dpad down"},
    {KeyCode::GamepadDpadLeft, "gamepad dpad left"}, {KeyCode::GamepadDpadRight, "gamepad dpad right"},
    {KeyCode::GamepadLeftTrigger, "gamepad left trigger"}, {KeyCode::GamepadRightTrigger, "gamepad right trigger"},
    {KeyCode::GamepadLeftStickUp, "gamepad left stick up"}, {KeyCode::GamepadLeftStickDown, "gamepad left stick down"},
    {KeyCode::GamepadLeftStickLeft, "gamepad left stick left"},
    {KeyCode::GamepadLeftStickRight, "gamepad left stick right"},
    {KeyCode::GamepadRightStickUp, "gamepad right stick up"},
    {KeyCode::GamepadRightStickDown, "gamepad right stick down"},
    {KeyCode::GamepadRightStickLeft, "gamepad right stick left"},
    {KeyCode::GamepadRightStickRight, "gamepad right stick right"},
};

// Built-in names first, then declared ones. Input is read on the main thread, but the vocabulary may be consulted
// while assets load elsewhere, so it is guarded.
struct Vocabulary {
    // Not recursive: a function holding it must not call another one here that locks it too.
    std::mutex mutex;
    // Parallel to codes: entry i of both describes the same key, so they must grow together.
    std::vector<std::string> names;
    std::vector<KeyCode> codes;
    // Both maps store positions rather than pointers, which stay right when the vectors
    // reallocate.
    std::unordered_map<std::string, std::size_t> byName;
    std::unordered_map<int, std::size_t> byCode;
    // The next code to hand out, changed only under the mutex. Built-in codes must stay below the
    // starting value, or a declared key could share a code with one of them.
    int nextDeclared = static_cast<int>(KeyCode::FirstDeclared);

    // Needs no lock, since the language lets only one thread initialise a function-local static
    // while others wait.
    Vocabulary() {
        for (const NamedKey& key : kBuiltInKeys) Add(key.name, key.code);
    }
    // Once construction is over, the caller must hold the mutex and have checked that the name is
    // new. Neither emplace overwrites: a repeated name would still add a row, but lookups would
    // keep finding the first one.
    std::size_t Add(std::string_view name, KeyCode code) {
        std::size_t index = names.size();
        names.emplace_back(name);
        codes.push_back(code);
        byName.emplace(names.back(), index);
        byCode.emplace(static_cast<int>(code), index);
        return index;
    }
};

Vocabulary& Keys() {
    static Vocabulary vocabulary;
    return vocabulary;
}

// Ordered by the numeric value of VirtualAxis, because the functions below cast between index and
// enum. A count above five would leave null entries, which the name comparison cannot take.
constexpr const char* kAxisNames[kVirtualAxisCount] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y",
                                                       "Mouse ScrollWheel"};

}  // namespace

// The match is exact, including case and spaces: "page up" finds its built-in key, while "Page Up"
// does not match that entry.
std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    Vocabulary& keys = Keys();
    std::lock_guard lock(keys.mutex);
    auto it = keys.byName.find(std::string(name));
    if (it == keys.byName.end()) return std::nullopt;
    return keys.codes[it->second];
}

// A code with no entry gives an empty view.
std::string_view KeyName(KeyCode code) {
    Vocabulary& keys = Keys();
    std::lock_guard lock(keys.mutex);
    auto it = keys.byCode.find(static_cast<int>(code));
    return it == keys.byCode.end() ? std::string_view() : std::string_view(keys.names[it->second]);
}

// Repeating a call is harmless: the second declaration of a name returns the first one's code, and
// "space" returns KeyCode::Space. Search and insertion share one lock, so two threads declaring
// the same name cannot get different codes.
KeyCode DeclareKeyName(std::string_view name) {
    Vocabulary& keys = Keys();
    std::lock_guard lock(keys.mutex);
    auto it = keys.byName.find(std::string(name));
    if (it != keys.byName.end()) return keys.codes[it->second];
    KeyCode code = static_cast<KeyCode>(keys.nextDeclared++);
    keys.Add(name, code);
    return code;
}

std::optional<VirtualAxis> VirtualAxisFromName(std::string_view name) {
    for (int i = 0; i < kVirtualAxisCount; ++i)
        if (name == kAxisNames[i]) return static_cast<VirtualAxis>(i);
    return std::nullopt;
}

// The axis must be a real one, from 0 to kVirtualAxisCount - 1, as its value indexes the table
// directly.
std::string_view VirtualAxisName(VirtualAxis axis) { return kAxisNames[static_cast<int>(axis)]; }

namespace input_detail {

// Grows with each newly declared name, so storage sized from an earlier count does not cover keys
// declared since.
std::size_t KeyCount() {
    Vocabulary& keys = Keys();
    std::lock_guard lock(keys.mutex);
    return keys.names.size();
}

// Gives a position below KeyCount, suited to indexing per-key arrays; a code that was neither
// built in nor declared gives nullopt.
std::optional<std::size_t> KeyIndex(KeyCode code) {
    Vocabulary& keys = Keys();
    std::lock_guard lock(keys.mutex);
    auto it = keys.byCode.find(static_cast<int>(code));
    if (it == keys.byCode.end()) return std::nullopt;
    return it->second;
}

}  // namespace input_detail
}  // namespace engine
