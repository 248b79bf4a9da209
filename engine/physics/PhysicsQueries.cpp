// Ray casts, sphere casts and overlaps over the Bullet world, with our filtering: layer mask,
// trigger option, disabled colliders, back faces and colliders the query starts inside.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/physics/internal/BulletScene.h"

namespace engine::physics {

namespace {

// Longest ray or sweep; an "infinite" distance means this far.
constexpr float kMaxQueryDistance = 1e5f;

// What the ray and sweep tests below fill in. The directions passed to them are unit length, so
// the ray parameter is the distance itself. The normal is in the frame the test ran in, so a
// caller that works in a box's own frame must rotate it back. The triangle stays -1 unless
// RayCollider reads one from a mesh.
struct ShapeHit {
    float distance = 0;
    btVector3 normal{0, 1, 0};
    int triangle = -1;
};

// Ray against a box given in its own frame: entry distance, or nothing when the ray misses
// or starts inside.
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& half, float limit, ShapeHit& hit) {
    // The comparisons are strict, so an origin exactly on a face does not count as inside. With
    // half extents of 1, a ray from x = -1 towards +x hits at distance 0.
    if (std::fabs(o.x()) < half.x() && std::fabs(o.y()) < half.y() && std::fabs(o.z()) < half.z()) return false;
    float tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
    int axis = -1;
    float sign = 1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces can't be divided by its direction. It misses if it
        // lies outside them, and otherwise this axis puts no bound on the hit.
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(o[i]) > half[i]) return false;
            continue;
        }
        // Distances to the two faces of this axis. The ray is in the box from the largest near
        // distance to the smallest far one. With half extents of 1, origin (-3, 0.5, 0) and
        // direction (1, 0, 0), x gives 2 and 4, and y and z are skipped, so the hit is at 2 with
        // normal (-1, 0, 0).
        float t1 = (-half[i] - o[i]) / d[i], t2 = (half[i] - o[i]) / d[i];
        float nearT = std::min(t1, t2), farT = std::max(t1, t2);
        if (nearT > tmin) {
            tmin = nearT;
            axis = i;
            sign = d[i] > 0 ? -1.0f : 1.0f;
        }
        tmax = std::min(tmax, farT);
        if (tmin > tmax) return false;
    }
    // A negative entry means the box was entered behind the origin, which includes a ray leaving
    // from one of its faces. The axis stays -1 when no direction component was large enough to
    // use.
    if (axis < 0 || tmin < 0 || tmin > limit) return false;
    hit.distance = tmin;
    hit.normal = btVector3(0, 0, 0);
    hit.normal[axis] = sign;
    return true;
}

// Entry of a ray into a sphere; nothing when it starts inside.
bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& centre, float r, float limit, float& t) {
    btVector3 m = o - centre;
    // With a unit direction, the hit solves t*t + 2*b*t + c = 0, so c below 0 means the origin is
    // inside and b above 0 means the ray heads away. For radius 1 at the origin and a ray from
    // (-3, 0, 0) along +x, b = -3 and c = 8, which leaves disc = 1 and t = 3 - 1 = 2.
    float b = m.dot(d), c = m.dot(m) - r * r;
    if (c < 0 || b > 0) return false;
    float disc = b * b - c;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    // With c >= 0 and b <= 0 the root can't be negative except by rounding, when the origin is
    // practically on the surface.
    if (t < 0) t = 0;
    return t <= limit;
}

