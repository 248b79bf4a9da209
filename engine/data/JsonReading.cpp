// Around the JSON parser: how errors read, asset paths and file reading.
#include "engine/data/Data.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace engine {

// Asset paths pass through three steps: NormalizeAssetPath checks and tidies the text alone,
// ResolveAssetPath joins it to a folder and confirms through the file system that it stays inside,
// and LocateAssetFile tries the asset folder before the generated one. ReadTextFile loads a whole
// file. Failures come back as an empty optional with the reason in `why`, which success leaves
// untouched. The generated folder is process-wide state behind a mutex. DataError's text leaves
// out a line of 0 and an empty place.
std::string DataError::ToString() const {
    std::string text = file;
    if (line > 0) text += ":" + std::to_string(line);
    text += ": ";
    if (!where.empty()) text += where + ": ";
    return text + message;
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
    // Tested before normalising, which would fold "a/../b.json" to "b.json" and hide the step;
    // ".." is refused even where it would cancel out.
    for (const fs::path& part : rel) {
        if (part == "..") {
            why = "path \"" + std::string(relative) + "\" leaves the asset folder (..)";
            return std::nullopt;
        }
    }
    // Gives a file one spelling: "ui//./a.json" and "ui/a.json" both become "ui/a.json".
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
    // Follows symbolic links, which the text check cannot see, yet accepts a tail that does not
    // exist, so a missing file still resolves and callers test for it themselves.
    fs::path root = fs::weakly_canonical(assetFolder, ec);
    fs::path full = fs::weakly_canonical(assetFolder / rel, ec);
    if (ec) {
        why = "cannot resolve \"" + std::string(relative) + "\": " + ec.message();
        return std::nullopt;
    }
    // Component-wise prefix test, so "/assets-other" is not inside "/assets".
    auto [rootEnd, fullIt] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
    // A folder given as "assets/" may end in an empty component that the full path lacks; a
    // mismatch on that last one still counts as inside.
    if (rootEnd != root.end() && !(std::next(rootEnd) == root.end() && rootEnd->empty())) {
        why = "path \"" + std::string(relative) + "\" leads outside the asset folder";
        return std::nullopt;
    }
    return full;
}

namespace {
std::mutex g_GeneratedFolderLock;  // scenes are read on workers too
// Hands out a reference to the shared path, so callers hold g_GeneratedFolderLock while they use
// it.
std::filesystem::path& GeneratedFolderSetting() {
    static std::filesystem::path folder;
    return folder;
}
}  // namespace

void SetGeneratedAssetFolder(std::filesystem::path folder) {
    std::lock_guard lock(g_GeneratedFolderLock);
    GeneratedFolderSetting() = std::move(folder);
}

// The folder set in code wins, then the environment variable, then the built-in default; an empty
// value counts as unset in the first two. The set folder is copied out under the lock.
std::filesystem::path GeneratedAssetFolder() {
    {
        std::lock_guard lock(g_GeneratedFolderLock);
        if (!GeneratedFolderSetting().empty()) return GeneratedFolderSetting();
    }
    if (const char* fromEnvironment = std::getenv("TARROW_GENERATED_ASSETS"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return TARROW_GENERATED_ASSET_DIR;
}

std::optional<std::filesystem::path> LocateAssetFile(const std::filesystem::path& assetFolder,
                                                     std::string_view relative, std::string& why) {
    auto own = ResolveAssetPath(assetFolder, relative, why);
    std::error_code ec;
    // A refused path ends here and is not tried in the generated folder.
    if (!own || std::filesystem::exists(*own, ec)) return own;
    const std::filesystem::path generated = GeneratedAssetFolder();
    if (generated.empty() || std::filesystem::equivalent(generated, assetFolder, ec)) return own;
    std::string generatedWhy;
    auto made = ResolveAssetPath(generated, relative, generatedWhy);
    if (made && std::filesystem::exists(*made, ec)) return made;
    // Found in neither folder: the asset folder's path is returned, so success here does not mean
    // that the file exists.
    return own;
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
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxDataFileBytes) {
        why = "file larger than " + std::to_string(kMaxDataFileBytes >> 20) + " MiB";
        return std::nullopt;
    }
    // Binary mode keeps the bytes read equal to file_size; translated line ends could make the
    // read fall short and fail.
    std::ifstream in(file, std::ios::binary);
    std::string text(size, '\0');
    if (!in.read(text.data(), static_cast<std::streamsize>(size))) {
        why = "cannot read the file";
        return std::nullopt;
    }
    return text;
}

} // namespace engine
