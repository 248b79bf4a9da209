// The navigation mesh's queries: the nearest point on the mesh, paths between points, and rays along it.
#include "engine/nav/internal/NavigationWorldImpl.h"

#include <DetourCommon.h>

namespace engine {

using namespace nav;

namespace {

// Each query first uses Impl::Snap to move its starting point onto a mesh polygon, then gives
// Detour that polygon's reference together with the snapped point. SamplePosition stops after the
// snap, CalculatePath snaps both ends and asks for a polygon corridor and then its corners, and
// Raycast walks from the snapped start towards the raw target. Without a mesh there is no query
// object, so Snap fails and each method takes its off-mesh exit.
constexpr int kMostPathPolygons = 1024;

}  // namespace

bool NavigationWorld::SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance) const {
    hit = {};
    dtPolyRef ref = 0;
    Vector3 nearest;
    // Written as a negated comparison so that NaN is rejected along with negative distances.
    if (!(maxDistance >= 0) || !m_Impl->Snap(source, maxDistance, maxDistance, ref, nearest)) return false;
    const float distance = Vector3::Distance(source, nearest);
    // Snap searches a box, whose corners lie further out than maxDistance. With maxDistance 1, a
    // point offset by 0.8 in both x and z is 1.13 away and is refused here.
    if (distance > maxDistance) return false;
    hit.position = nearest;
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
    // When the target cannot be reached, Detour still succeeds with a corridor to the polygon it
    // found nearest the target, so only the last polygon tells the two cases apart.
    const bool partial = polys[static_cast<size_t>(count - 1)] != endRef;
    if (partial) {
        float closest[3];
        m_Impl->query->closestPointOnPoly(polys[static_cast<size_t>(count - 1)], e, closest, nullptr);
        // The end point must lie on the corridor's last polygon, so a partial path ends at the
        // point there closest to the target.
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

// True means the way is blocked, false that the target was reached; hit.hit agrees with the return
// value.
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
    ToDetour(target, e);
    dtPolyRef visited[kMostPathPolygons];
    int count = 0;
    m_Impl->query->raycast(startRef, s, e, &m_Impl->filter, &t, normal, visited, &count, kMostPathPolygons);
    // Detour leaves t at a huge value when no wall is met; otherwise t is the fraction of the way
    // covered.
    if (t > 1.0f) {
        hit.position = target;
        hit.distance = Vector3::Distance(start, target);
        hit.mask = 1;
        return false;
    }
    // With start x 0, target x 10 and t 0.4, the hit is at x 4. Distances count from the snapped
    // start, not from source.
    hit.position = start + (target - start) * t;
    hit.normal = FromDetour(normal);
    hit.distance = Vector3::Distance(start, hit.position);
    hit.mask = 1;
    hit.hit = true;
    return true;
}

}  // namespace engine