// Ray against the capsule round the segment p0 to p1: the cylinder's side is tried first, then a
// sphere at each end, and the nearest entry wins. `d` must be unit length. A segment of almost no
// length skips the side and acts as a sphere. RayCollider uses this for capsule colliders and
// SphereBox for the rounded edges of a box.
bool RayCapsule(const btVector3& o, const btVector3& d, const btVector3& p0, const btVector3& p1, float r,
                float limit, ShapeHit& hit) {
    btVector3 axis = p1 - p0;
    const float length = axis.length();
    // Inside: closer to the segment than the radius.
    {
        float s = length > 0 ? std::clamp((o - p0).dot(axis) / (length * length), 0.0f, 1.0f) : 0.0f;
        if ((o - (p0 + axis * s)).length2() < r * r) return false;
    }
    bool found = false;
    float best = limit;
    btVector3 normal;
    if (length > 1e-6f) {
        btVector3 a = axis / length;
        btVector3 m = o - p0;
        // Taking out the part along the axis turns the side into a circle test. `dp` is then no
        // longer unit length, so the root is divided by A. For radius 1 about the y axis, origin
        // (-3, 0, 0) and direction (0.6, 0.8, 0): A = 0.36, B = -1.8, C = 8, so t = (1.8 - 0.6) /
        // 0.36 = 3.33, where x is -1.
        btVector3 mp = m - a * m.dot(a), dp = d - a * d.dot(a);
        float A = dp.dot(dp), B = mp.dot(dp), C = mp.dot(mp) - r * r;
        // A ray parallel to the axis has A near 0 and can enter only through an end. The same
        // holds for an origin within the endless cylinder (C < 0) but outside the capsule, so both
        // are left to the end spheres.
        if (A > 1e-12f && C >= 0) {
            float disc = B * B - A * C;
            if (disc >= 0) {
                float t = (-B - std::sqrt(disc)) / A;
                // The circle test treats the cylinder as endless. A hit beyond either end of the
                // segment is not on the capsule's side and is dropped here.
                float along = (m + d * t).dot(a);
                if (t >= 0 && t <= best && along >= 0 && along <= length) {
                    found = true;
                    best = t;
                    btVector3 p = m + d * t;
                    normal = (p - a * p.dot(a)) / r;
                }
            }
        }
    }
    for (const btVector3& c : {p0, p1}) {
        float t;
        // `best` is the limit, so an end farther away than the side hit is refused by RaySphere
        // itself. On an equal distance the earlier result stays.
        if (RaySphere(o, d, c, r, best, t) && (!found || t < best)) {
            found = true;
            best = t;
            normal = (o + d * t - c) / r;
        }
    }
    if (!found) return false;
    hit.distance = best;
    hit.normal = normal;
    return true;
}

