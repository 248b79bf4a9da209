/*
 * Sends each file operation to the backend whose mount root holds the path, and to the disk when
 * no root does. A static call on Files normalises its path, picks a backend under a shared lock,
 * then runs the operation with the lock released, so slow disk work doesn't hold up a mount. The
 * mount table and the internal storage folder are shared state behind one lock. Failures come back
 * as an empty result or false, with the reason in `why`.
 */
#include "engine/files/Files.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <shared_mutex>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Whole multiples of 1048576 print as MiB, the rest exactly: 2097152 gives "2 MiB", 1572864 gives
// "1572864 bytes".
std::string MiB(std::size_t bytes) {
    if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

class DiskFiles final : public FileBackend {
public:
    std::string Name() const override { return "disk"; }

    FileInfo Stat(const fs::path& path) override {
        std::error_code ec;
        // Follows links, so a link to a regular file counts as Regular and a dangling one as
        // Missing.
        const fs::file_status status = fs::status(path, ec);
        FileInfo info;
        if (ec || !fs::exists(status)) return info;
        if (fs::is_regular_file(status)) {
            info.kind = FileKind::Regular;
            info.size = fs::file_size(path, ec);
            // On failure file_size returns the largest value of its type, which must not pass for
            // a size.
            if (ec) info.size = 0;
        } else {
            info.kind = fs::is_directory(status) ? FileKind::Folder : FileKind::Other;
        }
        return info;
    }

    std::optional<std::string> Read(const fs::path& path, std::size_t maxBytes, std::string& why) override {
        // Refused from its stat before it is opened: a pipe or a device would make the read wait or never end.
        const FileInfo info = Stat(path);
        if (info.kind != FileKind::Regular) {
            why = info.kind == FileKind::Missing ? "missing file" : "not a regular file";
            return std::nullopt;
        }
        if (info.size > maxBytes) {
            why = "file larger than " + MiB(maxBytes);
            return std::nullopt;
        }
        std::ifstream in(path, std::ios::binary);
        std::string bytes(static_cast<std::size_t>(info.size), '\0');
        // Exactly the size from Stat is asked for, so a file that has shrunk since then fails
        // here. An empty file reads as an empty string, not as a failure.
        if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
            why = "cannot read the file";
            return std::nullopt;
        }
        return bytes;
    }

    bool Write(const fs::path& path, std::string_view bytes, std::string& why) override {
        std::error_code ec;
        fs::path temporary = path;
        // The temporary sits in the target's own folder, which keeps the rename within one file
        // system.
        temporary += ".writing";
        {
            // The inner block closes the stream before the rename, since Windows won't rename a
            // file that is open. The flush brings out write errors while the old file is still
            // untouched.
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
                why = "cannot write " + temporary.string();
                out.close();
                fs::remove(temporary, ec);
                return false;
            }
        }
        fs::rename(temporary, path, ec);
        if (ec) {
            // The message is built before the removal, which reuses `ec`.
            why = "cannot replace " + path.string() + ": " + ec.message();
            fs::remove(temporary, ec);
            return false;
        }
        return true;
    }

    bool MakeFolders(const fs::path& folder, std::string& why) override {
        std::error_code ec;
        fs::create_directories(folder, ec);
        // Judged by `ec`, not by the returned bool, which is also false when the folder already
        // exists.
        if (ec) why = "cannot make the folder " + folder.string() + ": " + ec.message();
        return !ec;
    }

    fs::path Canonical(const fs::path& path) override {
        std::error_code ec;
        fs::path canonical = fs::weakly_canonical(path, ec);
        return ec ? path.lexically_normal() : canonical;
    }

    std::optional<std::vector<std::string>> List(const fs::path& folder, std::string& why) override {
        std::error_code ec;
        std::vector<std::string> found;
        // Links to folders are not followed. An error part way ends the loop, and the names found
        // so far are dropped rather than returned as a full list.
        for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file(ec)) found.push_back(fs::relative(it->path(), folder).generic_string());
        if (ec) {
            why = "cannot list " + folder.string() + ": " + ec.message();
            return std::nullopt;
        }
        return found;
    }
};

// `lock` guards `byRoot`, whose keys are normalised roots, and `internalStorage`. `disk` is never
// reassigned after construction.
struct Mounts {
    std::shared_mutex lock;
    std::map<fs::path, std::shared_ptr<FileBackend>> byRoot;
    std::shared_ptr<FileBackend> disk = std::make_shared<DiskFiles>();
    fs::path internalStorage;
};

