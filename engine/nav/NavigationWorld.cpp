// The world's navigation mesh and its crowd: Detour's mesh, queries and crowd behind NavigationWorld.
#include "engine/nav/NavigationWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavBake.h"
#include "engine/nav/NavMeshAgent.h"

namespace engine {
namespace {

// Holds one Detour mesh with the query and the crowd built on it, and moves the agents registered
// here. A mesh comes in through Install, from a file or a fresh bake; it clears the old one first
// and then places the agents that were waiting. A destination goes from RequestPath into a queue,
// from there to the crowd in FixedStep, and the crowd's positions and headings are then copied
// back to the objects. Destinations remember which mesh they were snapped on, as a polygon
// reference means nothing on another. The one-off queries use the mesh directly and leave the
// crowd alone.
struct MeshFree {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

// These size the query's pool of search nodes and the buffers for a path's polygons and corners. A
// longer path is cut off: when 1024 polygons do not reach the target, the last one is not the
// target's, and CalculatePath reports the path as partial.
constexpr int kQueryNodes = 4096;
constexpr int kMostPathPolygons = 1024;
constexpr int kMostCorners = 256;
constexpr int kFirstCrowdCapacity = 64;
constexpr float kArrivalTolerance = 0.05f;  // an agent this close to its path's end has arrived
constexpr float kHeldSpeed = 0.05f;         // of its speed: an agent this slow within its radius of the end has too
// Agents and destinations are snapped to the mesh from this far.
constexpr float kSnapAcross = 2.0f, kSnapUpDown = 4.0f;
// Places in the crowd's table of avoidance settings. The near one keeps Detour's defaults;
// MakeCrowd fills in the coarse one.
constexpr int kNearAvoidance = 0, kCoarseAvoidance = 1;


Vector3 FromDetour(const float* v) { return {v[0], v[1], v[2]}; }
void ToDetour(Vector3 v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// The smallest power of two not below `v`: 0 and 1 give 1, 12 gives 16, and 16 stays 16. `v` may
// be at most 2^31, the largest power that fits.
unsigned NextPowerOfTwo(unsigned v) {
    unsigned p = 1;
    while (p < v) p <<= 1;
    return p;
}

}  // namespace

struct NavigationWorld::Impl {
    // Kept after Detour's mesh is made from it: Save writes it, and RebakeArea replaces tiles in
    // it.
    nav::BakedNavMesh baked;
    // The query and the crowd point into the mesh. Members are destroyed in reverse order, so
    // declaring the mesh first makes it go last; Clear releases them in the same order.
    std::unique_ptr<dtNavMesh, MeshFree> mesh;
    std::unique_ptr<dtNavMeshQuery, MeshFree> query;
    std::unique_ptr<dtCrowd, MeshFree> crowd;
    int capacity = 0;
    // The largest agent radius the crowd was made for. A wider agent needs a new crowd.
    float crowdRadius = 0;
    // Serves the queries made here. The crowd searches with its own filter 0, so a rule set on
    // this one does not reach the agents' paths.
    dtQueryFilter filter;
    std::vector<NavMeshAgent*> slots;    // crowd index → agent
    std::vector<NavMeshAgent*> waiting;  // enabled but not on a mesh
    std::vector<NavMeshAgent*> requests; // destinations not yet handed to the crowd, oldest first
    std::vector<int> skipped;            // scratch of FixedStep
    Ref<Transform> focus;
    unsigned long long steps = 0;
    int sceneHandle = 0;  // whose colliders the mesh was baked from; 0: the whole world's
    unsigned meshVersion = 0;  // counts the meshes installed and re-baked: polygons of another are not ours

    // Null for an agent that has no slot, so callers test the result before they use it.
    dtCrowdAgent* Of(const NavMeshAgent& agent) const {
        return agent.m_Slot >= 0 && crowd ? crowd->getEditableAgent(agent.m_Slot) : nullptr;
    }

    // `across` and `upDown` are half sizes: 2 and 4 search a box 4 wide and 8 high. Finding
    // nothing is still a success to Detour, with a reference of 0, hence the second test.
    // `snapped` is written only on success.
    bool Snap(Vector3 point, float across, float upDown, dtPolyRef& ref, Vector3& snapped) const {
        ref = 0;
        if (!query) return false;
        float centre[3], extents[3] = {across, upDown, across}, nearest[3];
        ToDetour(point, centre);
        if (dtStatusFailed(query->findNearestPoly(centre, extents, &filter, &ref, nearest)) || !ref) return false;
        snapped = FromDetour(nearest);
        return true;
    }

    // Refreshed from the public setting by each FixedStep; an agent placed in between gets the
    // value of the last step.
    float neighbourRangeRadii = NavigationWorld::kNeighbourRangeRadii;