// A sphere swept against a box given in its own frame, exactly: Bullet sweeps a box rounded by its collision
// margin, so a sphere passing just below a box's top edge would meet the rounding and report a normal tilted
// several degrees up from the face. On a face the result is the face's normal; on an edge or a corner, the
// direction from it to the sphere's centre. Nothing when the sweep misses or starts overlapping the box.
// (The sphere's path against the box grown by the radius: its faces, then the capsules round its edges.)
bool SphereBox(const btVector3& o, const btVector3& d, float radius, const btVector3& half, float limit,
               ShapeHit& hit) {
    const btVector3 grown = half + btVector3(radius, radius, radius);
    // The entry starts at 0, not at minus infinity as in RayBox, so a sphere that starts within
    // the grown box leaves `axis` at -1 and `p` at the origin. That start may still be clear of
    // the real box near an edge or corner, so it is sorted out below.
    float tmin = 0, tmax = limit;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(o[i]) > grown[i]) return false;
            continue;
        }
        float t1 = (-grown[i] - o[i]) / d[i], t2 = (grown[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    const btVector3 p = o + d * tmin;
    int outside = 0;
    btVector3 corner(0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        corner[i] = p[i] < 0 ? -half[i] : half[i];
        // Counts the axes on which the centre lies beyond the box itself: one is a face region,
        // two an edge, three a corner. With half extents of 1, radius 0.5 and a sweep from (-5,
        // 1.2, 0) along +x, the grown box is entered at 3.5 with p = (-1.5, 1.2, 0), so the count
        // is 2. The capsule round that edge then gives distance 3.54 and normal (-0.92, 0.4, 0).
        outside += std::fabs(p[i]) > half[i];
    }
    if (outside <= 1) {
        if (axis < 0 || outside == 0) return false;  // already overlapping at the start
        hit.distance = tmin;
        hit.normal = btVector3(0, 0, 0);
        hit.normal[axis] = p[axis] < 0 ? -1.0f : 1.0f;
        return true;
    }
    // An edge's region, or a corner's: the capsules round the edges that meet there.
    bool found = false;
    // `k` is the direction an edge runs in, and `i` and `j` are the axes it is offset on. An edge
    // region matches one `k`, a corner region matches all three. Each capsule takes its fixed
    // coordinates from `corner` and spans the box along `k`.
    for (int k = 0; k < 3; ++k) {
        const int i = (k + 1) % 3, j = (k + 2) % 3;
        const bool edgeRegion = std::fabs(p[i]) > half[i] && std::fabs(p[j]) > half[j];
        if (!edgeRegion) continue;
        btVector3 p0 = corner, p1 = corner;
        p0[k] = -half[k];
        p1[k] = half[k];
        ShapeHit h;
        if (RayCapsule(o, d, p0, p1, radius, found ? hit.distance : limit, h) && (!found || h.distance < hit.distance)) {
            hit = h;
            found = true;
        }
    }
    return found;
}

// Nearest hit of a ray on one Bullet shape, keeping the triangle index Bullet's own closest-hit
// callback drops.
struct NearestOnShape : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 1, 0};
    int triangle = -1;
    btVector3 direction;
    bool terrain = false;
    NearestOnShape(float limitFraction, const btVector3& dir, bool isTerrain) : direction(dir), terrain(isTerrain) {
        m_closestHitFraction = limitFraction;
        // Meshes wind their front faces as we do; a terrain faces up whatever Bullet's winding.
        m_flags = isTerrain ? btTriangleRaycastCallback::kF_KeepUnflippedNormal
                            : btTriangleRaycastCallback::kF_FilterBackfaces;
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override {
        btVector3 n = r.m_hitNormalLocal;
        if (terrain) {
            if (n.y() < 0) n = -n;
            // Returning the fraction unchanged drops this hit without shortening the ray, so a hit
            // farther along can still be found.
            if (n.dot(direction) >= 0) return m_closestHitFraction;  // from below: a back face
        }
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = n;
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
};

// Signed distance from the point, taken as a sphere of radius 0, to the shape; a point exactly on
// the surface is not inside. The cast is valid only for convex shapes, so the caller checks
// isConvex() first.
bool PointInsideConvex(const btCollisionShape* shape, const btTransform& t, const btVector3& p) {
    btGjkEpaSolver2::sResults result;
    return btGjkEpaSolver2::SignedDistance(p, 0, static_cast<const btConvexShape*>(shape), t, result) < 0;
}

// One ray against one collider placed at `t`.
bool RayCollider(const ColliderRec& c, const btTransform& t, const btCollisionObject* object, const btVector3& from,
                 const btVector3& dir, float limit, ShapeHit& hit) {
    const btCollisionShape* shape = c.shape.get();
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            // The ray is moved into the box's frame: the origin by the whole transform, the
            // direction by the rotation alone. A rigid transform keeps lengths, so the distance
            // needs no conversion and only the normal is rotated back.
            const btTransform inv = t.inverse();
            if (!RayBox(inv * from, inv.getBasis() * dir, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(),
                        limit, hit))
                return false;
            hit.normal = t.getBasis() * hit.normal;
            return true;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            float r = static_cast<const btSphereShape*>(shape)->getRadius(), d;
            if (!RaySphere(from, dir, t.getOrigin(), r, limit, d)) return false;
            hit.distance = d;
            hit.normal = (from + dir * d - t.getOrigin()) / r;
            return true;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* capsule = static_cast<const btCapsuleShape*>(shape);
            btVector3 half(0, 0, 0);
            // Bullet's half height leaves out the round ends, so these are the centres of the end
            // spheres. They are moved to world space, which makes the normal a world one already.
            half[capsule->getUpAxis()] = capsule->getHalfHeight();
            return RayCapsule(from, dir, t * -half, t * half, capsule->getRadius(), limit, hit);
        }
        default:
            break;
    }
    // Box, sphere and capsule refuse an inside start in their own tests. Other convex shapes need
    // this check before Bullet is asked.
    if (shape->isConvex() && PointInsideConvex(shape, t, from)) return false;
    const float length = limit;
    if (length <= 0) return false;
    // Wraps this one shape at `t`, so a child of a compound is tested alone and keeps its own
    // identity. Bullet answers with a fraction of the ray: 0.25 of a length of 50 is a distance of
    // 12.5.
    btCollisionObjectWrapper wrapper(nullptr, shape, object, t, -1, -1);
    NearestOnShape result(1.0f, dir, shape->getShapeType() == TERRAIN_SHAPE_PROXYTYPE);
    btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), from + dir * length);
    btCollisionWorld::rayTestSingleInternal(fromT, toT, &wrapper, result);
    if (!result.hasHit()) return false;
    hit.distance = result.m_closestHitFraction * length;
    hit.normal = result.normal.normalized();
    hit.triangle = c.shape->isConcave() && shape->getShapeType() != TERRAIN_SHAPE_PROXYTYPE ? result.triangle : -1;
    return true;
}

