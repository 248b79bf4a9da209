// The navigation subsystem of a World: holds the world's navigation mesh (baked, loaded or re-baked in parts),
// answers the NavMesh queries, and moves the NavMeshAgents as one crowd each physics step, after physics.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Subsystem.h"
#include "engine/math/Bounds.h"
#include "engine/nav/NavMesh.h"

namespace engine {

class NavMeshAgent;
namespace nav {
struct BakedNavMesh;
}

// How the crowd saves work on agents far from the focus (the player or the camera). Agents nearer than
// `nearDistance` are treated exactly as without a focus: full avoidance, every step, paths planned at once.
// Between near and far they avoid each other more coarsely and move every `middleInterval` steps; beyond
// `farDistance` they only keep apart and move every `farInterval` steps (each move as far as those steps
// would have taken them). Their new paths wait their turn, `pathRequestsPerStep` a step.
struct CrowdTiers {
    float nearDistance = 15.0f;
    float farDistance = 35.0f;
    int middleInterval = 2;
    int farInterval = 4;
    int pathRequestsPerStep = 40;
};

// Where a scene's navigation mesh is looked for. `saved` lies beside the scene's file ("scenes/Level.navmesh"):
// `tarrow --bake` writes it, a load only reads it. `cache` is in the user's cache: a mesh baked as the scene
// loads goes there, and is read back while it is current. Empty: not looked for, nothing kept.
struct NavMeshFiles {
    std::filesystem::path saved;
    std::filesystem::path cache;
};

class NavigationWorld : public Subsystem {
public:
    static constexpr SubsystemOrder kFrameOrder = SubsystemOrder::Navigation;
    NavigationWorld();
    ~NavigationWorld() override;

    // The navigation of the current world.
    static NavigationWorld& Current();

    // Bakes the mesh from the world's static colliders now (tiles in parallel); false when nothing is walkable.
    bool Bake(const NavMeshBuildSettings& settings = {});
    // Bakes again only the tiles that overlap `area`, from the static colliders as they are now. Agents on them
    // plan again. Returns how many tiles were baked.
    int RebakeArea(const Bounds& area);
    // Saves the mesh (atomically: a failed write leaves the old file). False, with the reason logged, otherwise.
    bool Save(const std::filesystem::path& file) const;

    enum class MeshSource { Loaded, Baked, Failed };
    // Loads the first of `files` that holds a mesh baked from these settings and the world's static colliders as
    // they are: the saved one, else the cached one; otherwise bakes, and keeps it in the cache (its folders made
    // as needed). The saved file is only read. A corrupt or stale saved file is named in a warning; a cache that
    // cannot be written is a warning too, and the baked mesh is used all the same. With a scene handle only that
    // loaded scene's colliders count (here and in later re-bakes).
    MeshSource LoadOrBake(const NavMeshFiles& files, const NavMeshBuildSettings& settings, int sceneHandle = 0);
    // The same with one file, read and (when the mesh is baked) written.
    MeshSource LoadOrBake(const std::filesystem::path& file, const NavMeshBuildSettings& settings,
                          int sceneHandle = 0);
    // Whether `file` holds a mesh baked from the world's static colliders with `settings`; `why` says what not.
    static bool IsUpToDate(const std::filesystem::path& file, uint64_t fingerprint, std::string& why);

    bool hasNavMesh() const;
    int tileCount() const;
    double lastBakeSeconds() const;
    void Clear();

    // Tiers apply while there is a focus; without one every agent gets the full treatment.
    CrowdTiers tiers;
    void SetFocus(Transform* focus);

    // How far, in radii, an agent looks for other agents and walls to keep clear of. The crowd keeps the nearest
    // six of the first 32 agents it finds in that square, not of all there: with a wider square (Detour's samples
    // use 12) a dense crowd, a horde closing on the player, keeps the wrong six and its agents pile into each other.
    static constexpr float kNeighbourRangeRadii = 3.0f;
    float neighbourRangeRadii = kNeighbourRangeRadii;

    void FixedStep(float fixedDeltaTime) override;

    // Queries (NavMesh's statics land here).
    bool SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance) const;
    bool CalculatePath(Vector3 source, Vector3 target, NavMeshPath& path) const;
    bool Raycast(Vector3 source, Vector3 target, NavMeshHit& hit) const;

    // Called by the agents.
    void Add(NavMeshAgent& agent);
    void Remove(NavMeshAgent& agent);
    bool RequestPath(NavMeshAgent& agent, Vector3 target);
    void ResetPath(NavMeshAgent& agent);
    bool Warp(NavMeshAgent& agent, Vector3 position);
    float RemainingDistance(const NavMeshAgent& agent) const;
    bool HasPath(const NavMeshAgent& agent) const;
    bool PathPending(const NavMeshAgent& agent) const;
    Vector3 Velocity(const NavMeshAgent& agent) const;
    Vector3 PathEnd(const NavMeshAgent& agent) const;

private:
    struct Impl;
    void Install(nav::BakedNavMesh mesh);
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace engine
