// The data files' JSON text: parsed by nlohmann-json (comments allowed) through a SAX handler that
// builds the document and refuses duplicate keys and deep nesting; finding where a pointer's value
// starts in the text, for the line of an error.
#include "engine/data/Data.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

struct LineColumn {
    int line = 1;
    int column = 1;
};

LineColumn Locate(std::string_view text, std::size_t offset) {
    LineColumn at;
    offset = std::min(offset, text.size());
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++at.line;
            at.column = 1;
        } else {
            ++at.column;
        }
    }
    return at;
}

std::string PointerToken(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

// Walks JSON text to the offset of the value a pointer names. Used on text that parsed (or parsed up
// to the place named), but it must end on any text.
class PointerScanner {
public:
    explicit PointerScanner(std::string_view text) : m_Text(text) {
        if (m_Text.substr(0, 3) == "\xEF\xBB\xBF") m_Pos = 3;  // a byte order mark, which nlohmann skips
    }

    // `laterMatches` > 0 finds a later occurrence of the last key (for duplicate keys); the offset is
    // then the key's own.
    std::optional<std::size_t> Find(std::string_view pointer, int laterMatches = 0) {
        SkipSpace();
        std::size_t start = 0;
        while (start < pointer.size()) {
            if (pointer[start] != '/') return std::nullopt;
            std::size_t end = pointer.find('/', start + 1);
            if (end == std::string_view::npos) end = pointer.size();
            std::string token = Unescape(pointer.substr(start + 1, end - start - 1));
            const bool last = end == pointer.size();
            if (!Descend(token, last ? laterMatches : 0)) return std::nullopt;
            if (last && laterMatches > 0) return m_KeyAt;
            start = end;
        }
        return m_Pos;
    }

private:
    std::string_view m_Text;
    std::size_t m_Pos = 0;
    std::size_t m_KeyAt = 0;  // where the key last matched by Descend starts

    static std::string Unescape(std::string_view token) {
        std::string out;
        for (std::size_t i = 0; i < token.size(); ++i) {
            if (token[i] == '~' && i + 1 < token.size()) {
                out += token[i + 1] == '1' ? '/' : '~';
                ++i;
            } else {
                out += token[i];
            }
        }
        return out;
    }

    char Peek() const { return m_Pos < m_Text.size() ? m_Text[m_Pos] : '\0'; }

    void SkipSpace() {
        while (m_Pos < m_Text.size()) {
            char c = m_Text[m_Pos];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++m_Pos;
            } else if (c == '/' && m_Pos + 1 < m_Text.size() && m_Text[m_Pos + 1] == '/') {
                std::size_t end = m_Text.find_first_of("\n\r", m_Pos);  // where nlohmann ends it too
                m_Pos = end == std::string_view::npos ? m_Text.size() : end;
            } else if (c == '/' && m_Pos + 1 < m_Text.size() && m_Text[m_Pos + 1] == '*') {
                std::size_t end = m_Text.find("*/", m_Pos + 2);
                m_Pos = end == std::string_view::npos ? m_Text.size() : end + 2;
            } else {
                return;
            }
        }
    }

    // Reads a string literal at the cursor and returns its decoded value.
    std::string ReadString() {
        std::size_t begin = m_Pos++;
        bool escaped = false;
        while (m_Pos < m_Text.size() && m_Text[m_Pos] != '"') {
            escaped = escaped || m_Text[m_Pos] == '\\';
            m_Pos += m_Text[m_Pos] == '\\' ? 2 : 1;
        }
        ++m_Pos;
        std::string_view literal = m_Text.substr(begin, std::min(m_Pos, m_Text.size()) - begin);
        if (!escaped) return std::string(literal.substr(1, literal.size() >= 2 ? literal.size() - 2 : 0));
        Json decoded = Json::parse(literal, nullptr, false);
        return decoded.is_string() ? decoded.get<std::string>() : std::string();
    }

    // Steps over one value. False when the text cannot be followed: this runs on any text and
    // must end, so every step either advances or gives up.
    bool SkipValue(int depth = 0) {
        SkipSpace();
        if (m_Pos >= m_Text.size() || depth > kMaxJsonDepth) return false;
        char c = Peek();
        if (c == '"') {
            ReadString();
            return true;
        }
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++m_Pos;
            for (;;) {
                SkipSpace();
                if (m_Pos >= m_Text.size()) return false;
                if (Peek() == close) {
                    ++m_Pos;
                    return true;
                }
                if (c == '{') {
                    if (Peek() != '"') return false;
                    ReadString();
                    SkipSpace();
                    if (Peek() != ':') return false;
                    ++m_Pos;
                }
                if (!SkipValue(depth + 1)) return false;
                SkipSpace();
                if (Peek() == ',') ++m_Pos;
                else if (Peek() != close) return false;
            }
        }
        std::size_t start = m_Pos;
        while (m_Pos < m_Text.size() && m_Text[m_Pos] != '\0' && !std::strchr(",}] \t\r\n/", m_Text[m_Pos])) ++m_Pos;
        return m_Pos > start;
    }

    bool Descend(const std::string& token, int laterMatches) {
        SkipSpace();
        char c = Peek();
        if (c == '{') {
            ++m_Pos;
            for (;;) {
                SkipSpace();
                if (Peek() != '"') return false;
                std::size_t keyAt = m_Pos;
                std::string key = ReadString();
                SkipSpace();
                if (Peek() != ':') return false;
                ++m_Pos;
                SkipSpace();
                if (key == token && laterMatches-- == 0) {
                    m_KeyAt = keyAt;
                    return true;
                }
                if (!SkipValue()) return false;
                SkipSpace();
                if (Peek() != ',') return false;
                ++m_Pos;
            }
        }
        if (c == '[') {
            std::size_t index = 0;
            auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), index);
            if (token.empty() || ec != std::errc() || end != token.data() + token.size()) return false;
            ++m_Pos;
            for (std::size_t i = 0;; ++i) {
                SkipSpace();
                if (Peek() == ']') return false;
                if (i == index) return true;
                if (!SkipValue()) return false;
                SkipSpace();
                if (Peek() != ',') return false;
                ++m_Pos;
            }
        }
        return false;
    }
};