// Receives from the broadphase the objects whose boxes the ray may meet, and runs the exact test
// on their colliders. With `all` set it appends to `hits`, which the caller must point at a list
// before the ray test; otherwise it keeps the nearest hit in `best`.
struct RayQuery : btBroadphaseRayCallback {
    const PhysicsScene::Impl& scene;
    btVector3 from, dir;
    float length;
    QueryFilter filter;
    bool all;
    bool found = false;
    QueryHit best;
    std::vector<QueryHit>* hits = nullptr;

    RayQuery(const PhysicsScene::Impl& s, btVector3 f, btVector3 d, float len, const QueryFilter& q, bool everyHit)
        : scene(s), from(f), dir(d), length(len), filter(q), all(everyHit) {
        for (int i = 0; i < 3; ++i) {
            // The broadphase reads the inverse direction, its signs and the length from the
            // callback to walk its trees, so they must be set before rayTest. A zero component
            // gets a huge finite value in place of a division by zero.
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0;
        }
        m_lambda_max = length;
    }

    void Test(const ColliderRec& c, const btTransform& t, const btCollisionObject* object) {
        // In nearest mode a hit shortens the ray for the colliders after it: once something is
        // found at 4, the next is tested only up to 4. When every hit is wanted, the full length
        // stays.
        const float limit = all || !found ? length : best.distance;
        ShapeHit h;
        if (!RayCollider(c, t, object, from, dir, limit, h)) return;
        if (!all && found && h.distance >= best.distance) return;
        QueryHit q;
        q.collider = c.id();
        q.distance = h.distance;
        q.point = FromBt(from + dir * h.distance);
        q.normal = FromBt(h.normal);
        q.triangleIndex = h.triangle;
        if (all) {
            hits->push_back(q);
        } else {
            best = q;
            found = true;
        }
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // Nothing can beat a hit at distance 0, because Test accepts a later hit only if it is
        // strictly nearer.
        if (!all && found && best.distance == 0) return false;
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (BodyRec* b = scene.BodyOf(object)) {
            // A body is one broadphase object with several colliders, so each child is filtered
            // and tested at its own place and reports its own id.
            for (size_t i = 0; i < b->children.size(); ++i) {
                const ColliderRec& c = scene.m_Colliders[b->children[i]];
                if (!scene.QueryAccepts(c, filter)) continue;
                Test(c, object->getWorldTransform() * b->compound->getChildTransform(static_cast<int>(i)), object);
            }
        } else if (ColliderRec* c = scene.ColliderOf(object, -1)) {
            if (scene.QueryAccepts(*c, filter)) Test(*c, object->getWorldTransform(), object);
        }
        return true;
    }
};

