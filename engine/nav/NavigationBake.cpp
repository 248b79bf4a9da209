// The world's navigation mesh: baked from the static colliders, re-baked in parts, saved, and loaded from the
// scene's saved file or the user's cache.
#include "engine/nav/internal/NavigationWorldImpl.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

using namespace nav;

namespace {

// Brings a mesh into the world from a bake or from a file, and keeps it in two forms: the baked
// tiles, which are what gets saved and re-baked, and the live Detour mesh made from copies of
// them. A full bake and a load both end in Install, which builds the live mesh and then tries to
// place the agents that were waiting for one. Re-baking an area instead swaps single tiles in the
// live mesh, so it needs one to be installed already. Both raise meshVersion, by which
// destinations snapped on the earlier mesh are recognised.
constexpr int kQueryNodes = 4096;

// The smallest power of two not below v: 5 gives 8, 8 gives 8, and 0 gives 1. Meant for v up to
// 2^31, the largest power that fits.
unsigned NextPowerOfTwo(unsigned v) {
    unsigned p = 1;
    while (p < v) p <<= 1;
    return p;
}

}  // namespace

// Builds the mesh in a local that frees itself on an early return, and hands it to m_Impl only
// once its tiles are in, so a mesh with some tiles missing is not put to use.
void NavigationWorld::Install(nav::BakedNavMesh baked) {
    Clear();
    if (baked.tiles.empty()) {
        // The empty result is kept so that it can still be saved, with its fingerprint, and its
        // tile count logged.
        m_Impl->baked = std::move(baked);
        return;
    }
    std::unique_ptr<dtNavMesh, MeshFree> mesh(dtAllocNavMesh());
    dtNavMeshParams params{};
    std::memcpy(params.orig, baked.origin, sizeof params.orig);
    params.tileWidth = params.tileHeight = baked.tileWidth;
    const unsigned tiles = NextPowerOfTwo(static_cast<unsigned>(std::max(1, baked.tilesX * baked.tilesY)));
    unsigned tileBits = 0;
    while ((1u << tileBits) < tiles) ++tileBits;
    params.maxTiles = static_cast<int>(tiles);
    // Tile and polygon numbers share one reference with a salt, for which Detour's 32-bit
    // references need ten bits, leaving 22. A grid of 10 by 7 tiles is rounded up to 128, which
    // takes 7 bits, so 15 remain and a tile may hold 32768 polygons. A single tile would leave 22,
    // cut to 16.
    params.maxPolys = 1 << std::min(22u - std::min(tileBits, 14u), 16u);
    if (dtStatusFailed(mesh->init(&params))) {
        Log::Error("The navigation mesh ({} tiles) could not be set up", baked.tiles.size());
        return;
    }
    for (const nav::BakedTile& tile : baked.tiles) {
        // Detour gets a copy of its own, because DT_TILE_FREE_DATA makes the mesh the owner and it
        // writes its links into that memory. The baked bytes stay as they were for saving.
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.data.size()), DT_ALLOC_PERM));
        std::memcpy(data, tile.data.data(), tile.data.size());
        if (dtStatusFailed(mesh->addTile(data, static_cast<int>(tile.data.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
            // A failed addTile has not taken the memory over, so it is freed here; the tiles added
            // earlier go with the mesh.
            dtFree(data);
            Log::Error("Tile ({}, {}) of the navigation mesh is unusable; the mesh is left out", tile.x, tile.y);
            return;
        }
    }
    m_Impl->query.reset(dtAllocNavMeshQuery());
    // The query keeps a plain pointer to the mesh. Moving the unique_ptr below does not move the
    // mesh itself, so the pointer stays good.
    m_Impl->query->init(mesh.get(), kQueryNodes);
    m_Impl->mesh = std::move(mesh);
    ++m_Impl->meshVersion;
    m_Impl->baked = std::move(baked);
    // The list is taken out first because agents that still find no mesh near them are pushed back
    // onto it while the loop runs.
    std::vector<NavMeshAgent*> waiting = std::move(m_Impl->waiting);
    m_Impl->waiting.clear();
    for (NavMeshAgent* agent : waiting)
        if (!m_Impl->Place(*agent, agent->transform().position(), true)) m_Impl->waiting.push_back(agent);
}

bool NavigationWorld::Bake(const NavMeshBuildSettings& settings) {
    nav::BakedNavMesh baked = nav::Bake(nav::CollectGeometry(World::Current()), settings);
    const bool any = !baked.tiles.empty();
    if (!any) Log::Warning("Navigation bake: no static collider has walkable ground; there is no navigation mesh");
    Install(std::move(baked));
    // False also when there were tiles but Install could not use them.
    return any && hasNavMesh();
}

// Replaces just the tiles that Rebake names for the area and returns how many. The agents keep
// their slots in the crowd; only the mesh beneath them changes.
int NavigationWorld::RebakeArea(const Bounds& area) {
    if (!m_Impl->mesh) return 0;
    const nav::BakeGeometry geometry = nav::CollectGeometry(World::Current(), m_Impl->sceneHandle);
    const auto rebaked = nav::Rebake(m_Impl->baked, geometry, area.min(), area.max());
    // Destinations still queued hold polygon references of the old tiles; the new number makes
    // HandOver snap them again.
    ++m_Impl->meshVersion;
    dtNavMesh& mesh = *m_Impl->mesh;
    for (auto [x, y] : rebaked) {
        // The old tile has to go first, as Detour refuses a tile where one already is. A place
        // with no new tile in baked stays a hole, as where the ground is no longer walkable.
        if (dtTileRef ref = mesh.getTileRefAt(x, y, 0)) mesh.removeTile(ref, nullptr, nullptr);
        for (const nav::BakedTile& tile : m_Impl->baked.tiles) {
            if (tile.x != x || tile.y != y) continue;
            auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.data.size()), DT_ALLOC_PERM));
            std::memcpy(data, tile.data.data(), tile.data.size());
            if (dtStatusFailed(mesh.addTile(data, static_cast<int>(tile.data.size()), DT_TILE_FREE_DATA, 0, nullptr)))
                dtFree(data);
        }
    }
    return static_cast<int>(rebaked.size());
}

