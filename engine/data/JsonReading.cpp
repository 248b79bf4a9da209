// Around the JSON parser: how errors read, asset paths and file reading.
#include "engine/data/Data.h"
#include "engine/files/Files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace engine {

std::string DataError::ToString() const {
    std::string text = file;
    if (line > 0) text += ":" + std::to_string(line);
    text += ": ";
    if (!where.empty()) text += where + ": ";
    return text + message;
}

// Works on the text alone and does not ask the disk whether the file exists. "a/./b.json" comes
// back as "a/b.json"; why is written only when the path is refused.
std::optional<std::string> NormalizeAssetPath(std::string_view relative, std::string& why) {
    namespace fs = std::filesystem;
    if (relative.empty()) {
        why = "empty path";
        return std::nullopt;
    }
    // A backslash separates folders on Windows but is an ordinary character elsewhere, so one path
    // would name different files on different platforms.
    if (relative.find('\0') != std::string_view::npos || relative.find('\\') != std::string_view::npos) {
        why = "path \"" + std::string(relative) + "\" contains a backslash or NUL; use '/'";
        return std::nullopt;
    }
    fs::path rel(relative);
    if (rel.is_absolute() || rel.has_root_name() || relative.front() == '/') {
        why = "absolute path \"" + std::string(relative) + "\"; paths are relative to the asset folder";
        return std::nullopt;
    }
    // This has to come before lexically_normal, which would fold "a/../b" into "b" and hide the
    // "..". Such a path is refused even where it would end up inside the folder.
    for (const fs::path& part : rel) {
        if (part == "..") {
            why = "path \"" + std::string(relative) + "\" leaves the asset folder (..)";
            return std::nullopt;
        }
    }
    std::string normal = rel.lexically_normal().generic_string();
    while (normal.rfind("./", 0) == 0) normal.erase(0, 2);
    // Normalizing keeps a trailing slash, so "textures/" and "textures/." both arrive here as
    // "textures/".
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
    // Through the file layer, so links are followed on the disk and a mounted folder (the APK's assets) is
    // taken as it is.
    fs::path root = Files::Canonical(assetFolder);
    fs::path full = Files::Canonical(assetFolder / rel);
    // Component-wise prefix test, so "/assets-other" is not inside "/assets".
    auto [rootEnd, fullIt] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
    // When all components of root match, rootEnd has reached its end. A root written with a
    // trailing slash has one more, empty component: "/data/assets/" stops at that component
    // against "a.json", which still counts as inside.
    if (rootEnd != root.end() && !(std::next(rootEnd) == root.end() && rootEnd->empty())) {
        why = "path \"" + std::string(relative) + "\" leads outside the asset folder";
        return std::nullopt;
    }
    return full;
}

namespace {
std::mutex g_GeneratedFolderLock;  // scenes are read on workers too
// Hands out a reference to the shared path, so callers keep g_GeneratedFolderLock for as long as
// they use it.
std::filesystem::path& GeneratedFolderSetting() {
    static std::filesystem::path folder;
    return folder;
}
}  // namespace

void SetGeneratedAssetFolder(std::filesystem::path folder) {
    std::lock_guard lock(g_GeneratedFolderLock);
    GeneratedFolderSetting() = std::move(folder);
}

// The folder set by code wins, then the environment variable if it is not empty, then the path
// built into the program. The result is a copy, taken under the lock when it comes from the
// setting.
std::filesystem::path GeneratedAssetFolder() {
    {
        std::lock_guard lock(g_GeneratedFolderLock);
        if (!GeneratedFolderSetting().empty()) return GeneratedFolderSetting();
    }
    if (const char* fromEnvironment = std::getenv("TARROW_GENERATED_ASSETS"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return TARROW_GENERATED_ASSET_DIR;
}

// A file in the asset folder hides one of the same name in the generated folder. When neither has
// it, the path in the asset folder is returned, so a result does not prove that the file exists.
std::optional<std::filesystem::path> LocateAssetFile(const std::filesystem::path& assetFolder,
                                                     std::string_view relative, std::string& why) {
    auto own = ResolveAssetPath(assetFolder, relative, why);
    if (!own || Files::Stat(*own).kind != FileKind::Missing) return own;
    const std::filesystem::path generated = GeneratedAssetFolder();
    if (generated.empty() || Files::Canonical(generated) == Files::Canonical(assetFolder)) return own;
    // Kept apart from why, because a refusal here still ends in returning own, which is a success
    // for the caller.
    std::string generatedWhy;
    auto made = ResolveAssetPath(generated, relative, generatedWhy);
    if (made && Files::Stat(*made).kind != FileKind::Missing) return made;
    return own;
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::string& why) {
    return Files::Read(file, kMaxDataFileBytes, why);
}

} // namespace engine