// Sphere at `centre` against a concave collider: does it overlap any triangle?
struct AnyOverlap : btCollisionWorld::ContactResultCallback {
    bool hit = false;
    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Touching at exactly zero is not an overlap here, so a sweep that starts in contact with
        // a concave collider can still report it. OverlapQuery does count a distance of zero.
        if (cp.getDistance() < 0) hit = true;
        return 0;
    }
};

// A sphere with a collision object to carry it, for Bullet's contact tests. The object points at
// the `shape` member beside it, so build it in place: a copy's object would still point at the
// source's shape. The lower bound on the radius lets OverlapSphere pass 0.
struct QuerySphere {
    btSphereShape shape;
    btCollisionObject object;
    QuerySphere(const btVector3& centre, float radius) : shape(std::max(radius, 1e-6f)) {
        shape.setUserIndex(kQueryShapeTag);
        object.setCollisionShape(&shape);
        object.setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
        object.setUserIndex2(kQueryShapeTag);
    }
};

// Receives Bullet's sphere sweep: needsCollision picks the objects worth sweeping against, and
// addSingleResult judges each contact. Both go through Usable. The list behind `startsInside`
// belongs to the thread and is cleared on construction, so only one of these may be in use on a
// thread at a time.
struct SweepQuery : btCollisionWorld::ConvexResultCallback {
    const PhysicsScene::Impl& scene;
    btVector3 from, dir;
    float length, radius;
    QueryFilter filter;
    bool all;
    bool found = false;
    QueryHit best;
    std::unordered_map<uint32_t, QueryHit> perCollider;
    // What each collider met gave, for this query; a few entries searched in turn, in a list kept across queries.
    std::vector<std::pair<uint32_t, bool>>& startsInside = StartsInsideScratch();
    // Mutable because contactPairTest takes a non-const object, while StartsInside is called from
    // const callbacks.
    mutable QuerySphere start;

    SweepQuery(const PhysicsScene::Impl& s, btVector3 f, btVector3 d, float len, float r, const QueryFilter& q,
               bool everyHit)
        : scene(s), from(f), dir(d), length(len), radius(r), filter(q), all(everyHit), start(f, r) {}

    btTransform ChildTransform(const btCollisionObject* object, const BodyRec* b, size_t i) const {
        return object->getWorldTransform() * b->compound->getChildTransform(static_cast<int>(i));
    }

    // A sweep does not report a collider that the sphere overlaps where it starts.
    static std::vector<std::pair<uint32_t, bool>>& StartsInsideScratch() {
        thread_local std::vector<std::pair<uint32_t, bool>> scratch;
        scratch.clear();
        return scratch;
    }
    bool StartsInside(const ColliderRec& c, const btTransform& t) const {
        for (const auto& [index, inside] : startsInside)
            if (index == c.index) return inside;
        bool answer = false;
        if (c.shape->isConvex()) {
            // GJK measures from the sphere's centre to the shape's core (the shape less its margin); no distance
            // means the centre lies in or on the core, so inside. The depth of the overlap (EPA) is not needed.
            const auto* convex = static_cast<const btConvexShape*>(c.shape.get());
            btGjkEpaSolver2::sResults result;
            btSphereShape point(0);
            // The shape's margin is taken off the measured distance before it is compared with the
            // radius. With a margin of 0.04, a core 0.5 away and a radius of 0.5, the gap is 0.46,
            // so the sphere starts inside.
            answer = !btGjkEpaSolver2::Distance(convex, t, &point, btTransform(btQuaternion::getIdentity(), from),
                                                btVector3(1, 1, 1), result) ||
                     result.distance - convex->getMarginNonVirtual() < radius;
        } else if (c.object) {
            // A concave shape has no single core to measure to, so the start sphere is tested
            // against the collider's own object for contacts of negative distance.
            AnyOverlap overlap;
            scene.m_World->contactPairTest(&start.object, c.object.get(), overlap);
            answer = overlap.hit;
        }
        // The list is searched from the front, so it stops growing at 64 entries. Colliders after
        // that are worked out again each time, with the same answer.
        if (startsInside.size() < 64) startsInside.emplace_back(c.index, answer);
        return answer;
    }

