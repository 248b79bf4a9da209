// Files read through SDL's RWops: on Android SDL_RWFromFile opens a relative path among the APK's assets
// (AAssetManager underneath), so the game reads its assets in place. RWops can neither list a folder nor tell
// one from a missing file: a path that does not open is missing.
#include <SDL.h>

#include "engine/files/Files.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class RWopsFiles final : public FileBackend {
public:
    RWopsFiles(fs::path mountRoot, fs::path base) : m_Root(mountRoot.lexically_normal()), m_Base(std::move(base)) {}

    std::string Name() const override { return "RWops"; }

    FileInfo Stat(const fs::path& path) override {
        FileInfo info;
        SDL_RWops* file = Open(path);
        if (!file) return info;
        const Sint64 size = SDL_RWsize(file);
        SDL_RWclose(file);
        info.kind = FileKind::Regular;
        info.size = size > 0 ? static_cast<std::uint64_t>(size) : 0;
        return info;
    }

    std::optional<std::string> Read(const fs::path& path, std::size_t maxBytes, std::string& why) override {
        SDL_RWops* file = Open(path);
        if (!file) {
            why = "missing file";
            return std::nullopt;
        }
        const Sint64 size = SDL_RWsize(file);
        if (size < 0) {
            why = std::string("cannot tell the file's size: ") + SDL_GetError();
            SDL_RWclose(file);
            return std::nullopt;
        }
        if (static_cast<std::uint64_t>(size) > maxBytes) {
            why = "file larger than " + (maxBytes % (1u << 20) == 0 ? std::to_string(maxBytes >> 20) + " MiB"
                                                                       : std::to_string(maxBytes) + " bytes");
            SDL_RWclose(file);
            return std::nullopt;
        }
        std::string bytes(static_cast<std::size_t>(size), '\0');
        std::size_t done = 0;
        while (done < bytes.size()) {
            const std::size_t got = SDL_RWread(file, bytes.data() + done, 1, bytes.size() - done);
            if (got == 0) break;
            done += got;
        }
        SDL_RWclose(file);
        if (done != bytes.size()) {
            why = std::string("cannot read the file: ") + SDL_GetError();
            return std::nullopt;
        }
        return bytes;
    }

private:
    // The RWops name of a path under the mount root.
    SDL_RWops* Open(const fs::path& path) const {
        const fs::path inside = path.lexically_normal().lexically_relative(m_Root);
        if (inside.empty() || *inside.begin() == "..") return nullptr;
        const fs::path name = m_Base.empty() ? inside : m_Base / inside;
        return SDL_RWFromFile(name.generic_string().c_str(), "rb");
    }

    fs::path m_Root, m_Base;
};

}  // namespace

std::shared_ptr<FileBackend> MakeRWopsFiles(fs::path mountRoot, fs::path base) {
    return std::make_shared<RWopsFiles>(std::move(mountRoot), std::move(base));
}

}  // namespace engine
