// The scripted input source: a timeline of key, axis, pointer and gyroscope states read from JSON.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>

#include "engine/files/Files.h"
#include <fstream>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>
#include "engine/core/Log.h"

#include "engine/input/Input.h"

namespace engine {
namespace {

using nlohmann::json;

// Time entries count at this rate when the timeline's length is given in frames.
constexpr float kNominalFrameSeconds = 1.0f / 60.0f;
// Accumulated frame times drift by rounding; an entry this close to its time is due.
constexpr double kTimeTolerance = 1e-4;

struct ParseError {
    std::string what;
};

// A number a float holds: finite and within a float's range (a wider one would not convert).
std::optional<float> FloatOf(const json& value) {
    if (!value.is_number()) return std::nullopt;
    const double number = value.get<double>();
    if (!(std::fabs(number) <= std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(number);
}

// A whole number an int holds.
std::optional<int> IntOf(const json& value) {
    if (value.is_number_unsigned()) {
        const std::uint64_t number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return static_cast<int>(number);
    }
    if (!value.is_number_integer()) return std::nullopt;
    const std::int64_t number = value.get<std::int64_t>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(number);
}

std::vector<KeyCode> ParseKeys(const json& list, const char* field) {
    if (!list.is_array()) throw ParseError{std::string("\"") + field + "\" must be a list of key names"};
    std::vector<KeyCode> keys;
    for (const json& item : list) {
        if (!item.is_string()) throw ParseError{std::string("\"") + field + "\" holds a value that is not a key name"};
        auto code = KeyCodeFromName(item.get<std::string>());
        if (!code) throw ParseError{"unknown key name '" + item.get<std::string>() + "'"};
        keys.push_back(*code);
    }
    return keys;
}

template <int N>
std::array<float, N> ParseNumbers(const json& value, const char* field) {
    if (!value.is_array() || value.size() != N)
        throw ParseError{std::string("\"") + field + "\" must be a list of " + std::to_string(N) + " numbers"};
    std::array<float, N> numbers{};
    for (int i = 0; i < N; ++i) {
        auto number = FloatOf(value[i]);
        if (!number)
            throw ParseError{std::string("\"") + field + "\" must be a list of " + std::to_string(N) +
                             " numbers within a float's range"};
        numbers[i] = *number;
    }
    return numbers;
}

ScriptedInput::Event ParseEvent(const json& entry) {
    if (!entry.is_object()) throw ParseError{"is not an object"};
    ScriptedInput::Event event;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string& key = it.key();
        const json& value = it.value();
        if (key == "frame") {
            // Whole numbers from 0 are read as unsigned (up to 2^64 - 1), but for "-0".
            if (!value.is_number_integer() || (!value.is_number_unsigned() && value.get<std::int64_t>() < 0))
                throw ParseError{"\"frame\" must be a whole number from 0"};
            if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(ScriptedInput::kMaxFrame))
                throw ParseError{"\"frame\" must be at most " + std::to_string(ScriptedInput::kMaxFrame)};
            event.frame = static_cast<std::int64_t>(value.get<std::uint64_t>());
        } else if (key == "time") {
            if (!value.is_number() || !(value.get<double>() >= 0))
                throw ParseError{"\"time\" must be a number of seconds from 0"};
            if (!(value.get<double>() <= ScriptedInput::kMaxSeconds))
                throw ParseError{"\"time\" must be at most " + fmt::format("{}", ScriptedInput::kMaxSeconds) +
                                 " seconds"};
            event.time = static_cast<float>(value.get<double>());
        } else if (key == "hold") {
            event.hold = ParseKeys(value, "hold");
        } else if (key == "release") {
            event.release = ParseKeys(value, "release");
        } else if (key == "tap") {
            event.tap = ParseKeys(value, "tap");
        } else if (key == "axes") {
            if (!value.is_object()) throw ParseError{"\"axes\" must map axis names to numbers"};
            for (auto axis = value.begin(); axis != value.end(); ++axis) {
                auto which = VirtualAxisFromName(axis.key());
                if (!which) throw ParseError{"unknown axis name '" + axis.key() + "'"};
                auto number = FloatOf(axis.value());
                if (!number) throw ParseError{"axis '" + axis.key() + "' must be a number within a float's range"};
                event.axes.emplace_back(*which, *number);
            }
        } else if (key == "gyro" || key == "gyroUnbiased") {
            auto n = ParseNumbers<3>(value, key.c_str());
            (key == "gyro" ? event.gyro : event.gyroUnbiased) = Vector3(n[0], n[1], n[2]);
        } else if (key == "pointer") {
            auto n = ParseNumbers<2>(value, "pointer");
            event.pointer = Vector2(n[0], n[1]);
        } else if (key == "touch") {
            if (!value.is_array()) throw ParseError{"\"touch\" must be a list of {\"id\", \"position\"}"};
            for (const json& finger : value) {
                if (!finger.is_object() || !finger.contains("id") || !IntOf(finger["id"]) ||
                    !finger.contains("position") || finger.size() != 2)
                    throw ParseError{"each \"touch\" entry needs a whole-number \"id\" and a \"position\""};
                auto n = ParseNumbers<2>(finger["position"], "position");
                event.touches.emplace_back(*IntOf(finger["id"]), Vector2(n[0], n[1]));
            }
        } else if (key == "lift") {
            if (!value.is_array()) throw ParseError{"\"lift\" must be a list of finger ids"};
            for (const json& id : value) {
                auto finger = IntOf(id);
                if (!finger) throw ParseError{"\"lift\" must be a list of finger ids"};
                event.lift.push_back(*finger);
            }
        } else {
            throw ParseError{"unknown field \"" + key + "\""};
        }
    }
    if (event.frame.has_value() == event.time.has_value())
        throw ParseError{"needs exactly one of \"frame\" and \"time\""};
    return event;
}

// Builds the document from nlohmann's parse events, as nlohmann's own builder does, and stops at what our files
// refuse of well-formed JSON: a duplicate key (nlohmann would keep the last; data files refuse them too) and
// nesting deeper than ScriptedInput::kMaxDepth. (nlohmann's parser callback could see the keys, but its builder
// rescans an array at the end of every object in it: a long "events" list would take quadratic time.)
// The elements of the root's "events" list are read into events as each ends and are not kept in the document
// (which holds an empty list there), so a long script is not held twice over.
class ScriptBuilder final : public nlohmann::json_sax<json> {
public:
    explicit ScriptBuilder(json& root) : m_Root(root) { m_Open.reserve(ScriptedInput::kMaxDepth); }
    // What was refused; empty when the parse failed because the text is not JSON.
    const std::string& refusal() const { return m_Refusal; }
    // The events read, up to the first that is wrong, and what is wrong with that one.
    std::vector<ScriptedInput::Event>& events() { return m_Events; }
    const std::optional<std::string>& eventError() const { return m_EventError; }