    bool Usable(const ColliderRec& c, const btTransform& t) const {
        return scene.QueryAccepts(c, filter) && !StartsInside(c, t);
    }

    // One usable child is enough to let a whole body through, so the contact may still be with a
    // child that is not usable. addSingleResult therefore checks the child that was met.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (const BodyRec* b = scene.BodyOf(object)) {
            for (size_t i = 0; i < b->children.size(); ++i)
                if (Usable(scene.m_Colliders[b->children[i]], ChildTransform(object, b, i))) return true;
            return false;
        }
        const ColliderRec* c = scene.ColliderOf(object, -1);
        return c && Usable(*c, object->getWorldTransform());
    }

    // The fraction to return for a contact that does not count: it leaves the bound on the sweep
    // as it was.
    btScalar Reject() const { return all ? btScalar(1) : m_closestHitFraction; }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* object = r.m_hitCollisionObject;
        const ColliderRec* c = nullptr;
        btTransform placed = object->getWorldTransform();
        int triangle = -1;
        if (const BodyRec* b = scene.BodyOf(object)) {
            // For a compound, Bullet puts the child's index in the triangle field. It is
            // range-checked before use, and a contact without this information is taken as child
            // 0.
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
            if (child < 0 || static_cast<size_t>(child) >= b->children.size()) return Reject();
            c = &scene.m_Colliders[b->children[static_cast<size_t>(child)]];
            placed = ChildTransform(object, b, static_cast<size_t>(child));
            if (!Usable(*c, placed)) return Reject();
        } else {
            c = scene.ColliderOf(object, -1);
            if (!c || !Usable(*c, placed)) return Reject();
            if (c->concave() && c->desc.kind == ShapeKind::Mesh && r.m_localShapeInfo) {
                triangle = r.m_localShapeInfo->m_triangleIndex;
                // Back faces are not hit: the face must look against the sweep.
                const size_t i = static_cast<size_t>(triangle) * 3;
                // Triangle 7 uses indices 21, 22 and 23, and each index selects three consecutive
                // scalars in the vertex array. The face test is skipped if the indices are not
                // there.
                if (i + 2 < c->meshIndices.size()) {
                    auto vertex = [&](size_t k) {
                        const btScalar* v = &c->meshVertices[static_cast<size_t>(c->meshIndices[k]) * 3];
                        return placed * btVector3(v[0], v[1], v[2]);
                    };
                    btVector3 a = vertex(i), b2 = vertex(i + 1), e = vertex(i + 2);
                    // The cross product points out of the front face. Zero or more along the sweep
                    // means the face looks away or is edge-on.
                    if ((b2 - a).cross(e - a).dot(dir) >= 0) return Reject();
                }
            }
        }
        btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal : object->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (normal.dot(dir) > 0) normal = -normal;
        normal.normalize();
        float distance = r.m_hitFraction * length;
        btVector3 point = r.m_hitPointLocal;
        if (c->shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            // The box's true corners and edges, not Bullet's rounded ones.
            const btTransform inv = placed.inverse();
            ShapeHit exact;
            // Repeats the sweep in the box's frame over the full length, not just up to Bullet's
            // fraction. If it finds nothing, Bullet's distance, normal and point stand. The
            // contact point is the sphere's centre at the hit, moved one radius back against the
            // normal.
            if (SphereBox(inv * from, inv.getBasis() * dir, radius,
                          static_cast<const btBoxShape*>(c->shape.get())->getHalfExtentsWithMargin(), length, exact)) {
                distance = exact.distance;
                normal = placed.getBasis() * exact.normal;
                point = from + dir * distance - normal * radius;
            }
        }
        QueryHit q;
        q.collider = c->id();
        q.distance = distance;
        q.point = FromBt(point);
        q.normal = FromBt(normal);
        q.triangleIndex = triangle;
        if (all) {
            // One collider can report several contacts, such as the triangles of a mesh, and only
            // its nearest is kept. Returning 1 leaves the sweep at full length so that farther
            // colliders are still reported.
            auto [it, inserted] = perCollider.try_emplace(c->index, q);
            if (!inserted && q.distance < it->second.distance) it->second = q;
            return 1;
        }
        if (!found || q.distance < best.distance) {
            best = q;
            found = true;
        }
        // The nearest so far bounds the rest of the sweep (an exact box distance may be shorter than Bullet's).
        m_closestHitFraction = length > 0 ? best.distance / length : r.m_hitFraction;
        return m_closestHitFraction;
    }
};