Mounts& TheMounts() {
    // Built on first use, so a mount made during static initialisation finds it ready.
    static Mounts mounts;
    return mounts;
}

// Whether `path` lies in `root`, compared part by part ("/assets-other" is not in "/assets").
bool Inside(const fs::path& path, const fs::path& root) {
    auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    // Either every part of the root matched, or only the empty last part that a trailing slash
    // leaves: "/assets/" still holds "/assets/a.json".
    return rootEnd == root.end() || (std::next(rootEnd) == root.end() && rootEnd->empty());
}

}  // namespace

// These base versions make a backend that overrides only Name, Stat and Read a read-only one.
bool FileBackend::Write(const fs::path& path, std::string_view, std::string& why) {
    why = "cannot write " + path.string() + ": the " + Name() + " files are read-only";
    return false;
}

bool FileBackend::MakeFolders(const fs::path& folder, std::string& why) {
    why = "cannot make the folder " + folder.string() + ": the " + Name() + " files are read-only";
    return false;
}

fs::path FileBackend::Canonical(const fs::path& path) { return path.lexically_normal(); }

std::optional<std::vector<std::string>> FileBackend::List(const fs::path& folder, std::string& why) {
    why = "the " + Name() + " files of " + folder.string() + " cannot be listed";
    return std::nullopt;
}

std::shared_ptr<FileBackend> MakeDiskFiles() { return std::make_shared<DiskFiles>(); }

void Files::Mount(const fs::path& root, std::shared_ptr<FileBackend> backend) {
    Mounts& mounts = TheMounts();
    std::unique_lock guard(mounts.lock);
    // Normalising keeps a trailing slash, so "/assets" and "/assets/" are separate keys: take a
    // mount away with the spelling that made it.
    const fs::path normal = root.lexically_normal();
    if (backend) mounts.byRoot[normal] = std::move(backend);
    else mounts.byRoot.erase(normal);
}

// The returned pointer shares ownership, so a backend stays alive for its caller even if it is
// unmounted meanwhile. Matching is by text alone: a relative path never lies in an absolute root.
std::shared_ptr<FileBackend> Files::BackendOf(const fs::path& path) {
    Mounts& mounts = TheMounts();
    std::shared_lock guard(mounts.lock);
    const fs::path normal = path.lexically_normal();
    std::shared_ptr<FileBackend> chosen = mounts.disk;
    std::size_t longest = 0;
    for (const auto& [root, backend] : mounts.byRoot) {
        const std::size_t length = static_cast<std::size_t>(std::distance(root.begin(), root.end()));
        // Length counts parts: for "/assets/ui/a.png", root "/assets/ui" (3) beats "/assets" (2),
        // whatever order the map gives them in.
        if (length > longest && Inside(normal, root)) {
            chosen = backend;
            longest = length;
        }
    }
    return chosen;
}

FileInfo Files::Stat(const fs::path& path) { return BackendOf(path)->Stat(path.lexically_normal()); }

std::optional<std::string> Files::Read(const fs::path& path, std::size_t maxBytes, std::string& why) {
    return BackendOf(path)->Read(path.lexically_normal(), maxBytes, why);
}

bool Files::Write(const fs::path& path, std::string_view bytes, std::string& why) {
    return BackendOf(path)->Write(path.lexically_normal(), bytes, why);
}

bool Files::MakeFolders(const fs::path& folder, std::string& why) {
    return BackendOf(folder)->MakeFolders(folder.lexically_normal(), why);
}

// Unlike its neighbours, passes the path on as it stands: dropping ".." by text first would give a
// different place when the part before it is a link.
fs::path Files::Canonical(const fs::path& path) { return BackendOf(path)->Canonical(path); }

std::optional<std::vector<std::string>> Files::List(const fs::path& folder, std::string& why) {
    return BackendOf(folder)->List(folder.lexically_normal(), why);
}

void Files::SetInternalStorage(fs::path folder) {
    Mounts& mounts = TheMounts();
    std::unique_lock guard(mounts.lock);
    mounts.internalStorage = std::move(folder);
}

fs::path Files::InternalStorage() {
    Mounts& mounts = TheMounts();
    std::shared_lock guard(mounts.lock);
    // Returned by value, so the copy is made while the lock is held.
    return mounts.internalStorage;
}

}  // namespace engine