    dtCrowdAgentParams ParamsFor(const NavMeshAgent& agent, int tier, float scale) const {
        // Zeroed, so that the fields not set below have a known value when FixedStep compares
        // whole structs byte by byte.
        dtCrowdAgentParams p{};
        p.radius = agent.radius;
        p.height = agent.height;
        // A far agent moved every `scale` steps covers `scale` steps' distance and speed change in one.
        p.maxAcceleration = agent.acceleration * scale * scale;
        // At a scale of 4, a speed of 3.5 becomes 14 and an acceleration of 8 becomes 128. One
        // step of 0.02 s then covers 0.28, as much as four steps of 0.07. A stopped agent gets a
        // top speed of 0, so it brakes at its usual rate and keeps its path.
        p.maxSpeed = agent.isStopped ? 0.0f : agent.speed * scale;
        p.collisionQueryRange = agent.radius * neighbourRangeRadii;
        p.pathOptimizationRange = agent.radius * 30.0f;
        p.separationWeight = 2.0f;
        p.queryFilterType = 0;
        // Each tier does less than the one before. The middle one no longer re-optimises the
        // polygons of its path and samples avoidance coarsely; the far one also gives up
        // anticipating turns and avoiding others, and is kept apart by separation alone.
        switch (tier) {
        case 0:
            p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                            DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
            p.obstacleAvoidanceType = kNearAvoidance;
            break;
        case 1:
            p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                            DT_CROWD_OPTIMIZE_VIS;
            p.obstacleAvoidanceType = kCoarseAvoidance;
            break;
        default:
            p.updateFlags = DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS;
            p.obstacleAvoidanceType = kCoarseAvoidance;
            break;
        }
        return p;
    }

    // Distance along the corners the crowd steers by, when they reach the path's end; -1 when they do not.
    static float VisibleDistanceToEnd(const dtCrowdAgent& ag) {
        // Detour drops the corners an agent already stands on, so having none left counts as being
        // at the end.
        if (ag.ncorners == 0) return 0.0f;
        // The crowd keeps only the next few corners, so on a long path the last of them is a turn
        // and not the end. For an agent at the origin with corners at (3, 0, 0) and (3, 0, 4), the
        // end being the second, the result is 3 + 4 = 7.
        if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return -1.0f;
        float distance = dtVdist(ag.npos, ag.cornerVerts);
        for (int i = 1; i < ag.ncorners; ++i) distance += dtVdist(ag.cornerVerts + (i - 1) * 3, ag.cornerVerts + i * 3);
        return distance;
    }

    // A Detour crowd has a fixed capacity and largest radius, so growing either means building
    // another and putting everybody back. Slot numbers can change and speeds start again from
    // zero. Needs a mesh.
    void MakeCrowd(int capacity_, float radius) {
        // Agents keep their place and their destination through a new crowd.
        std::vector<NavMeshAgent*> agents;
        std::vector<Vector3> positions;
        for (NavMeshAgent* agent : slots)
            if (agent) {
                agents.push_back(agent);
                // Read now, as the old crowd is destroyed a few lines down.
                const dtCrowdAgent* ag = crowd->getAgent(agent->m_Slot);
                positions.push_back(FromDetour(ag->npos));
                agent->m_Slot = -1;
            }
        // As long as the crowd's capacity, so that an index the crowd hands out is valid here as
        // well.
        slots.assign(static_cast<size_t>(capacity_), nullptr);
        crowd.reset(dtAllocCrowd());
        capacity = capacity_;
        crowdRadius = radius;
        crowd->init(capacity, crowdRadius, mesh.get());
        // Starts from the near settings and lowers the sampling, so that fewer velocities are
        // tried for each agent.
        dtObstacleAvoidanceParams coarse = *crowd->getObstacleAvoidanceParams(kNearAvoidance);
        coarse.velBias = 0.5f;
        coarse.adaptiveDivs = 5;
        coarse.adaptiveRings = 2;
        coarse.adaptiveDepth = 1;
        crowd->setObstacleAvoidanceParams(kCoarseAvoidance, &coarse);
        // The new crowd knows no paths; Place queues the destination again for each agent still on
        // its way.
        for (size_t i = 0; i < agents.size(); ++i) Place(*agents[i], positions[i], false);
    }