// Gathers the distinct colliders that touch the query sphere, up to `maxResults`. `out` belongs to
// the caller and must start empty, because its size is the count checked against the limit. `self`
// tells which side of a contact is the query's own sphere.
struct OverlapQuery : btCollisionWorld::ContactResultCallback {
    const PhysicsScene::Impl& scene;
    QueryFilter filter;
    const btCollisionObject* self;
    std::vector<ColliderId>& out;
    size_t maxResults;
    OverlapQuery(const PhysicsScene::Impl& s, const QueryFilter& f, const btCollisionObject* me,
                 std::vector<ColliderId>& o, size_t max)
        : scene(s), filter(f), self(me), out(o), maxResults(max) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (out.size() >= maxResults) return false;
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (const BodyRec* b = scene.BodyOf(object)) {
            for (uint32_t i : b->children)
                if (scene.QueryAccepts(scene.m_Colliders[i], filter)) return true;
            return false;
        }
        const ColliderRec* c = scene.ColliderOf(object, -1);
        return c && scene.QueryAccepts(*c, filter);
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // The limit is checked here as well as in needsCollision, since one object let through can
        // report contacts for several colliders.
        if (cp.getDistance() > 0 || out.size() >= maxResults) return 0;
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
        // The shape's user pointer names the collider directly. If it is missing or the user index
        // is negative, the collider is looked up from the object, using the wrapper's index as the
        // child when the object is a body.
        auto* c = static_cast<const ColliderRec*>(other->getCollisionShape()->getUserPointer());
        if (!c || other->getCollisionShape()->getUserIndex() < 0) {
            const btCollisionObject* object = other->getCollisionObject();
            c = scene.ColliderOf(object, scene.BodyOf(object) ? other->m_index : -1);
        }
        // needsCollision passes a body if any one child is accepted, so the child actually touched
        // is filtered again.
        if (!c || !scene.QueryAccepts(*c, filter)) return 0;
        const ColliderId id = c->id();
        if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
        return 0;
    }
};

// Ray or sweep set-up shared by every cast: false when the cast cannot hit anything.
bool PrepareCast(Vector3 origin, Vector3 direction, float maxDistance, btVector3& dir, float& length) {
    const float magnitude = direction.magnitude();
    // The comparisons are written negated so that NaN fails them too. An infinite `maxDistance`
    // passes and is cut to the longest query below.
    if (!Finite(origin) || !std::isfinite(magnitude) || !(magnitude > 1e-5f) || !(maxDistance >= 0)) return false;
    // A unit direction makes ray parameters equal distances: (3, 0, 4) has length 5 and becomes
    // (0.6, 0, 0.8).
    dir = ToBt(direction / magnitude);
    length = std::min(maxDistance, kMaxQueryDistance);
    return true;
}

