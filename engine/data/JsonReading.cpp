// Around the JSON parser: a small scanner that finds the line of a JSON pointer, asset paths and
// file reading.
#include "engine/data/Data.h"

#include <algorithm>
#include <charconv>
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
        DataError ignored;
        std::optional<Json> decoded = ParseJson(literal, {}, ignored);
        return decoded && decoded->is_string() ? decoded->get<std::string>() : std::string();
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
                std::string key = ReadString();
                SkipSpace();
                if (Peek() != ':') return false;
                ++m_Pos;
                SkipSpace();
                if (key == token && laterMatches-- == 0) return true;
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

} // namespace

std::string DataError::ToString() const {
    std::string text = file;
    if (line > 0) text += ":" + std::to_string(line);
    text += ": ";
    if (!where.empty()) text += where + ": ";
    return text + message;
}

int LineOfPointer(std::string_view text, std::string_view pointer) {
    PointerScanner scanner(text);
    std::optional<std::size_t> offset = scanner.Find(pointer);
    return offset ? LocateOffset(text, *offset).line : 0;
}

std::optional<std::string> NormalizeAssetPath(std::string_view relative, std::string& why) {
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
    std::string normal = rel.lexically_normal().generic_string();
    while (normal.rfind("./", 0) == 0) normal.erase(0, 2);
    if (normal.empty() || normal == "." || normal.back() == '/') {
        why = "path \"" + std::string(relative) + "\" names a folder, not a file";
        return std::nullopt;
    }
    return normal;
}

std::optional<std::filesystem::path> ResolveAssetPath(const std::filesystem::path& assetFolder,
                                                      std::string_view relative, std::string& why) {
    namespace fs = std::filesystem;
    std::optional<std::string> normal = NormalizeAssetPath(relative, why);
    if (!normal) return std::nullopt;
    fs::path rel(*normal);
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