    // Puts an agent in the crowd at the mesh point nearest `position`. False when the mesh is not near.
    bool Place(NavMeshAgent& agent, Vector3 position, bool warnIfOff) {
        dtPolyRef ref = 0;
        Vector3 snapped;
        // Big agents look further than the usual reach: one of radius 1 and height 3 searches 4
        // across instead of 2, and 6 up and down instead of 4.
        if (!Snap(position, std::max(kSnapAcross, agent.radius * 4), std::max(kSnapUpDown, agent.height * 2), ref,
                  snapped)) {
            if (warnIfOff)
                Log::Warning("NavMeshAgent on \"{}\": not close enough to the navigation mesh to be placed; it waits "
                             "until a mesh reaches it",
                             agent.gameObject().name);
            return false;
        }
        // Done before this agent has a slot, so it is not among those MakeCrowd puts back. The
        // first crowd gets 64 places.
        if (!crowd || agent.radius > crowdRadius)
            MakeCrowd(std::max(capacity, kFirstCrowdCapacity), std::max(agent.radius, 0.5f));
        float at[3];
        ToDetour(snapped, at);
        dtCrowdAgentParams params = ParamsFor(agent, 0, 1.0f);
        int slot = crowd->addAgent(at, &params);
        // A negative slot means the crowd is full, so its capacity is doubled, from 64 to 128 for
        // instance, and the agent is added once more. The snapped point still holds, because the
        // mesh is the same.
        if (slot < 0) {
            MakeCrowd(capacity * 2, crowdRadius);
            slot = crowd->addAgent(at, &params);
        }
        if (slot < 0) return false;
        agent.m_Slot = slot;
        // Lets the error be logged again should the agent lose the mesh later.
        agent.m_ToldOffMesh = false;
        slots[static_cast<size_t>(slot)] = &agent;
        if (agent.updatePosition) agent.transform().SetPosition(snapped);
        agent.m_StepScale = 1.0f;
        // A destination set earlier survives a new crowd or a new mesh. HandOver snaps it again if
        // the mesh has changed.
        if (agent.m_WantsPath && !agent.m_Arrived) Queue(agent);
        return true;
    }

    // Gives up the slot but keeps the destination and any queued request; a caller that forgets
    // the agent altogether must call Unqueue too.
    void Unplace(NavMeshAgent& agent) {
        if (agent.m_Slot < 0) return;
        crowd->removeAgent(agent.m_Slot);
        slots[static_cast<size_t>(agent.m_Slot)] = nullptr;
        agent.m_Slot = -1;
    }

    // The flag keeps an agent in the list at most once. One that changes its destination while
    // waiting keeps its place in line, since HandOver reads the target as it is then.
    void Queue(NavMeshAgent& agent) {
        if (agent.m_RequestQueued) return;
        agent.m_RequestQueued = true;
        requests.push_back(&agent);
    }
    // The flag spares a search for agents that are not in the list. The others keep their order.
    void Unqueue(NavMeshAgent& agent) {
        if (!agent.m_RequestQueued) return;
        agent.m_RequestQueued = false;
        requests.erase(std::remove(requests.begin(), requests.end(), &agent), requests.end());
    }