void SortByDistance(std::vector<QueryHit>& hits) {
    std::stable_sort(hits.begin(), hits.end(),
                     [](const QueryHit& a, const QueryHit& b) { return a.distance < b.distance; });
}

}  // namespace

// Goes straight to the broadphase, as RayQuery does the exact tests itself. `hit` is written only
// when the result is true.
bool PhysicsScene::Raycast(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& filter,
                           QueryHit& hit) const {
    btVector3 dir;
    float length;
    if (!PrepareCast(origin, direction, maxDistance, dir, length)) return false;
    const btVector3 from = ToBt(origin);
    RayQuery query(*m_Impl, from, dir, length, filter, false);
    m_Impl->m_Broadphase->rayTest(from, from + dir * length, query);
    if (!query.found) return false;
    hit = query.best;
    return true;
}

// `hits` is emptied before the arguments are checked, so a refused cast leaves no old results
// behind.
void PhysicsScene::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& filter,
                              std::vector<QueryHit>& hits) const {
    hits.clear();
    btVector3 dir;
    float length;
    if (!PrepareCast(origin, direction, maxDistance, dir, length)) return;
    const btVector3 from = ToBt(origin);
    RayQuery query(*m_Impl, from, dir, length, filter, true);
    query.hits = &hits;
    m_Impl->m_Broadphase->rayTest(from, from + dir * length, query);
    SortByDistance(hits);
}

bool PhysicsScene::SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                              const QueryFilter& filter, QueryHit& hit) const {
    btVector3 dir;
    float length;
    if (!PrepareCast(origin, direction, maxDistance, dir, length) || !(radius > 0)) return false;
    const btVector3 from = ToBt(origin);
    SweepQuery query(*m_Impl, from, dir, length, radius, filter, false);
    btSphereShape sphere(radius);
    sphere.setUserIndex(kQueryShapeTag);
    m_Impl->m_World->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                   btTransform(btQuaternion::getIdentity(), from + dir * length), query);
    if (!query.found) return false;
    hit = query.best;
    return true;
}

void PhysicsScene::SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                 const QueryFilter& filter, std::vector<QueryHit>& hits) const {
    hits.clear();
    btVector3 dir;
    float length;
    if (!PrepareCast(origin, direction, maxDistance, dir, length) || !(radius > 0)) return;
    const btVector3 from = ToBt(origin);
    SweepQuery query(*m_Impl, from, dir, length, radius, filter, true);
    btSphereShape sphere(radius);
    sphere.setUserIndex(kQueryShapeTag);
    m_Impl->m_World->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                   btTransform(btQuaternion::getIdentity(), from + dir * length), query);
    // The map gives its entries in no fixed order, so equal distances are ordered by collider
    // index to keep the result repeatable.
    for (auto& [index, h] : query.perCollider) hits.push_back(h);
    std::stable_sort(hits.begin(), hits.end(), [](const QueryHit& a, const QueryHit& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.collider.index < b.collider.index);
    });
}

void PhysicsScene::OverlapSphere(Vector3 centre, float radius, const QueryFilter& filter,
                                 std::vector<ColliderId>& out, size_t maxResults) const {
    out.clear();
    // A radius of 0 is allowed and acts as a tiny sphere; a negative, infinite or NaN one gives an
    // empty result.
    if (!(radius >= 0) || !std::isfinite(radius) || !Finite(centre) || maxResults == 0) return;
    QuerySphere sphere(ToBt(centre), radius);
    OverlapQuery query(*m_Impl, filter, &sphere.object, out, maxResults);
    m_Impl->m_World->contactTest(&sphere.object, query);
}

bool PhysicsScene::CheckSphere(Vector3 centre, float radius, const QueryFilter& filter) const {
    std::vector<ColliderId> found;
    // A limit of 1 makes the query turn away further objects once one collider is found.
    OverlapSphere(centre, radius, filter, found, 1);
    return !found.empty();
}

}  // namespace engine::physics