// nlohmann's message without its "[json.exception.parse_error.101] parse error at line 1, column 2: "
// prefix (our errors place themselves), and with the text it last read kept short and printable.
std::string ParserMessage(const nlohmann::detail::exception& ex, const std::string& lastToken) {
    std::string message = ex.what();
    if (std::size_t close = message.find("] "); message.rfind("[json.exception.", 0) == 0 && close != std::string::npos)
        message.erase(0, close + 2);
    if (message.rfind("parse error", 0) == 0) {
        if (std::size_t colon = message.find(": "); colon != std::string::npos) message.erase(0, colon + 2);
    }
    constexpr std::size_t kShown = 32;
    std::string shown;
    std::string_view tail = lastToken;
    if (tail.size() > kShown) {
        tail.remove_prefix(tail.size() - kShown);
        shown = "...";
    }
    for (char c : tail) {
        if (static_cast<unsigned char>(c) < 0x80) {
            shown += c;
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "<0x%02X>", static_cast<unsigned char>(c));
            shown += code;
        }
    }
    const std::string quoted = "'" + lastToken + "'";
    if (std::size_t at = message.rfind(quoted); at != std::string::npos) message.replace(at, quoted.size(), "'" + shown + "'");
    return message;
}

// Builds the document from nlohmann's parse events, as its own DOM builder does, and stops at what
// nlohmann lets through but our files refuse: duplicate keys and nesting deeper than the limit.
class DocumentBuilder final : public nlohmann::json_sax<Json> {
public:
    explicit DocumentBuilder(Json& root) : m_Root(root) { m_Open.reserve(kMaxJsonDepth + 1); }

    // A refusal, or nlohmann's error; `offset` is known for nlohmann's errors only.
    struct Failure {
        std::optional<std::size_t> offset;
        std::string pointer;
        std::string message;
        bool duplicate = false;
    };
    const Failure& failure() const { return m_Failure; }

    bool null() override { return Put(nullptr); }
    bool boolean(bool value) override { return Put(value); }
    bool number_integer(number_integer_t value) override { return Put(value); }
    bool number_unsigned(number_unsigned_t value) override { return Put(value); }
    bool number_float(number_float_t value, const string_t&) override { return Put(value); }
    bool string(string_t& value) override { return Put(value); }
    bool binary(binary_t&) override { return false; }  // JSON text has none

    bool start_object(std::size_t) override { return Open(Json::value_t::object); }
    bool start_array(std::size_t) override { return Open(Json::value_t::array); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }

