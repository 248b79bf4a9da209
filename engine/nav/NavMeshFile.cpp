// The saved navigation mesh: a header (what it was baked from and how), the Detour tiles, and a checksum of it
// all, so a truncated or damaged file reads as corrupt rather than as a mesh; and where a scene's mesh is kept.
#include <cstring>
#include <system_error>

#include <fmt/core.h>

#include "engine/data/UserCache.h"
#include "engine/files/Files.h"
#include "engine/nav/internal/NavBake.h"

namespace engine::nav {
namespace {

// Turns a baked mesh into one flat run of bytes and back, and derives the paths where those bytes
// are kept. Writing appends the fields one after another and ends with a checksum over what comes
// before it; reading proves the checksum first and then takes the fields in the same order, so the
// two functions must change together, and kVersion with them. The caller's mesh is assigned only
// after the whole file has parsed, so a failed read leaves it as it was.
constexpr char kMagic[8] = {'T', 'N', 'A', 'V', 'M', 'E', 'S', 'H'};
constexpr uint32_t kVersion = 1;
constexpr uint32_t kMostTiles = 1u << 20;
constexpr uint32_t kLargestTile = 1u << 28;
// A saved mesh larger than this is refused unread.
constexpr std::size_t kMaxNavMeshFileBytes = std::size_t{1} << 30;

// Folds each byte in by exclusive or and then multiplies, wrapping at 64 bits, so the result
// depends on the order of the bytes as well as on their values. They are taken as unsigned char
// because a signed one above 127 would be sign-extended and give another sum.
uint64_t Checksum(const std::string& bytes) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char b : bytes) hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// Copies values as they lie in memory, with no gaps between them and no change of byte order. A
// value's size is thus part of the format: Reader has to ask for the same types in the same order.
class Writer {
public:
    std::string bytes;
    template <class T>
    void Put(const T& value) {
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
};

// Walks the bytes with m_At, which never passes the end, so size minus m_At cannot wrap. A Get
// that finds too few bytes left changes neither the position nor its output. It keeps a reference,
// so the string must outlive it.
class Reader {
public:
    explicit Reader(const std::string& bytes) : m_Bytes(bytes) {}
    template <class T>
    bool Get(T& value) {
        if (m_Bytes.size() - m_At < sizeof value) return false;
        std::memcpy(&value, m_Bytes.data() + m_At, sizeof value);
        m_At += sizeof value;
        return true;
    }
    bool Get(std::vector<unsigned char>& out, size_t size) {
        if (m_Bytes.size() - m_At < size) return false;
        out.assign(m_Bytes.begin() + static_cast<long>(m_At), m_Bytes.begin() + static_cast<long>(m_At + size));
        m_At += size;
        return true;
    }
    size_t left() const { return m_Bytes.size() - m_At; }

private:
    const std::string& m_Bytes;
    size_t m_At = 0;
};

}  // namespace

std::filesystem::path NavMeshFileOf(const std::filesystem::path& sceneFile) {
    std::filesystem::path file = sceneFile;
    return file.replace_extension(".navmesh");
}

std::filesystem::path CachedNavMeshFileOf(const std::filesystem::path& assetFolder,
                                          const std::filesystem::path& scenePath) {
    std::filesystem::path file = UserCache::FileFor("navmesh", assetFolder, scenePath);
    // An empty path is passed on as it is: replace_extension would turn it into ".navmesh", which
    // a caller would take for a real file.
    return file.empty() ? file : file.replace_extension(".navmesh");
}

bool WriteNavMeshFile(const std::filesystem::path& file, const BakedNavMesh& mesh, std::string& why) {
    Writer w;
    w.bytes.append(kMagic, sizeof kMagic);
    w.Put(kVersion);
    w.Put(mesh.fingerprint);
    const NavMeshBuildSettings& s = mesh.settings;
    for (float f : {s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.voxelSize}) w.Put(f);
    w.Put(s.tileSize);
    for (float f : mesh.origin) w.Put(f);
    w.Put(mesh.tileWidth);
    w.Put(mesh.tilesX);
    w.Put(mesh.tilesY);
    w.Put(static_cast<uint32_t>(mesh.tiles.size()));
    for (const BakedTile& tile : mesh.tiles) {
        w.Put(tile.x);
        w.Put(tile.y);
        w.Put(static_cast<uint32_t>(tile.data.size()));
        w.bytes.append(reinterpret_cast<const char*>(tile.data.data()), tile.data.size());
    }
    // The sum is computed before Put appends it, so it covers everything but itself.
    w.Put(Checksum(w.bytes));

    if (!Files::Write(file, w.bytes, why)) {
        why = fmt::format("cannot save the new mesh: {}", why);
        return false;
    }
    return true;
}

ReadResult ReadNavMeshFile(const std::filesystem::path& file, BakedNavMesh& mesh, std::string& why) {
    if (Files::Stat(file).kind == FileKind::Missing) {
        why = "no such file";
        return ReadResult::Missing;
    }
    auto contents = Files::Read(file, kMaxNavMeshFileBytes, why);
    // A file that is there but cannot be read counts as Corrupt, so Missing is kept for an absent
    // one.
    if (!contents) return ReadResult::Corrupt;
    const std::string& bytes = *contents;
    auto corrupt = [&](const char* what) {
        why = what;
        return ReadResult::Corrupt;
    };
    // At least 16 bytes, 8 of mark and 8 of checksum, so the subtractions below cannot go under
    // zero.
    if (bytes.size() < sizeof kMagic + sizeof(uint64_t) || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return corrupt("not a navigation mesh file");
    uint64_t stored = 0;
    std::memcpy(&stored, bytes.data() + bytes.size() - sizeof stored, sizeof stored);
    const std::string body = bytes.substr(0, bytes.size() - sizeof stored);
    if (Checksum(body) != stored) return corrupt("damaged or cut short (its checksum does not match)");
    Reader r(body);
    char magic[sizeof kMagic];
    uint32_t version = 0, tileCount = 0;
    BakedNavMesh read;
    NavMeshBuildSettings& s = read.settings;
    bool ok = r.Get(magic) && r.Get(version);
    // Tested before the other fields are read, since their layout may differ in another version.
    if (ok && version != kVersion) return corrupt("written by another version of the baker");
    ok = ok && r.Get(read.fingerprint) && r.Get(s.agentRadius) && r.Get(s.agentHeight) && r.Get(s.agentClimb) &&
         r.Get(s.agentSlope) && r.Get(s.voxelSize) && r.Get(s.tileSize) && r.Get(read.origin) &&
         r.Get(read.tileWidth) && r.Get(read.tilesX) && r.Get(read.tilesY) && r.Get(tileCount);
    if (!ok || tileCount > kMostTiles) return corrupt("its header is cut short");
    for (uint32_t i = 0; i < tileCount; ++i) {
        BakedTile tile;
        uint32_t size = 0;
        // The size is held against its limit and then against the bytes left before tile.data is
        // filled, so a wrong size cannot cause a huge allocation.
        if (!r.Get(tile.x) || !r.Get(tile.y) || !r.Get(size) || size > kLargestTile || !r.Get(tile.data, size))
            return corrupt("a tile is cut short");
        read.tiles.push_back(std::move(tile));
    }
    if (r.left() != 0) return corrupt("it has bytes after its last tile");
    mesh = std::move(read);
    return ReadResult::Read;
}

}  // namespace engine::nav
