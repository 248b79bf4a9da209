// The user's cache folder, and the place in it of what is made from an asset.
#include "engine/data/UserCache.h"
#include "engine/files/Files.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fmt/core.h>

namespace engine {
namespace {

std::filesystem::path& FolderSetting() {
    static std::filesystem::path folder;
    return folder;
}

std::filesystem::path FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path{};
}

// Stable from run to run and build to build (std::hash need not be).
std::string HashText(const std::string& text) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return fmt::format("{:016x}", hash);
}

}  // namespace

void UserCache::SetFolder(std::filesystem::path folder) { FolderSetting() = std::move(folder); }

std::filesystem::path UserCache::Folder() {
    if (!FolderSetting().empty()) return FolderSetting();
    if (auto chosen = FromEnvironment("TARROW_CACHE"); !chosen.empty()) return chosen;
    // On Android: the app's internal storage.
    if (auto internal = Files::InternalStorage(); !internal.empty()) return internal / "cache";
    // XDG says a relative XDG_CACHE_HOME is invalid and must be ignored.
    if (auto cacheHome = FromEnvironment("XDG_CACHE_HOME"); !cacheHome.empty() && cacheHome.is_absolute())
        return cacheHome / "tarrow";
    if (auto home = FromEnvironment("HOME"); !home.empty()) return home / ".cache" / "tarrow";
    return {};
}

std::filesystem::path UserCache::FileFor(std::string_view kind, const std::filesystem::path& assetFolder,
                                         const std::filesystem::path& assetPath) {
    const std::filesystem::path cache = Folder();
    if (cache.empty()) return {};
    // The same folder however it was named (relative, with "..", through a link).
    std::error_code ec;
    std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(assetFolder, ec), ec);
    if (ec || full.empty()) full = assetFolder.lexically_normal();
    if (full.filename().empty()) full = full.parent_path();  // "assets/" is "assets"
    std::string folderName = full.filename().string();
    if (folderName.empty()) folderName = "assets";
    const std::filesystem::path folderKey = folderName + "-" + HashText(full.generic_string());
    // An asset outside the folder (absolute, or up out of it) keeps its name, made unique by its path's hash.
    std::filesystem::path inside = assetPath.lexically_normal();
    const bool outside = inside.empty() || inside.is_absolute() || *inside.begin() == "..";
    if (outside) inside = HashText(assetPath.generic_string()) + "-" + assetPath.filename().string();
    return cache / std::string(kind) / folderKey / inside;
}

}  // namespace engine