bool NavigationWorld::Save(const std::filesystem::path& file) const {
    std::string why;
    if (nav::WriteNavMeshFile(file, m_Impl->baked, why)) return true;
    Log::Error("The navigation mesh was not saved: {}; the previous file, if any, is unchanged", why);
    return false;
}

// Reads and checks the whole file but installs nothing, so it can be asked without touching a
// world's mesh.
bool NavigationWorld::IsUpToDate(const std::filesystem::path& file, uint64_t fingerprint, std::string& why) {
    nav::BakedNavMesh saved;
    switch (nav::ReadNavMeshFile(file, saved, why)) {
    case nav::ReadResult::Missing: why = "it has not been baked"; return false;
    case nav::ReadResult::Corrupt: why = "it is corrupt: " + why; return false;
    case nav::ReadResult::Read: break;
    }
    if (saved.fingerprint != fingerprint) {
        why = "it is stale: the scene's static colliders or bake settings changed since it was baked";
        return false;
    }
    return true;
}

// With one path for both roles the file is tried once, and a new bake is written back to it.
NavigationWorld::MeshSource NavigationWorld::LoadOrBake(const std::filesystem::path& file,
                                                        const NavMeshBuildSettings& settings, int sceneHandle) {
    return LoadOrBake(NavMeshFiles{file, file}, settings, sceneHandle);
}