    bool null() override { return Put(nullptr); }
    bool boolean(bool value) override { return Put(value); }
    bool number_integer(number_integer_t value) override { return Put(value); }
    bool number_unsigned(number_unsigned_t value) override { return Put(value); }
    bool number_float(number_float_t value, const string_t&) override { return Put(value); }
    bool string(string_t& value) override { return Put(std::move(value)); }
    bool binary(binary_t&) override { return false; }  // JSON text has none

    bool start_object(std::size_t) override { return Open(json::value_t::object); }
    bool start_array(std::size_t) override { return Open(json::value_t::array); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }

    bool key(string_t& key) override {
        auto [it, inserted] = m_Open.back()->get_ptr<json::object_t*>()->try_emplace(key);
        if (!inserted) return Refuse("duplicate key " + json(key).dump());
        m_Member = &it->second;  // map nodes stay put while the map grows
        if (m_Open.size() == 1) m_TopKey = key;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    json& m_Root;
    std::vector<json*> m_Open;    // the containers being read, outermost first
    json* m_Member = nullptr;     // where the value of the last key read goes
    std::string m_TopKey;         // the root's member being read
    std::int64_t m_Event = -1;    // the element of the "events" list being read
    json m_EventValue;            // and its value
    std::vector<ScriptedInput::Event> m_Events;
    std::optional<std::string> m_EventError;
    std::string m_Refusal;

    // Inside the root's "events" list, at least `depth` containers deep.
    bool InEvents(std::size_t depth) const {
        return m_Open.size() >= depth && m_Open[0]->is_object() && m_Open[1]->is_array() && m_TopKey == "events";
    }

    // Where the next value goes. An array's element stays put while it is open: the array grows only after.
    json* Slot() {
        if (m_Open.empty()) return &m_Root;
        json& top = *m_Open.back();
        if (!top.is_array()) return m_Member;
        if (m_Open.size() == 2 && InEvents(2)) {
            ++m_Event;
            return &m_EventValue;
        }
        return &top.get_ptr<json::array_t*>()->emplace_back();
    }

    // An element of the events list has been read: into an event, unless an earlier one was wrong.
    void EndEvent() {
        if (!m_EventError) {
            try {
                m_Events.push_back(ParseEvent(m_EventValue));
            } catch (const ParseError& e) {
                m_EventError = "event " + std::to_string(m_Event) + ": " + e.what;
            }
        }
        m_EventValue = nullptr;
    }

    template <class T>
    bool Put(T&& value) {
        json* slot = Slot();
        *slot = std::forward<T>(value);
        if (slot == &m_EventValue) EndEvent();
        return true;
    }

    bool Open(json::value_t type) {
        if (m_Open.size() >= static_cast<std::size_t>(ScriptedInput::kMaxDepth))
            return Refuse("nesting deeper than " + std::to_string(ScriptedInput::kMaxDepth) + " levels");
        json* slot = Slot();
        *slot = json(type);
        m_Open.push_back(slot);
        return true;
    }

    bool Close() {
        const bool event = m_Open.back() == &m_EventValue;
        m_Open.pop_back();
        if (event) EndEvent();
        return true;
    }

    bool Refuse(std::string what) {
        m_Refusal = InEvents(3) ? "event " + std::to_string(m_Event) + ": " + what : std::move(what);
        return false;
    }
};

bool Fail(const std::string& message, std::string* error) {
    Log::Error("{}", message);
    if (error) *error = message;
    return false;
}

// Reads a whole script file through the file layer, as the data module reads its files: the type is checked
// from its stat before the file is opened, so a pipe nobody writes or an endless device is refused without a
// read, and a file over the cap is refused unread.
std::optional<std::string> ReadScriptFile(const std::string& path, std::string& why) {
    return Files::Read(path, ScriptedInput::kMaxFileBytes, why);
}

}  // namespace

bool ScriptedInput::LoadFile(const std::string& path, std::string* error) {
    std::string why;
    auto text = ReadScriptFile(path, why);
    if (!text) return Fail(path + ": cannot read the input script: " + why, error);
    return LoadJson(*text, path, error);
}

bool ScriptedInput::LoadJson(std::string_view text, const std::string& sourceName, std::string* error) {
    // nlohmann takes a NUL byte for the end of the input and would quietly drop whatever follows it.
    if (std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        return Fail(sourceName + ": byte 0x00 (NUL) at offset " + std::to_string(nul) +
                        "; an input script is UTF-8 text",
                    error);
    json document;
    ScriptBuilder builder(document);
    if (!json::sax_parse(text.data(), text.data() + text.size(), &builder)) {
        if (!builder.refusal().empty()) return Fail(sourceName + ": " + builder.refusal(), error);
        return Fail(sourceName + ": the input script is not valid JSON", error);
    }
    if (!document.is_object() || !document.contains("events") || !document["events"].is_array())
        return Fail(sourceName + ": the input script needs an \"events\" list", error);
    // A misspelt setting ("frameSecond") would otherwise replay at another rate without a word.
    for (const auto& item : document.items())
        if (item.key() != "events" && item.key() != "frameSeconds")
            return Fail(sourceName + ": unknown key \"" + item.key() + "\" of an input script (known: events, frameSeconds)",
                        error);
    std::optional<float> frameSeconds;
    if (document.contains("frameSeconds")) {
        const json& value = document["frameSeconds"];
        if (!value.is_number() || !(value.get<double>() >= static_cast<double>(kMinFrameSeconds)) ||
            !(value.get<double>() <= static_cast<double>(kMaxFrameSeconds)))
            return Fail(sourceName + ": \"frameSeconds\" must be a positive number of seconds, from " +
                            fmt::format("{} to {}", kMinFrameSeconds, kMaxFrameSeconds),
                        error);
        frameSeconds = static_cast<float>(value.get<double>());
    }
    if (builder.eventError()) return Fail(sourceName + ": " + *builder.eventError(), error);
    SetTimeline(std::move(builder.events()));
    m_FrameSeconds = frameSeconds;
    return true;
}

void ScriptedInput::SetTimeline(std::vector<Event> events) {
    m_Timeline = std::move(events);
    m_ByFrame.clear();
    m_ByTime.clear();
    // An event with a frame counts by it; one with neither (made in code) is due at once.
    for (std::size_t i = 0; i < m_Timeline.size(); ++i)
        (m_Timeline[i].time && !m_Timeline[i].frame ? m_ByTime : m_ByFrame).push_back(i);
    std::stable_sort(m_ByFrame.begin(), m_ByFrame.end(), [this](std::size_t a, std::size_t b) {
        return m_Timeline[a].frame.value_or(0) < m_Timeline[b].frame.value_or(0);
    });
    std::stable_sort(m_ByTime.begin(), m_ByTime.end(),
                     [this](std::size_t a, std::size_t b) { return *m_Timeline[a].time < *m_Timeline[b].time; });
    m_NextByFrame = m_NextByTime = 0;
    m_FrameSeconds.reset();
}

std::optional<float> ScriptedInput::ReplayFrameSeconds(float requested, std::string& why) const {
    const float seconds = requested > 0 ? requested : m_FrameSeconds.value_or(1.0f / 60.0f);
    if (seconds >= kMinFrameSeconds && seconds <= kMaxFrameSeconds) return seconds;
    why = fmt::format("a frame time of {} s is outside the {} to {} s a replay steps at", seconds, kMinFrameSeconds,
                      kMaxFrameSeconds);
    return std::nullopt;
}

std::optional<std::int64_t> ScriptedInput::ReplayFrameCount(float frameSeconds, std::int64_t extraFrames,
                                                            std::string& why) const {
    const std::int64_t last = lastFrame(frameSeconds);
    if (extraFrames < 0 || last > std::numeric_limits<std::int64_t>::max() - extraFrames) {
        why = "the script is too long to count its frames";
        return std::nullopt;
    }
    return last + extraFrames;
}

std::int64_t ScriptedInput::lastFrame(float frameSeconds) const {
    if (!(frameSeconds > 0)) frameSeconds = kNominalFrameSeconds;
    std::int64_t last = -1;
    if (!m_ByFrame.empty()) last = m_Timeline[m_ByFrame.back()].frame.value_or(0);
    if (!m_ByTime.empty()) {
        // In double, and saturated: a caller's frame time may be far shorter than any script allows.
        const double frames =
            std::ceil(static_cast<double>(*m_Timeline[m_ByTime.back()].time) / frameSeconds - 1e-3);
        constexpr double kInt64Limit = 0x1p63;
        const std::int64_t frame = !(frames >= 0)          ? 0
                                   : frames >= kInt64Limit ? std::numeric_limits<std::int64_t>::max()
                                                           : static_cast<std::int64_t>(frames);
        last = std::max(last, frame);
    }
    return last;
}

void ScriptedInput::Hold(KeyCode key) { m_Pending.emplace_back().hold = {key}; }
void ScriptedInput::Release(KeyCode key) { m_Pending.emplace_back().release = {key}; }
void ScriptedInput::Tap(KeyCode key) { m_Pending.emplace_back().tap = {key}; }
void ScriptedInput::SetAxis(VirtualAxis axis, float value) { m_Pending.emplace_back().axes = {{axis, value}}; }
void ScriptedInput::SetGyro(Vector3 rate) { m_Pending.emplace_back().gyro = rate; }
void ScriptedInput::SetGyroUnbiased(Vector3 rate) { m_Pending.emplace_back().gyroUnbiased = rate; }
void ScriptedInput::SetPointer(Vector2 pixels) { m_Pending.emplace_back().pointer = pixels; }
void ScriptedInput::Touch(int finger, Vector2 pixels) { m_Pending.emplace_back().touches = {{finger, pixels}}; }
void ScriptedInput::Lift(int finger) { m_Pending.emplace_back().lift = {finger}; }

void ScriptedInput::Apply(const Event& event, InputFrame& frame) {
    for (KeyCode key : event.hold) frame.Press(key);
    for (KeyCode key : event.release) frame.Release(key);
    for (KeyCode key : event.tap) frame.Tap(key);
    for (auto [axis, value] : event.axes) m_Axes[static_cast<int>(axis)] = value;
    if (event.gyro) m_Gyro = event.gyro;
    if (event.gyroUnbiased) m_GyroUnbiased = event.gyroUnbiased;
    if (event.pointer) m_Pointer = event.pointer;
    for (auto [finger, position] : event.touches) {
        if (std::find(m_Fingers.begin(), m_Fingers.end(), finger) == m_Fingers.end()) {
            m_Fingers.push_back(finger);
            frame.TouchDown(finger, position);
        } else {
            frame.TouchMove(finger, position);
        }
    }
    for (int finger : event.lift) {
        frame.TouchUp(finger);
        std::erase(m_Fingers, finger);
    }
}

void ScriptedInput::Poll(InputFrame& frame, const InputFrameInfo& info) {
    for (const Event& event : m_Pending) Apply(event, frame);
    m_Pending.clear();
    // Entries need not be in order in the file; each is applied once, in file order among those due.
    m_Due.clear();
    while (m_NextByFrame < m_ByFrame.size() &&
           m_Timeline[m_ByFrame[m_NextByFrame]].frame.value_or(0) <= info.frame)
        m_Due.push_back(m_ByFrame[m_NextByFrame++]);
    while (m_NextByTime < m_ByTime.size() &&
           static_cast<double>(*m_Timeline[m_ByTime[m_NextByTime]].time) <= info.time + kTimeTolerance)
        m_Due.push_back(m_ByTime[m_NextByTime++]);
    if (m_Due.size() > 1) std::sort(m_Due.begin(), m_Due.end());
    for (std::size_t i : m_Due) Apply(m_Timeline[i], frame);
    for (int a = 0; a < kVirtualAxisCount; ++a)
        if (m_Axes[a] != 0) frame.AddAxis(static_cast<VirtualAxis>(a), m_Axes[a]);
    if (m_Gyro) frame.SetGyroRate(*m_Gyro);
    if (m_GyroUnbiased) frame.SetGyroRateUnbiased(*m_GyroUnbiased);
    if (m_Pointer) frame.SetPointerPosition(*m_Pointer);
}

}  // namespace engine
