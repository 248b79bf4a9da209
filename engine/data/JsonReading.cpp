// Reading JSON data files: a SAX builder that refuses duplicate keys and deep nesting, line
// numbers for parse errors, and a small scanner that finds the line of a JSON pointer.
#include "engine/data/Data.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

namespace engine {
namespace {

struct LineColumn {
    int line = 1;
    int column = 1;
};

LineColumn LocateOffset(std::string_view text, std::size_t offset) {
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

std::string EscapePointerToken(const std::string& token) {
    std::string out;
    for (char c : token) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

// Builds the document while checking what nlohmann's own parser lets through.
class Builder final : public nlohmann::json_sax<Json> {
public:
    Json root;
    std::string failure;          // a semantic refusal (duplicate key, depth)
    std::string failurePointer;   // where it happened
    bool duplicate = false;       // failurePointer names the key's first occurrence
    std::size_t parseErrorAt = 0; // byte offset of a syntax error
    std::string parseErrorText;

    bool null() override { return Put(nullptr); }
    bool boolean(bool v) override { return Put(v); }
    bool number_integer(number_integer_t v) override { return Put(v); }
    bool number_unsigned(number_unsigned_t v) override { return Put(v); }
    bool number_float(number_float_t v, const string_t&) override { return Put(v); }
    bool string(string_t& v) override { return Put(std::move(v)); }
    bool binary(binary_t&) override { return Refuse("binary values are not JSON"); }

    bool start_object(std::size_t) override { return Open(Json::object()); }
    bool start_array(std::size_t) override { return Open(Json::array()); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }

    bool key(string_t& k) override {
        Json& object = *m_Stack.back();
        if (object.contains(k)) {
            failure = "duplicate key \"" + k + "\"";
            failurePointer = Pointer() + "/" + EscapePointerToken(k);
            duplicate = true;
            return false;
        }
        m_Key = std::move(k);
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        parseErrorAt = position;
        parseErrorText = ex.what();
        return false;
    }

private:
    std::vector<Json*> m_Stack;
    std::vector<std::string> m_Path; // pointer tokens of the open containers
    std::string m_Key;

    std::string Pointer() const {
        std::string p;
        for (auto& token : m_Path) p += "/" + EscapePointerToken(token);
        return p;
    }

    bool Refuse(std::string why) {
        failure = std::move(why);
        failurePointer = Pointer();
        return false;
    }

    // Places a value in the open container and returns it.
    Json* Place(Json value) {
        if (m_Stack.empty()) {
            root = std::move(value);
            return &root;
        }
        Json& parent = *m_Stack.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        return &(parent[m_Key] = std::move(value));
    }

    bool Put(Json value) {
        Place(std::move(value));
        return true;
    }

    bool Open(Json container) {
        if (static_cast<int>(m_Stack.size()) >= kMaxJsonDepth)
            return Refuse("nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        if (!m_Stack.empty()) {
            Json& parent = *m_Stack.back();
            m_Path.push_back(parent.is_array() ? std::to_string(parent.size()) : m_Key);
        }
        m_Stack.push_back(Place(std::move(container)));
        return true;
    }

    bool Close() {
        if (m_Stack.size() > 1) m_Path.pop_back();
        m_Stack.pop_back();
        return true;
    }
};

// Walks JSON text (already known to parse) to the offset of the value a pointer names.
class PointerScanner {
public:
    explicit PointerScanner(std::string_view text) : m_Text(text) {}

    // `laterMatches` > 0 finds a later occurrence of the last key (for duplicate keys).
    std::optional<std::size_t> Find(std::string_view pointer, int laterMatches = 0) {
        SkipSpace();
        std::size_t start = 0;
        while (start < pointer.size()) {
            if (pointer[start] != '/') return std::nullopt;
            std::size_t end = pointer.find('/', start + 1);
            if (end == std::string_view::npos) end = pointer.size();
            std::string token = Unescape(pointer.substr(start + 1, end - start - 1));
            if (!Descend(token, end == pointer.size() ? laterMatches : 0)) return std::nullopt;
            start = end;
        }
        return m_Pos;
    }

private:
    std::string_view m_Text;
    std::size_t m_Pos = 0;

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
                std::size_t end = m_Text.find('\n', m_Pos);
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
        while (m_Pos < m_Text.size() && m_Text[m_Pos] != '"') m_Pos += m_Text[m_Pos] == '\\' ? 2 : 1;
        ++m_Pos;
        std::string_view literal = m_Text.substr(begin, std::min(m_Pos, m_Text.size()) - begin);
        Json decoded = Json::parse(literal, nullptr, false);
        return decoded.is_string() ? decoded.get<std::string>() : std::string();
    }

    void SkipValue() {
        SkipSpace();
        char c = Peek();
        if (c == '"') {
            ReadString();
        } else if (c == '{' || c == '[') {
            char close = c == '{' ? '}' : ']';
            ++m_Pos;
            SkipSpace();
            while (m_Pos < m_Text.size() && Peek() != close) {
                if (c == '{') {
                    ReadString();
                    SkipSpace();
                    ++m_Pos; // ':'
                }
                SkipValue();
                SkipSpace();
                if (Peek() == ',') ++m_Pos;
                SkipSpace();
            }
            ++m_Pos;
        } else {
            while (m_Pos < m_Text.size() && !std::strchr(",}] \t\r\n/", m_Text[m_Pos])) ++m_Pos;
        }
    }

    bool Descend(const std::string& token, int laterMatches) {
        SkipSpace();
        char c = Peek();
        if (c == '{') {
            ++m_Pos;
            for (;;) {
                SkipSpace();
                if (Peek() != '"') return false;
                std::string key = ReadString();
                SkipSpace();
                ++m_Pos; // ':'
                SkipSpace();
                if (key == token && laterMatches-- == 0) return true;
                SkipValue();
                SkipSpace();
                if (Peek() != ',') return false;
                ++m_Pos;
            }
        }
        if (c == '[') {
            if (token.empty() || !std::all_of(token.begin(), token.end(), ::isdigit)) return false;
            std::size_t index = std::stoul(token);
            ++m_Pos;
            for (std::size_t i = 0;; ++i) {
                SkipSpace();
                if (Peek() == ']') return false;
                if (i == index) return true;
                SkipValue();
                SkipSpace();
                if (Peek() != ',') return false;
                ++m_Pos;
            }
        }
        return false;
    }
};

} // namespace

std::string DataError::ToString() const {
    std::string text = file;
    if (line > 0) text += ":" + std::to_string(line);
    text += ": ";
    if (!where.empty()) text += where + ": ";
    return text + message;
}

std::optional<Json> ParseJson(std::string_view text, std::string_view fileName, DataError& error) {
    Builder builder;
    bool ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                              /*strict=*/true, /*ignore_comments=*/true);
    if (ok) return std::move(builder.root);