// Tries the saved file, then the cache, then bakes. The geometry is gathered even when a file will
// do, since only its fingerprint can tell whether that file is current.
NavigationWorld::MeshSource NavigationWorld::LoadOrBake(const NavMeshFiles& files,
                                                        const NavMeshBuildSettings& settings, int sceneHandle) {
    const nav::BakeGeometry geometry = nav::CollectGeometry(World::Current(), sceneHandle);
    const uint64_t fingerprint = nav::Fingerprint(geometry, settings);
    enum class Found { Current, Missing, Stale, Corrupt };
    // Installs the mesh of `file` when it is current; otherwise says why not in `why`.
    auto load = [&](const std::filesystem::path& file, std::string& why) {
        nav::BakedNavMesh saved;
        if (file.empty()) return Found::Missing;
        switch (nav::ReadNavMeshFile(file, saved, why)) {
        case nav::ReadResult::Missing: return Found::Missing;
        case nav::ReadResult::Corrupt: why = "is corrupt (" + why + ")"; return Found::Corrupt;
        case nav::ReadResult::Read: break;
        }
        if (saved.fingerprint != fingerprint) {
            why = "is stale (the scene's static colliders or bake settings changed)";
            return Found::Stale;
        }
        Install(std::move(saved));
        m_Impl->sceneHandle = sceneHandle;
        // A scene without geometry rightly has no mesh, so a matching file counts as current there
        // too; otherwise baking again would follow at each load.
        if (hasNavMesh() || geometry.empty()) return Found::Current;
        why = "does not load";
        return Found::Corrupt;
    };

    std::string savedWhy;
    const Found saved = load(files.saved, savedWhy);
    if (saved == Found::Current) return MeshSource::Loaded;
    const bool ownCache = !files.cache.empty() && files.cache != files.saved;
    std::string cacheWhy;
    const Found cached = ownCache ? load(files.cache, cacheWhy) : Found::Missing;
    if (cached == Found::Current) {
        if (saved != Found::Missing)
            Log::Warning("The navigation mesh {} {}; using the one baked when the scene last loaded, {}",
                         files.saved.string(), savedWhy, files.cache.string());
        else
            Log::Info("Loaded the navigation mesh baked when the scene last loaded, {}", files.cache.string());
        return MeshSource::Loaded;
    }
    if (saved != Found::Missing)
        Log::Warning("The navigation mesh {} {}; baking it again", files.saved.string(), savedWhy);
    // A cache goes stale whenever the scene is edited: only a damaged one is worth a warning.
    if (cached == Found::Corrupt)
        Log::Warning("The cached navigation mesh {} {}; baking it again", files.cache.string(), cacheWhy);
    else if (cached == Found::Stale)
        Log::Info("The cached navigation mesh {} {}; baking it again", files.cache.string(), cacheWhy);

    Install(nav::Bake(geometry, settings));
    m_Impl->sceneHandle = sceneHandle;
    // A game installed read-only, or without a cache, still runs: it bakes at each load.
    std::string whyNot;
    if (files.cache.empty()) {
        whyNot = "there is no cache folder: give --cache, or set $TARROW_CACHE or $HOME";
    } else {
        std::error_code ec;
        // When the folder is not made here, ec keeps its initial value of no error and the write
        // goes ahead.
        if (ownCache) std::filesystem::create_directories(files.cache.parent_path(), ec);
        if (ec)
            whyNot = "cannot make the folder " + files.cache.parent_path().string() + ": " + ec.message();
        else if (!nav::WriteNavMeshFile(files.cache, m_Impl->baked, whyNot) && whyNot.empty())
            whyNot = "cannot write " + files.cache.string();
    }
    // Named by where it is kept.
    Log::Info("Baked the navigation mesh{}: {} tiles in {:.3f} s", whyNot.empty() ? " " + files.cache.string() : "",
              m_Impl->baked.tiles.size(), m_Impl->baked.bakeSeconds);
    if (!whyNot.empty())
        Log::Warning("The navigation mesh was baked but not saved ({}); the scene bakes it again when it next loads",
                     whyNot);
    // Failing to save does not change the result: what counts is whether there is a mesh to walk
    // on.
    return hasNavMesh() ? MeshSource::Baked : MeshSource::Failed;
}

}  // namespace engine