    // Clears only the flag: FixedStep, going through the list, drops the entry itself.
    void HandOver(NavMeshAgent& agent) {
        agent.m_RequestQueued = false;
        if (agent.m_Slot < 0) return;
        // A destination snapped on a mesh since replaced (loaded, baked or re-baked in part) is snapped again.
        if (agent.m_TargetMesh != meshVersion) {
            dtPolyRef ref = 0;
            if (!Snap(agent.m_Destination, std::max(kSnapAcross, agent.radius * 4),
                      std::max(kSnapUpDown, agent.height * 2), ref, agent.m_Target)) {
                // This mesh has nothing near the destination, so the agent gives it up instead of
                // heading for a polygon of the old mesh.
                agent.m_WantsPath = agent.m_PathKnown = false;
                crowd->resetMoveTarget(agent.m_Slot);
                return;
            }
            agent.m_TargetRef = ref;
            agent.m_TargetMesh = meshVersion;
        }
        float target[3];
        ToDetour(agent.m_Target, target);
        // Only starts the planning, which runs in the crowd's updates. FixedStep sees the result
        // when the target's state becomes valid.
        crowd->requestMoveTarget(agent.m_Slot, static_cast<dtPolyRef>(agent.m_TargetRef), target);
    }
};

NavigationWorld::NavigationWorld() : m_Impl(std::make_unique<Impl>()) {}

// Agents can outlive this object. With m_World null their methods fall back to answers that need
// no crowd.
NavigationWorld::~NavigationWorld() {
    for (NavMeshAgent* agent : m_Impl->slots)
        if (agent) agent->m_World = nullptr, agent->m_Slot = -1;
    for (NavMeshAgent* agent : m_Impl->waiting) agent->m_World = nullptr;
}

NavigationWorld& NavigationWorld::Current() { return World::Current().GetSubsystem<NavigationWorld>(); }

bool NavigationWorld::hasNavMesh() const { return static_cast<bool>(m_Impl->mesh); }
int NavigationWorld::tileCount() const { return static_cast<int>(m_Impl->baked.tiles.size()); }
double NavigationWorld::lastBakeSeconds() const { return m_Impl->baked.bakeSeconds; }

void NavigationWorld::SetFocus(Transform* focus) { m_Impl->focus = focus; }

// Agents in the crowd move to the waiting list with their destinations, so that the next Install
// can place them and send them on.
void NavigationWorld::Clear() {
    for (NavMeshAgent* agent : m_Impl->slots)
        if (agent) {
            agent->m_Slot = -1;
            m_Impl->waiting.push_back(agent);
        }
    m_Impl->requests.clear();
    // The flags must go with the list: Queue takes a flagged agent as already queued and would not
    // add it again.
    for (NavMeshAgent* agent : m_Impl->waiting) agent->m_RequestQueued = false;
    m_Impl->slots.clear();
    m_Impl->crowd.reset();
    m_Impl->capacity = 0;
    m_Impl->query.reset();
    m_Impl->mesh.reset();
    m_Impl->baked = {};
    m_Impl->sceneHandle = 0;
}

// The old mesh goes first, so any early return below leaves the world without one and the agents
// waiting. Clear also sets sceneHandle to 0, so a caller with a scene sets it after this call.
void NavigationWorld::Install(nav::BakedNavMesh baked) {
    Clear();
    if (baked.tiles.empty()) {
        // A bake without tiles is still kept, so that it can be saved and its time reported, while
        // hasNavMesh stays false.
        m_Impl->baked = std::move(baked);
        return;
    }
    std::unique_ptr<dtNavMesh, MeshFree> mesh(dtAllocNavMesh());
    dtNavMeshParams params{};
    std::memcpy(params.orig, baked.origin, sizeof params.orig);
    params.tileWidth = params.tileHeight = baked.tileWidth;
    // A grid of 12 by 10 has 120 places, rounded up to 128, which takes 7 bits to number.
    const unsigned tiles = NextPowerOfTwo(static_cast<unsigned>(std::max(1, baked.tilesX * baked.tilesY)));
    unsigned tileBits = 0;
    while ((1u << tileBits) < tiles) ++tileBits;
    params.maxTiles = static_cast<int>(tiles);
    // Tile and polygon numbers share 22 bits, so more tiles leave fewer polygons for each: 7 tile
    // bits leave 15, or 32,768 polygons. The inner limit leaves at least 8 bits for polygons, and
    // the outer one allows at most 16.
    params.maxPolys = 1 << std::min(22u - std::min(tileBits, 14u), 16u);
    if (dtStatusFailed(mesh->init(&params))) {
        Log::Error("The navigation mesh ({} tiles) could not be set up", baked.tiles.size());
        return;
    }
    for (const nav::BakedTile& tile : baked.tiles) {
        // DT_TILE_FREE_DATA makes Detour the owner of this copy, to be released with dtFree, so it
        // must come from dtAlloc. If addTile fails, ownership has not passed and the copy is freed
        // here.
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.data.size()), DT_ALLOC_PERM));
        std::memcpy(data, tile.data.data(), tile.data.size());
        if (dtStatusFailed(mesh->addTile(data, static_cast<int>(tile.data.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            Log::Error("Tile ({}, {}) of the navigation mesh is unusable; the mesh is left out", tile.x, tile.y);
            return;
        }
    }
    m_Impl->query.reset(dtAllocNavMeshQuery());
    m_Impl->query->init(mesh.get(), kQueryNodes);
    m_Impl->mesh = std::move(mesh);
    // Raised before agents are placed, so that destinations snapped on an earlier mesh are seen as
    // out of date.
    ++m_Impl->meshVersion;
    m_Impl->baked = std::move(baked);
    // Taken out before the loop, which puts back the agents this mesh does not reach; adding to
    // the list while walking it would invalidate the iteration.
    std::vector<NavMeshAgent*> waiting = std::move(m_Impl->waiting);
    m_Impl->waiting.clear();
    for (NavMeshAgent* agent : waiting)
        if (!m_Impl->Place(*agent, agent->transform().position(), true)) m_Impl->waiting.push_back(agent);
}

// Takes the colliders of the whole world and saves nothing. Install leaves sceneHandle at 0, so a
// later RebakeArea collects from the whole world too.
bool NavigationWorld::Bake(const NavMeshBuildSettings& settings) {
    nav::BakedNavMesh baked = nav::Bake(nav::CollectGeometry(World::Current()), settings);
    const bool any = !baked.tiles.empty();
    if (!any) Log::Warning("Navigation bake: no static collider has walkable ground; there is no navigation mesh");
    Install(std::move(baked));
    return any && hasNavMesh();
}

// Returns how many tiles were baked again, which is 0 without a mesh.
int NavigationWorld::RebakeArea(const Bounds& area) {
    if (!m_Impl->mesh) return 0;
    // Limited to the scene the mesh was baked from; otherwise the new tiles could take in
    // colliders the rest of the mesh leaves out.
    const nav::BakeGeometry geometry = nav::CollectGeometry(World::Current(), m_Impl->sceneHandle);
    const auto rebaked = nav::Rebake(m_Impl->baked, geometry, area.min(), area.max());
    // Makes HandOver snap queued destinations again, as their polygons may belong to a tile that
    // is about to go.
    ++m_Impl->meshVersion;
    dtNavMesh& mesh = *m_Impl->mesh;
    for (auto [x, y] : rebaked) {
        // The old tile has to go first, because Detour refuses a tile where one already stands. If
        // the re-bake left no data for this place, the loop below adds nothing and it stays empty.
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

// Reads the whole file, checksum included. When the answer is false, `why` is a clause that can
// follow "navigation mesh: " in the scene check's warning.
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

NavigationWorld::MeshSource NavigationWorld::LoadOrBake(const std::filesystem::path& file,
                                                        const NavMeshBuildSettings& settings, int sceneHandle) {
    // With one file in both roles it is looked at once, and a fresh bake is written back to it.
    return LoadOrBake(NavMeshFiles{file, file}, settings, sceneHandle);
}

NavigationWorld::MeshSource NavigationWorld::LoadOrBake(const NavMeshFiles& files,
                                                        const NavMeshBuildSettings& settings, int sceneHandle) {
    // The colliders present at this moment decide both whether a file is current and what a new
    // bake holds, so they must all exist before this is called.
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
        // Set after Install, which resets it to 0.
        m_Impl->sceneHandle = sceneHandle;
        // A scene without geometry has a mesh without tiles, and that counts as current. With
        // geometry there, ending up without a mesh counts as corrupt, and the search goes on to
        // the next source.
        if (hasNavMesh() || geometry.empty()) return Found::Current;
        why = "does not load";
        return Found::Corrupt;
    };

    std::string savedWhy;
    const Found saved = load(files.saved, savedWhy);
    if (saved == Found::Current) return MeshSource::Loaded;
    // False when both paths are the same, so that the file is not read twice and no folder is made
    // for it.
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
    // From here on an empty `whyNot` means the mesh was written; both log messages below depend on
    // it.
    if (files.cache.empty()) {
        whyNot = "there is no cache folder: give --cache, or set $TARROW_CACHE or $HOME";
    } else {
        std::error_code ec;
        // Only a separate cache gets its folder made. Otherwise `ec` stays clear and the write is
        // simply tried.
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
    // A bake that gave no mesh returns Failed even when its empty result was saved.
    return hasNavMesh() ? MeshSource::Baked : MeshSource::Failed;
}

// ---- the crowd ----

void NavigationWorld::Add(NavMeshAgent& agent) {
    // Set even if the agent cannot be placed: it is then registered and waiting, and m_Slot tells
    // whether it is on the mesh.
    agent.m_World = this;
    if (!m_Impl->mesh || !m_Impl->Place(agent, agent.transform().position(), true)) m_Impl->waiting.push_back(&agent);
}

// The world holds plain pointers, so the agent has to leave the requests, the slots and the
// waiting list before it may go away.
void NavigationWorld::Remove(NavMeshAgent& agent) {
    m_Impl->Unqueue(agent);
    m_Impl->Unplace(agent);
    auto& waiting = m_Impl->waiting;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), &agent), waiting.end());
    agent.m_World = nullptr;
}

bool NavigationWorld::RequestPath(NavMeshAgent& agent, Vector3 target) {
    if (agent.m_Slot < 0) {
        // Once until it is placed: callers often set a destination every step.
        if (!agent.m_ToldOffMesh)
            Log::Error("SetDestination on \"{}\": the agent is not on a navigation mesh (none is near it); it moves "
                       "once one is",
                       agent.gameObject().name);
        agent.m_ToldOffMesh = true;
        return false;
    }
    // Snapped into locals first, so that a point off the mesh leaves the present destination and
    // path as they are.
    dtPolyRef ref = 0;
    Vector3 snapped;
    if (!m_Impl->Snap(target, std::max(kSnapAcross, agent.radius * 4), std::max(kSnapUpDown, agent.height * 2), ref,
                      snapped))
        return false;
    // Both points are kept: the snapped one is what the crowd heads for, the original is what gets
    // snapped again on another mesh.
    agent.m_Destination = target;
    agent.m_Target = snapped;
    agent.m_TargetRef = ref;
    agent.m_TargetMesh = m_Impl->meshVersion;
    // An agent still on its way keeps its known path, so HasPath stays true while the new one is
    // planned. After arrival or a reset it starts as unknown.
    if (!agent.m_WantsPath || agent.m_Arrived) agent.m_PathKnown = false;
    agent.m_WantsPath = true;
    agent.m_Arrived = false;
    m_Impl->Queue(agent);
    return true;
}

void NavigationWorld::ResetPath(NavMeshAgent& agent) {
    // Otherwise the next FixedStep would hand over the destination that is being dropped.
    m_Impl->Unqueue(agent);
    agent.m_WantsPath = agent.m_Arrived = agent.m_PathKnown = false;
    if (agent.m_Slot >= 0) m_Impl->crowd->resetMoveTarget(agent.m_Slot);
}

bool NavigationWorld::Warp(NavMeshAgent& agent, Vector3 position) {
    dtPolyRef ref = 0;
    Vector3 snapped;
    // Tested before anything changes, so a failed search leaves the agent where it is with its
    // path.
    if (!m_Impl->Snap(position, std::max(kSnapAcross, agent.radius * 4), std::max(kSnapUpDown, agent.height * 2), ref,
                      snapped))
        return false;
    // Comes before Unplace, since the crowd's target is reset through the slot. It also clears
    // m_WantsPath, which keeps Place from queueing the old destination.
    ResetPath(agent);
    m_Impl->Unplace(agent);
    // An agent that was waiting can be warped onto the mesh; left in this list, it would be placed
    // a second time by the next Install.
    auto& waiting = m_Impl->waiting;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), &agent), waiting.end());
    if (!m_Impl->Place(agent, snapped, false)) return false;
    if (agent.updatePosition) agent.transform().SetPosition(snapped);
    return true;
}

