// The user's cache: files the game makes while it runs and can always make again (navigation meshes baked as a
// scene loads). Never the asset folder, which may be the source tree or a read-only install.
#pragma once

#include <filesystem>
#include <string_view>

namespace engine {

class UserCache {
public:
    // The cache folder: the one set here (`tarrow --cache`), else $TARROW_CACHE, else $XDG_CACHE_HOME/tarrow
    // (when that is absolute), else ~/.cache/tarrow. Empty when none of these can be had: nothing is kept.
    static void SetFolder(std::filesystem::path folder);
    static std::filesystem::path Folder();

    // Where the cache keeps the `kind` of file made from the asset `assetPath` of `assetFolder`:
    // <cache>/<kind>/<folder's name>-<hash of its full path>/<assetPath>, so that no two assets, and no two asset
    // folders, share a file. Empty when there is no cache folder. The folders on the way may not exist yet.
    static std::filesystem::path FileFor(std::string_view kind, const std::filesystem::path& assetFolder,
                                         const std::filesystem::path& assetPath);
};

}  // namespace engine
