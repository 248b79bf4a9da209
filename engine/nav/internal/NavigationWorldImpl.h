// Private to engine/nav: Detour's mesh, query and crowd behind NavigationWorld, and what its source files
// share. Only the module's .cpp files include this.
#pragma once

#include <memory>
#include <vector>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/nav/internal/NavBake.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavigationWorld.h"

namespace engine {
namespace nav {

struct MeshFree {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

constexpr int kMostCorners = 256;
// Agents and destinations are snapped to the mesh from this far.
constexpr float kSnapAcross = 2.0f, kSnapUpDown = 4.0f;

inline Vector3 FromDetour(const float* v) { return {v[0], v[1], v[2]}; }
inline void ToDetour(Vector3 v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

}  // namespace nav

struct NavigationWorld::Impl {
    nav::BakedNavMesh baked;
    std::unique_ptr<dtNavMesh, nav::MeshFree> mesh;
    std::unique_ptr<dtNavMeshQuery, nav::MeshFree> query;
    std::unique_ptr<dtCrowd, nav::MeshFree> crowd;
    int capacity = 0;
    float crowdRadius = 0;
    dtQueryFilter filter;
    std::vector<NavMeshAgent*> slots;    // crowd index → agent
    std::vector<NavMeshAgent*> waiting;  // enabled but not on a mesh
    std::vector<NavMeshAgent*> requests; // destinations not yet handed to the crowd, oldest first
    std::vector<int> skipped;            // scratch of FixedStep
    Ref<Transform> focus;
    unsigned long long steps = 0;
    int sceneHandle = 0;  // whose colliders the mesh was baked from; 0: the whole world's
    unsigned meshVersion = 0;  // counts the meshes installed and re-baked: polygons of another are not ours

    dtCrowdAgent* Of(const NavMeshAgent& agent) const {
        return agent.m_Slot >= 0 && crowd ? crowd->getEditableAgent(agent.m_Slot) : nullptr;
    }

    bool Snap(Vector3 point, float across, float upDown, dtPolyRef& ref, Vector3& snapped) const {
        ref = 0;
        if (!query) return false;
        float centre[3], extents[3] = {across, upDown, across}, nearest[3];
        nav::ToDetour(point, centre);
        if (dtStatusFailed(query->findNearestPoly(centre, extents, &filter, &ref, nearest)) || !ref) return false;
        snapped = nav::FromDetour(nearest);
        return true;
    }

    float neighbourRangeRadii = NavigationWorld::kNeighbourRangeRadii;

    dtCrowdAgentParams ParamsFor(const NavMeshAgent& agent, int tier, float scale) const;

    // Distance along the corners the crowd steers by, when they reach the path's end; -1 when they do not.
    static float VisibleDistanceToEnd(const dtCrowdAgent& ag);

    void MakeCrowd(int capacity_, float radius);

    // Puts an agent in the crowd at the mesh point nearest `position`. False when the mesh is not near.
    bool Place(NavMeshAgent& agent, Vector3 position, bool warnIfOff);

    void Unplace(NavMeshAgent& agent);

    void Queue(NavMeshAgent& agent);
    void Unqueue(NavMeshAgent& agent);

    void HandOver(NavMeshAgent& agent);
};

}  // namespace engine