float NavigationWorld::RemainingDistance(const NavMeshAgent& agent) const {
    const dtCrowdAgent* ag = m_Impl->Of(agent);
    if (!agent.m_WantsPath || !ag) return 0.0f;
    if (agent.m_Arrived) return dtVdist(ag->npos, ag->corridor.getTarget());
    if (!agent.m_PathKnown) return std::numeric_limits<float>::infinity();
    float corners[kMostCorners * 3];
    unsigned char flags[kMostCorners];
    dtPolyRef refs[kMostCorners];
    int count = 0;
    // Straightens the whole corridor, since the crowd's own corners cover only the next few turns.
    // The first point is the agent's position, so the sum below starts with the stretch from
    // there.
    m_Impl->query->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(),
                                    ag->corridor.getPathCount(), corners, flags, refs, &count, kMostCorners);
    float distance = 0;
    for (int i = 1; i < count; ++i) distance += dtVdist(corners + (i - 1) * 3, corners + i * 3);
    return distance;
}

bool NavigationWorld::HasPath(const NavMeshAgent& agent) const {
    return agent.m_WantsPath && !agent.m_Arrived && agent.m_PathKnown && m_Impl->Of(agent);
}

bool NavigationWorld::PathPending(const NavMeshAgent& agent) const {
    // A request waits in two places: in the queue here until HandOver, then in the crowd until its
    // target is valid or has failed.
    if (agent.m_RequestQueued) return true;
    const dtCrowdAgent* ag = m_Impl->Of(agent);
    return ag && (ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                  ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                  ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH);
}

