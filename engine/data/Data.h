// Data files: JSON with comments read into documents, errors that say file, place and line,
// and asset paths that stay inside the asset folder.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using Json = nlohmann::json;

// What is wrong with a data file, and where.
struct DataError {
    std::string file;    // as named in the asset folder ("scenes/Level_1.json")
    std::string where;   // object path and/or JSON pointer; empty for the whole file
    int line = 0;        // 1-based; 0 when not known
    std::string message;

    // "scenes/Level_1.json:14: Player/Gun (/objects/0/components/1): unknown field "m_Damge" in Gun"
    std::string ToString() const;
};

// Nesting deeper than this (arrays and objects) is refused when a file is read.
inline constexpr int kMaxJsonDepth = 128;
// Data files larger than this are refused unread.
inline constexpr std::size_t kMaxDataFileBytes = 64u << 20;

// Parses JSON text. Comments (// and /* */) are allowed; duplicate keys and nesting deeper than
// kMaxJsonDepth are errors. On failure returns nothing and fills `error` (with the line).
std::optional<Json> ParseJson(std::string_view text, std::string_view fileName, DataError& error);

// The 1-based line where the value at `pointer` ("/objects/3/name") starts in `text`, or 0 when
// the text has no such value. Used to give semantic errors a line after parsing.
int LineOfPointer(std::string_view text, std::string_view pointer);

// Resolves a path written in a data file ("templates/Zombie.json") against the asset folder.
// Refused: empty, absolute, backslashes, any ".." part, and anything (symbolic links included)
// that ends up outside the folder. On refusal returns nothing and says why in `why`.
std::optional<std::filesystem::path> ResolveAssetPath(const std::filesystem::path& assetFolder,
                                                      std::string_view relative, std::string& why);

// Reads a whole file (at most kMaxDataFileBytes). Returns nothing and says why on failure.
std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::string& why);

} // namespace engine