    error = DataError{std::string(fileName), {}, 0, {}};
    if (!builder.failure.empty()) {
        error.where = builder.failurePointer;
        PointerScanner scanner(text);
        if (auto offset = scanner.Find(error.where, builder.duplicate ? 1 : 0))
            error.line = LocateOffset(text, *offset).line;
        error.message = builder.failure;
    } else {
        // nlohmann's message already says "syntax error while parsing ...": keep its tail only.
        std::string message = builder.parseErrorText;
        if (auto at = message.find("parse error at line"); at != std::string::npos) {
            if (auto colon = message.find(": ", at); colon != std::string::npos) message = message.substr(colon + 2);
        } else if (auto bracket = message.find("] "); bracket != std::string::npos) {
            message = message.substr(bracket + 2);
        }
        LineColumn at = LocateOffset(text, builder.parseErrorAt > 0 ? builder.parseErrorAt - 1 : 0);
        error.line = at.line;
        error.message = "column " + std::to_string(at.column) + ": " + message;
    }
    return std::nullopt;
}

int LineOfPointer(std::string_view text, std::string_view pointer) {
    PointerScanner scanner(text);
    std::optional<std::size_t> offset = scanner.Find(pointer);
    return offset ? LocateOffset(text, *offset).line : 0;
}

std::optional<std::filesystem::path> ResolveAssetPath(const std::filesystem::path& assetFolder,
                                                      std::string_view relative, std::string& why) {
    namespace fs = std::filesystem;
    if (relative.empty()) {
        why = "empty path";
        return std::nullopt;
    }
    if (relative.find('\0') != std::string_view::npos || relative.find('\\') != std::string_view::npos) {
        why = "path \"" + std::string(relative) + "\" contains a backslash or NUL; use '/'";
        return std::nullopt;
    }
    fs::path rel(relative);
    if (rel.is_absolute() || rel.has_root_name() || relative.front() == '/') {
        why = "absolute path \"" + std::string(relative) + "\"; paths are relative to the asset folder";
        return std::nullopt;
    }
    for (const fs::path& part : rel) {
        if (part == "..") {
            why = "path \"" + std::string(relative) + "\" leaves the asset folder (..)";
            return std::nullopt;
        }
    }
    std::error_code ec;
    fs::path root = fs::weakly_canonical(assetFolder, ec);
    fs::path full = fs::weakly_canonical(assetFolder / rel, ec);
    if (ec) {
        why = "cannot resolve \"" + std::string(relative) + "\": " + ec.message();
        return std::nullopt;
    }
    // Component-wise prefix test, so "/assets-other" is not inside "/assets".
    auto [rootEnd, fullIt] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
    if (rootEnd != root.end() && !(std::next(rootEnd) == root.end() && rootEnd->empty())) {
        why = "path \"" + std::string(relative) + "\" leads outside the asset folder";
        return std::nullopt;
    }
    return full;
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::string& why) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        why = std::filesystem::exists(file, ec) ? "not a regular file" : "missing file";
        return std::nullopt;
    }
    auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        why = "cannot read: " + ec.message();
        return std::nullopt;
    }
    if (size > kMaxDataFileBytes) {
        why = "file larger than " + std::to_string(kMaxDataFileBytes >> 20) + " MiB";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text(size, '\0');
    if (!in.read(text.data(), static_cast<std::streamsize>(size))) {
        why = "cannot read the file";
        return std::nullopt;
    }
    return text;
}

} // namespace engine