Vector3 NavigationWorld::Velocity(const NavMeshAgent& agent) const {
    const dtCrowdAgent* ag = m_Impl->Of(agent);
    // Undoes the scaling of ParamsFor: an agent moved every 4 steps at 14 in the crowd is reported
    // at 3.5.
    return ag ? FromDetour(ag->vel) * (1.0f / agent.m_StepScale) : Vector3{};
}

Vector3 NavigationWorld::PathEnd(const NavMeshAgent& agent) const {
    const dtCrowdAgent* ag = m_Impl->Of(agent);
    if (!ag || !agent.m_WantsPath) return agent.transform().position();
    return agent.m_PathKnown ? FromDetour(ag->corridor.getTarget()) : agent.m_Target;
}

// Runs in four passes: tiers and parameters, new destinations, the crowd's update, and the results
// copied to the objects. The order matters, as the second pass uses the tiers of the first and the
// last one leaves out the agents the first skipped.
void NavigationWorld::FixedStep(float dt) {
    Impl& impl = *m_Impl;
    if (!impl.crowd || dt <= 0) return;
    const bool tiered = static_cast<bool>(impl.focus);
    const Vector3 focus = tiered ? impl.focus->position() : Vector3{};
    const float near2 = tiers.nearDistance * tiers.nearDistance, far2 = tiers.farDistance * tiers.farDistance;
    // At least 1, as the step count is taken modulo these.
    const int middleInterval = std::max(1, tiers.middleInterval), farInterval = std::max(1, tiers.farInterval);
    impl.neighbourRangeRadii = std::max(neighbourRangeRadii, 0.5f);
    impl.skipped.clear();

    // Each agent's treatment this step, and its fields handed to the crowd.
    for (size_t i = 0; i < impl.slots.size(); ++i) {
        NavMeshAgent* agent = impl.slots[i];
        if (!agent) continue;
        dtCrowdAgent* ag = impl.crowd->getEditableAgent(static_cast<int>(i));
        int tier = 0;
        if (tiered) {
            // Measured on the ground plane, so an agent far above or below the focus can still be
            // near. Squares are compared to avoid a root.
            const float dx = ag->npos[0] - focus.x, dz = ag->npos[2] - focus.z;
            const float d2 = dx * dx + dz * dz;
            tier = d2 < near2 ? 0 : d2 < far2 ? 1 : 2;
        }
        agent->m_Tier = tier;
        float scale = 1.0f;
        const int interval = tier == 0 ? 1 : tier == 1 ? middleInterval : farInterval;
        if (interval > 1) {
            // The slot number shifts the turn, which spreads the work: with an interval of 4,
            // slots 0, 4 and 8 move when `steps` is 0, and slots 3 and 7 when it is 1.
            if ((impl.steps + i) % static_cast<unsigned>(interval) != 0) {
                // Keeps the crowd's update from moving it. An inactive slot also looks free to
                // addAgent, so no agent may be placed until the flags are set back after the
                // update.
                ag->active = false;
                impl.skipped.push_back(static_cast<int>(i));
                continue;
            }
            scale = static_cast<float>(interval);
        }
        dtCrowdAgentParams params = impl.ParamsFor(*agent, tier, scale);
        // Brake so as to come to rest at the stopping distance.
        if (agent->autoBraking && agent->stoppingDistance > 0 && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            const float toEnd = Impl::VisibleDistanceToEnd(*ag);
            // Negative while the end is not among the corners, when it is too early to brake.
            if (toEnd >= 0) {
                const float room = std::max(0.0f, toEnd - agent->stoppingDistance);
                // The speed from which the agent can just stop within `room`, the root of 2 ·
                // acceleration · room. With an acceleration of 8 and 0.25 to go that is 2; with 1
                // to go it is 4, and a speed of 3.5 remains the limit.
                params.maxSpeed = std::min(params.maxSpeed, std::sqrt(2.0f * agent->acceleration * room) * scale);
            }
        }
        agent->m_StepScale = scale;
        params.userData = agent;
        // Spares the call when nothing has changed since the agent's parameters were last handed
        // over.
        if (std::memcmp(&params, &ag->params, sizeof params) != 0)
            impl.crowd->updateAgentParameters(static_cast<int>(i), &params);
    }

    // New destinations: near agents' at once, the others' a few a step, oldest first.
    int budget = tiered ? tiers.pathRequestsPerStep : std::numeric_limits<int>::max();
    auto& requests = impl.requests;
    size_t kept = 0;
    for (size_t i = 0; i < requests.size(); ++i) {
        NavMeshAgent* agent = requests[i];
        // With a budget of 2 and a queue of far, near, far, far, the first three are handed over
        // and the last one waits: the near agent costs nothing.
        if (agent->m_Tier == 0 || budget > 0) {
            if (agent->m_Tier != 0) --budget;
            impl.HandOver(*agent);
        } else {
            // Those that wait move to the front in their old order, and the resize below cuts off
            // the rest.
            requests[kept++] = agent;
        }
    }
    requests.resize(kept);

    impl.crowd->update(dt, nullptr);
    // Set back at once, before the slots are used for anything else.
    for (int i : impl.skipped) impl.crowd->getEditableAgent(i)->active = true;

    // Objects follow their agents; agents at their path's end stop there.
    size_t skip = 0;
    for (size_t i = 0; i < impl.slots.size(); ++i) {
        NavMeshAgent* agent = impl.slots[i];
        if (!agent) continue;
        // `skipped` was filled in slot order, so one index moving along with the loop finds its
        // entries without a search.
        if (skip < impl.skipped.size() && impl.skipped[skip] == static_cast<int>(i)) {
            ++skip;
            continue;
        }
        dtCrowdAgent* ag = impl.crowd->getEditableAgent(static_cast<int>(i));
        if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            agent->m_PathKnown = true;
            const float toEnd = Impl::VisibleDistanceToEnd(*ag);
            // There, or held just short of it by the agents around (which push each other apart).
            const bool there = toEnd >= 0 && toEnd <= std::max(agent->stoppingDistance, kArrivalTolerance);
            // The crowd's velocity is scaled for far agents, so the limit is too. At a speed of
            // 3.5 and a scale of 1, slower than 0.175 counts as held.
            const bool held = toEnd >= 0 && toEnd <= agent->radius &&
                              dtVlen(ag->vel) < kHeldSpeed * agent->speed * agent->m_StepScale;
            // With a newer destination still queued, this is the end of the old path, and reaching
            // it must not count as arriving.
            if ((there || held) && !agent->m_RequestQueued) {
                agent->m_Arrived = true;
                impl.crowd->resetMoveTarget(static_cast<int>(i));
            }
        }
        // Objects that stand still are left alone, so that the physics world has nothing of theirs to move.
        Transform& transform = agent->transform();
        const Vector3 position = FromDetour(ag->npos);
        if (agent->updatePosition && !(transform.position() == position)) transform.SetPosition(position);
        if (agent->updateRotation) {
            // Height is left out so that the object turns without tilting on slopes. At 0.01 per
            // second or less the direction is too uncertain to turn toward.
            const Vector3 flat{ag->vel[0], 0, ag->vel[2]};
            if (flat.sqrMagnitude() > 1e-4f) {
                const Quaternion current = transform.rotation();
                // At 120 degrees per second and a step of 0.02 s it turns at most 2.4 degrees, or
                // 9.6 for an agent moved every 4 steps.
                const Quaternion turned = Quaternion::RotateTowards(current, Quaternion::LookRotation(flat),
                                                                    agent->angularSpeed * dt * agent->m_StepScale);
                // A quaternion and its negative are the same rotation, hence the absolute value.
                // Close to 1 means there was nothing to turn, and the transform is left alone.
                if (std::abs(Quaternion::Dot(current, turned)) < 1.0f - 1e-7f) transform.SetRotation(turned);
            }
        }
    }
    ++impl.steps;
}