    bool key(string_t& key) override {
        Level& top = m_Open.back();
        auto [it, inserted] = top.value->get_ptr<Json::object_t*>()->try_emplace(key);
        if (!inserted) {
            m_Failure = {std::nullopt, Pointer(m_Open.size() - 1) + "/" + PointerToken(key),
                         "duplicate key " + Json(key).dump(), true};
            return false;
        }
        top.key = &it->first;
        top.member = &it->second;  // map nodes stay put while the map grows
        return true;
    }

    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& ex) override {
        // `position` counts the characters read, the one that failed included.
        m_Failure = {position > 0 ? position - 1 : 0, Pointer(m_Open.empty() ? 0 : m_Open.size() - 1),
                     ParserMessage(ex, lastToken), false};
        return false;
    }

private:
    struct Level {
        Json* value;
        std::size_t index;                 // its index in the array holding it, if one does
        const std::string* key = nullptr;  // objects: the member being read, and its value
        Json* member = nullptr;
    };
    Json& m_Root;
    std::vector<Level> m_Open;  // the containers being read, outermost first
    Failure m_Failure;

    // Where the next value goes, and its index if in an array (an array's element stays put while it
    // is open: the array only grows after it).
    Json* Slot(std::size_t& index) {
        if (m_Open.empty()) return &m_Root;
        Level& top = m_Open.back();
        if (top.value->is_array()) {
            auto& array = *top.value->get_ptr<Json::array_t*>();
            index = array.size();
            return &array.emplace_back();
        }
        return top.member;
    }

    template <class T>
    bool Put(T&& value) {
        std::size_t index = 0;
        *Slot(index) = std::forward<T>(value);
        return true;
    }

    bool Open(Json::value_t type) {
        std::size_t index = 0;
        Json* slot = Slot(index);
        m_Open.push_back({slot, index});
        if (m_Open.size() > static_cast<std::size_t>(kMaxJsonDepth)) {
            m_Failure = {std::nullopt, Pointer(m_Open.size() - 1),
                         "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels", false};
            return false;
        }
        *slot = Json(type);
        return true;
    }

    bool Close() {
        m_Open.pop_back();
        return true;
    }

    // The pointer of the container open at depth `levels` (0: the root): each level before it steps
    // into its open member or element.
    std::string Pointer(std::size_t levels) const {
        std::string pointer;
        for (std::size_t i = 0; i < levels && i + 1 < m_Open.size(); ++i) {
            const Level& level = m_Open[i];
            if (level.value->is_array()) pointer += "/" + std::to_string(m_Open[i + 1].index);
            else if (level.key) pointer += "/" + PointerToken(*level.key);
        }
        return pointer;
    }
};

} // namespace

std::optional<Json> ParseJson(std::string_view text, std::string_view fileName, DataError& error) {
    // nlohmann takes a NUL byte outside a text for the end of the input (as in a C string) and would
    // quietly drop whatever follows it.
    if (std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        LineColumn at = Locate(text, nul);
        error = DataError{std::string(fileName), {}, at.line,
                          "column " + std::to_string(at.column) + ": byte 0x00 (NUL); data files are UTF-8 text"};
        return std::nullopt;
    }
    Json root;
    DocumentBuilder builder(root);
    // Parsed straight from the text in memory: nlohmann reads a pointer range fastest.
    if (Json::sax_parse(text.data(), text.data() + text.size(), &builder, nlohmann::json::input_format_t::json,
                        /*strict=*/true, /*ignore_comments=*/true))
        return root;

    const DocumentBuilder::Failure& failure = builder.failure();
    error = DataError{std::string(fileName), failure.pointer, 0, failure.message};
    if (failure.offset) {
        LineColumn at = Locate(text, *failure.offset);
        error.line = at.line;
        error.message = "column " + std::to_string(at.column) + ": " + failure.message;
    } else {
        // A refusal of well-formed text: the scanner finds the place, the duplicate key's second
        // occurrence or the container too deep.
        std::optional<std::size_t> offset = PointerScanner(text).Find(failure.pointer, failure.duplicate ? 1 : 0);
        error.line = offset ? Locate(text, *offset).line : 0;
    }
    return std::nullopt;
}

int LineOfPointer(std::string_view text, std::string_view pointer) {
    PointerScanner scanner(text);
    std::optional<std::size_t> offset = scanner.Find(pointer);
    return offset ? Locate(text, *offset).line : 0;
}

} // namespace engine
