// The data files' JSON parser: recursive descent straight into nlohmann documents, several times
// faster than nlohmann's own reader on scene files, with comments, duplicate-key and depth refusal,
// UTF-8 checking, and errors that carry the byte offset.
#include "engine/data/Data.h"

#include <charconv>
#include <cmath>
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

struct Failure {
    std::size_t offset;
    std::string message;
    std::string pointer;  // set for refusals of valid JSON (duplicate keys)
};

class Parser {
public:
    explicit Parser(std::string_view text) : m_Text(text), m_Pos(0) {}

    Json ParseDocument() {
        Json root;
        SkipSpace();
        ParseValue(root, 0);
        SkipSpace();
        if (m_Pos < m_Text.size()) Fail("expected end of input, found " + Show());
        return root;
    }

private:
    std::string_view m_Text;
    std::size_t m_Pos;
    // The open containers, for the pointer of a refusal: a key or an index each.
    struct Step {
        const std::string* key;
        std::size_t index;
    };
    std::vector<Step> m_Path;
    std::vector<Json> m_Elements;  // elements of the open arrays

    [[noreturn]] void Fail(std::string message) { throw Failure{m_Pos, std::move(message), {}}; }

    std::string Show() const {
        if (m_Pos >= m_Text.size()) return "the end of the file";
        unsigned char c = static_cast<unsigned char>(m_Text[m_Pos]);
        if (c < 0x20 || c >= 0x7f) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02x", c);
            return std::string("byte ") + code;
        }
        return std::string("'") + static_cast<char>(c) + "'";
    }

    std::string Pointer() const {
        std::string p;
        for (const Step& step : m_Path) p += "/" + (step.key ? PointerToken(*step.key) : std::to_string(step.index));
        return p;
    }

    void SkipSpace() {
        while (m_Pos < m_Text.size()) {
            char c = m_Text[m_Pos];
            if (c > ' ' && c != '/') return;
            if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
                ++m_Pos;
            } else if (c == '/' && m_Pos + 1 < m_Text.size() && m_Text[m_Pos + 1] == '/') {
                std::size_t end = m_Text.find('\n', m_Pos);
                m_Pos = end == std::string_view::npos ? m_Text.size() : end + 1;
            } else if (c == '/' && m_Pos + 1 < m_Text.size() && m_Text[m_Pos + 1] == '*') {
                std::size_t end = m_Text.find("*/", m_Pos + 2);
                if (end == std::string_view::npos) Fail("a /* comment is never closed");
                m_Pos = end + 2;
            } else {
                return;
            }
        }
    }

    void Expect(char c, const char* what) {
        SkipSpace();
        if (m_Pos >= m_Text.size() || m_Text[m_Pos] != c)
            Fail(std::string("expected ") + what + ", found " + (m_Pos >= m_Text.size() ? "the end of the file" : Show()));
        ++m_Pos;
    }

    void ParseValue(Json& out, int depth) {
        if (m_Pos >= m_Text.size()) Fail("unexpected end of input; expected a value");
        switch (m_Text[m_Pos]) {
        case '{': return ParseObject(out, depth + 1);
        case '[': return ParseArray(out, depth + 1);
        case '"': {
            std::string s;
            ParseString(s);
            out = std::move(s);
            return;
        }
        case 't': return ParseLiteral("true", out, Json(true));
        case 'f': return ParseLiteral("false", out, Json(false));
        case 'n': return ParseLiteral("null", out, Json(nullptr));
        default:
            if (m_Text[m_Pos] == '-' || (m_Text[m_Pos] >= '0' && m_Text[m_Pos] <= '9')) return ParseNumber(out);
            Fail("unexpected " + Show() + "; expected a value");
        }
    }

    void ParseLiteral(const char* word, Json& out, Json value) {
        std::size_t n = std::strlen(word);
        if (m_Text.compare(m_Pos, n, word) != 0) Fail("invalid literal; expected " + std::string(word));
        m_Pos += n;
        out = std::move(value);
    }

    void ParseObject(Json& out, int depth) {
        if (depth > kMaxJsonDepth) Fail("nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        ++m_Pos;  // '{'
        out = Json::object();
        auto& object = out.get_ref<Json::object_t&>();
        SkipSpace();
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == '}') {
            ++m_Pos;
            return;
        }
        for (;;) {
            SkipSpace();
            if (m_Pos >= m_Text.size() || m_Text[m_Pos] != '"')
                Fail("unexpected " + Show() + "; expected a key in quotes");
            std::size_t keyAt = m_Pos;
            std::string key;
            ParseString(key);
            auto [it, inserted] = object.emplace(std::move(key), nullptr);
            if (!inserted) {
                m_Path.push_back({&it->first, 0});
                Failure failure{keyAt, "duplicate key \"" + it->first + "\"", Pointer()};
                throw failure;
            }
            Expect(':', "':' after a key");
            SkipSpace();
            m_Path.push_back({&it->first, 0});
            ParseValue(it->second, depth);
            m_Path.pop_back();
            SkipSpace();
            if (m_Pos < m_Text.size() && m_Text[m_Pos] == ',') {
                ++m_Pos;
                continue;
            }
            if (m_Pos < m_Text.size() && m_Text[m_Pos] == '}') {
                ++m_Pos;
                return;
            }
            Fail("expected ',' or '}' after a value, found " + Show());
        }
    }

    void ParseArray(Json& out, int depth) {
        if (depth > kMaxJsonDepth) Fail("nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        ++m_Pos;  // '['
        // Elements gather on a shared stack and move into an array of the right size at the end:
        // one allocation per array instead of one per doubling.
        const std::size_t base = m_Elements.size();
        SkipSpace();
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == ']') {
            ++m_Pos;
            out = Json::array();
            return;
        }
        for (;;) {
            SkipSpace();
            if (m_Pos < m_Text.size() && m_Text[m_Pos] == ']') Fail("unexpected ']' after ','; expected a value");
            m_Path.push_back({nullptr, m_Elements.size() - base});
            m_Elements.emplace_back();
            Json element;
            ParseValue(element, depth);
            m_Elements.back() = std::move(element);
            m_Path.pop_back();
            SkipSpace();
            if (m_Pos < m_Text.size() && m_Text[m_Pos] == ',') {
                ++m_Pos;
                continue;
            }
            if (m_Pos < m_Text.size() && m_Text[m_Pos] == ']') {
                ++m_Pos;
                Json::array_t array(std::make_move_iterator(m_Elements.begin() + static_cast<std::ptrdiff_t>(base)),
                                    std::make_move_iterator(m_Elements.end()));
                m_Elements.resize(base);
                out = std::move(array);
                return;
            }
            Fail("expected ',' or ']' after a value, found " + Show());
        }
    }

    unsigned Hex4() {
        if (m_Pos + 4 > m_Text.size()) Fail("a \\u escape needs four hex digits");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            char c = m_Text[m_Pos++];
            value <<= 4;
            if (c >= '0' && c <= '9') value |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') value |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') value |= static_cast<unsigned>(c - 'A' + 10);
            else Fail("a \\u escape needs four hex digits");
        }
        return value;
    }

    static void AppendUtf8(std::string& s, unsigned code) {
        if (code < 0x80) {
            s += static_cast<char>(code);
        } else if (code < 0x800) {
            s += static_cast<char>(0xC0 | (code >> 6));
            s += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            s += static_cast<char>(0xE0 | (code >> 12));
            s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (code >> 18));
            s += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Length of the well-formed UTF-8 sequence at `p`, or 0.
    static std::size_t Utf8Length(const unsigned char* p, std::size_t available) {
        unsigned char c = p[0];
        auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
            return i < available && p[i] >= lo && p[i] <= hi;
        };
        if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
        if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
        if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
        if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
        if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
        if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
        if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
        return 0;
    }

    void ParseString(std::string& s) {
        ++m_Pos;  // '"'
        for (;;) {
            std::size_t start = m_Pos;
            while (m_Pos < m_Text.size()) {
                unsigned char c = static_cast<unsigned char>(m_Text[m_Pos]);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++m_Pos;
            }
            s.append(m_Text.data() + start, m_Pos - start);
            if (m_Pos >= m_Text.size()) Fail("a text is never closed (missing '\"')");
            unsigned char c = static_cast<unsigned char>(m_Text[m_Pos]);
            if (c == '"') {
                ++m_Pos;
                return;
            }
            if (c < 0x20) Fail("a control character in a text must be escaped");
            if (c >= 0x80) {
                std::size_t n = Utf8Length(reinterpret_cast<const unsigned char*>(m_Text.data() + m_Pos),
                                           m_Text.size() - m_Pos);
                if (n == 0) Fail("ill-formed UTF-8 in a text");
                s.append(m_Text.data() + m_Pos, n);
                m_Pos += n;
                continue;
            }
            // An escape.
            if (++m_Pos >= m_Text.size()) Fail("a text ends inside an escape");
            char e = m_Text[m_Pos++];
            switch (e) {
            case '"': s += '"'; break;
            case '\\': s += '\\'; break;
            case '/': s += '/'; break;
            case 'b': s += '\b'; break;
            case 'f': s += '\f'; break;
            case 'n': s += '\n'; break;
            case 'r': s += '\r'; break;
            case 't': s += '\t'; break;
            case 'u': {
                unsigned code = Hex4();
                if (code >= 0xDC00 && code <= 0xDFFF) Fail("a \\u escape holds a lone low surrogate");
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (m_Text.compare(m_Pos, 2, "\\u") != 0) Fail("a high surrogate must be followed by a low one");
                    m_Pos += 2;
                    unsigned low = Hex4();
                    if (low < 0xDC00 || low > 0xDFFF) Fail("a high surrogate must be followed by a low one");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendUtf8(s, code);
                break;
            }
            default:
                --m_Pos;
                Fail("unknown escape \\" + Show());
            }
        }
    }

    void ParseNumber(Json& out) {
        std::size_t start = m_Pos;
        auto digits = [&] {
            std::size_t from = m_Pos;
            while (m_Pos < m_Text.size() && m_Text[m_Pos] >= '0' && m_Text[m_Pos] <= '9') ++m_Pos;
            return m_Pos - from;
        };
        bool negative = m_Text[m_Pos] == '-';
        if (negative) ++m_Pos;
        std::size_t intStart = m_Pos;
        if (digits() == 0) Fail("invalid number; expected a digit");
        if (m_Text[intStart] == '0' && m_Pos - intStart > 1) {
            m_Pos = intStart + 1;
            Fail("invalid number; a number does not start with 0");
        }
        bool integral = true;
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == '.') {
            ++m_Pos;
            integral = false;
            if (digits() == 0) Fail("invalid number; expected a digit after '.'");
        }
        if (m_Pos < m_Text.size() && (m_Text[m_Pos] == 'e' || m_Text[m_Pos] == 'E')) {
            ++m_Pos;
            integral = false;
            if (m_Pos < m_Text.size() && (m_Text[m_Pos] == '+' || m_Text[m_Pos] == '-')) ++m_Pos;
            if (digits() == 0) Fail("invalid number; expected a digit in the exponent");
        }
        const char* first = m_Text.data() + start;
        const char* last = m_Text.data() + m_Pos;
        if (integral) {
            if (negative) {
                std::int64_t value;
                if (std::from_chars(first, last, value).ec == std::errc()) {
                    out = value;
                    return;
                }
            } else {
                std::uint64_t value;
                if (std::from_chars(first, last, value).ec == std::errc()) {
                    out = value;
                    return;
                }
            }
        }
        double value;
        auto result = std::from_chars(first, last, value);
        if (result.ec != std::errc() || !std::isfinite(value)) {
            m_Pos = start;
            Fail("number out of range: " + std::string(first, last));
        }
        out = value;
    }
};

}  // namespace

std::optional<Json> ParseJson(std::string_view text, std::string_view fileName, DataError& error) {
    try {
        Parser parser(text);
        return parser.ParseDocument();
    } catch (const Failure& failure) {
        LineColumn at = Locate(text, failure.offset);
        error = DataError{std::string(fileName), failure.pointer, at.line, {}};
        error.message = failure.pointer.empty() ? "column " + std::to_string(at.column) + ": " + failure.message
                                                : failure.message;
        return std::nullopt;
    }
}

}  // namespace engine
