// One way to every file the engine reads or writes. Paths are served by the backend mounted at the folder they
// lie in: the disk by default; on Android the APK's assets through SDL's RWops, read in place without being
// extracted. Safe to use from any thread (scenes are read on workers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class FileKind { Missing, Regular, Folder, Other };

struct FileInfo {
    FileKind kind = FileKind::Missing;
    std::uint64_t size = 0;  // bytes, for a regular file
};

// A source of files. Paths it is given are whole (mount root included), already normal.
class FileBackend {
public:
    virtual ~FileBackend() = default;
    virtual std::string Name() const = 0;
    virtual FileInfo Stat(const std::filesystem::path& path) = 0;
    // The whole file, or nothing with the reason. A file larger than `maxBytes` is refused unread.
    virtual std::optional<std::string> Read(const std::filesystem::path& path, std::size_t maxBytes,
                                            std::string& why) = 0;
    // Writes the whole file beside the old one and renames it over, so that a failed write never costs the good
    // file. Its folder must exist (MakeFolders). A read-only backend refuses.
    virtual bool Write(const std::filesystem::path& path, std::string_view bytes, std::string& why);
    // Makes the folder and those above it that are missing.
    virtual bool MakeFolders(const std::filesystem::path& folder, std::string& why);
    // The path with links and "."/".." resolved as far as it exists, to tell what lies inside a folder.
    virtual std::filesystem::path Canonical(const std::filesystem::path& path);
    // Every regular file below the folder, relative to it, in no particular order; nothing when the backend
    // cannot list (an APK's assets cannot be listed through RWops).
    virtual std::optional<std::vector<std::string>> List(const std::filesystem::path& folder, std::string& why);
};

// The disk, through std::filesystem: the default for every path.
std::shared_ptr<FileBackend> MakeDiskFiles();
// Read-only files through SDL's RWops: each path under `mountRoot` is opened as `base` + the rest of it. With an
// empty base, SDL on Android reads the APK's assets; on a desktop a base folder stands in for them (tests).
std::shared_ptr<FileBackend> MakeRWopsFiles(std::filesystem::path mountRoot, std::filesystem::path base);

class Files {
public:
    // Serves every path under `root` from `backend` (the longest root that holds a path wins); a null backend
    // takes the mount away.
    static void Mount(const std::filesystem::path& root, std::shared_ptr<FileBackend> backend);
    // The backend a path is served by, and its name ("disk", "RWops").
    static std::shared_ptr<FileBackend> BackendOf(const std::filesystem::path& path);

    static FileInfo Stat(const std::filesystem::path& path);
    static bool IsRegularFile(const std::filesystem::path& path) { return Stat(path).kind == FileKind::Regular; }
    // The whole file: refused unread when larger than `maxBytes`; "missing file" or "not a regular file" when
    // there is nothing to read.
    static std::optional<std::string> Read(const std::filesystem::path& path, std::size_t maxBytes, std::string& why);
    static bool Write(const std::filesystem::path& path, std::string_view bytes, std::string& why);
    static bool MakeFolders(const std::filesystem::path& folder, std::string& why);
    static std::filesystem::path Canonical(const std::filesystem::path& path);
    static std::optional<std::vector<std::string>> List(const std::filesystem::path& folder, std::string& why);

    // Where the game keeps what it writes for the user: the preferences store and the cache go below it. On a
    // desktop each has its own place (engine/prefs, engine/data/UserCache.h); on Android both are in the app's
    // internal storage, which SDL names, set here at start.
    static void SetInternalStorage(std::filesystem::path folder);
    static std::filesystem::path InternalStorage();  // empty unless set
};

}  // namespace engine
