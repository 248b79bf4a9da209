// The navigation mesh: where agents can walk, baked from a scene's static colliders, and the queries on it
// (nearest point, paths, straight-line walks). Recast and Detour stay behind this header.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector.h"

namespace engine {

// How a navigation mesh is baked: the agent it is made for and the grid it is voxelised on. Kept per scene
// (NavMeshSurface) and saved with the baked mesh, so a change of settings makes the saved mesh stale.
struct NavMeshBuildSettings {
    static constexpr const char* kReflectedStruct = "NavMeshBuildSettings";
    float agentRadius = 0.5f;   // how far walkable ground keeps from walls
    float agentHeight = 2.0f;   // the clearance needed under ceilings
    float agentClimb = 0.4f;    // the highest step walked up
    float agentSlope = 45.0f;   // the steepest walkable slope, in degrees
    float voxelSize = 0.2f;     // the grid's cell, across; its height is half of it
    int tileSize = 128;         // cells along a tile's side: tiles bake in parallel and re-bake alone

    bool operator==(const NavMeshBuildSettings&) const = default;
};

// Where a query ended on the mesh.
struct NavMeshHit {
    Vector3 position;
    Vector3 normal;
    float distance = 0;
    int mask = 0;        // the area mask of the polygon there (all areas are walkable ground for now)
    bool hit = false;    // SamplePosition: a point was found; Raycast: the walk was blocked
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

// A path as its corners: the start, every turn, and the end (the destination, or the nearest reachable point).
class NavMeshPath {
public:
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
};

// Queries on the current world's navigation mesh. With no mesh every query fails.
class NavMesh {
public:
    static constexpr int AllAreas = -1;

    // The nearest point of the mesh within `maxDistance` of `sourcePosition`.
    static bool SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask = AllAreas);
    // A path from `sourcePosition` to `targetPosition`, both snapped to the mesh first. True when a path was
    // found, complete or partial (ending at the reachable point nearest the target).
    static bool CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int areaMask, NavMeshPath& path);
    // Walks the mesh's surface straight from source toward target: true (and `hit` at the edge) when an edge of
    // the mesh blocks the way, false when the target is reached.
    static bool Raycast(Vector3 sourcePosition, Vector3 targetPosition, NavMeshHit& hit, int areaMask = AllAreas);
};

// A scene's navigation: its bake settings. A scene with one has its mesh loaded from beside the scene's file
// ("scenes/Level.json" → "scenes/Level.navmesh", written by `tarrow --bake`) when that is up to date, else from
// the user's cache when a mesh baked at an earlier load is; otherwise it is baked and kept in the cache, never
// in the asset folder. The mesh goes with the surface.
class NavMeshSurface : public Behaviour {
public:
    NavMeshBuildSettings settings;
    // The crowd's distance tiers are measured from it (the player); none: every agent gets the full treatment.
    Ref<Transform> focus;
    void Start() override;
    void OnDestroy() override;

private:
    bool m_Installed = false;
};

}  // namespace engine