// ---- queries ----

bool NavigationWorld::SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance) const {
    hit = {};
    dtPolyRef ref = 0;
    Vector3 nearest;
    // Written as a negation so that NaN is refused along with negative distances.
    if (!(maxDistance >= 0) || !m_Impl->Snap(source, maxDistance, maxDistance, ref, nearest)) return false;
    const float distance = Vector3::Distance(source, nearest);
    // Snap searches a box, whose corners lie further out than its sides: for a maxDistance of 1, a
    // point 0.9 away along both x and z is found but lies about 1.27 off.
    if (distance > maxDistance) return false;
    hit.position = nearest;
    // Straight up whatever the slope of the ground there.
    hit.normal = Vector3::up();
    hit.distance = distance;
    hit.mask = 1;
    hit.hit = true;
    return true;
}

bool NavigationWorld::CalculatePath(Vector3 source, Vector3 target, NavMeshPath& path) const {
    path.ClearCorners();
    dtPolyRef startRef = 0, endRef = 0;
    Vector3 start, end;
    // No agent is involved here, so the reach is the fixed one, whatever the size of what will
    // walk the path.
    if (!m_Impl->Snap(source, kSnapAcross, kSnapUpDown, startRef, start) ||
        !m_Impl->Snap(target, kSnapAcross, kSnapUpDown, endRef, end))
        return false;
    float s[3], e[3];
    ToDetour(start, s);
    ToDetour(end, e);
    std::vector<dtPolyRef> polys(kMostPathPolygons);
    int count = 0;
    const dtStatus status =
        m_Impl->query->findPath(startRef, endRef, s, e, &m_Impl->filter, polys.data(), &count, kMostPathPolygons);
    if (dtStatusFailed(status) || count == 0) return false;
    // When the target cannot be reached, Detour returns the way to the polygon it found nearest to
    // it, so the last polygon differs from the target's.
    const bool partial = polys[static_cast<size_t>(count - 1)] != endRef;
    if (partial) {
        float closest[3];
        // Moves the end onto that last polygon, so the corners stop where the path does and not at
        // the target.
        m_Impl->query->closestPointOnPoly(polys[static_cast<size_t>(count - 1)], e, closest, nullptr);
        dtVcopy(e, closest);
    }
    std::vector<float> corners(kMostCorners * 3);
    int cornerCount = 0;
    m_Impl->query->findStraightPath(s, e, polys.data(), count, corners.data(), nullptr, nullptr, &cornerCount,
                                    kMostCorners);
    for (int i = 0; i < cornerCount; ++i) path.corners.push_back(FromDetour(&corners[static_cast<size_t>(i) * 3]));
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

bool NavigationWorld::Raycast(Vector3 source, Vector3 target, NavMeshHit& hit) const {
    hit = {};
    dtPolyRef startRef = 0;
    Vector3 start;
    if (!m_Impl->Snap(source, kSnapAcross, kSnapUpDown, startRef, start)) {
        hit.position = source;
        hit.hit = true;
        return true;  // off the mesh: blocked where it stands
    }
    float s[3], e[3], normal[3], t = 0;
    ToDetour(start, s);
    // Unlike the start, the target is not snapped; only the direction and the length of the walk
    // come from it.
    ToDetour(target, e);
    dtPolyRef visited[kMostPathPolygons];
    int count = 0;
    m_Impl->query->raycast(startRef, s, e, &m_Impl->filter, &t, normal, visited, &count, kMostPathPolygons);
    // Detour sets `t` to a huge value when no edge was met before the target.
    if (t > 1.0f) {
        hit.position = target;
        hit.distance = Vector3::Distance(start, target);
        hit.mask = 1;
        return false;
    }
    // `t` is the fraction of the way walked: for a target 10 away and a `t` of 0.3, the hit lies 3
    // from the start.
    hit.position = start + (target - start) * t;
    hit.normal = FromDetour(normal);
    hit.distance = Vector3::Distance(start, hit.position);
    hit.mask = 1;
    hit.hit = true;
    return true;
}

}  // namespace engine
