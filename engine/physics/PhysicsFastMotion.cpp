// Fast motion: a body that moves far for its size in a step is swept with its own shapes and stops at the
// first contact; and a body about to sleep is first pushed out of what it overlaps.
#include <algorithm>
#include <cmath>

#include "engine/physics/internal/BulletScene.h"

namespace engine::physics {

namespace {
// A body whose step is longer than this fraction of its half thickness is swept with its own shape.
constexpr btScalar kSweepFraction = 0.25f;
// Contacts the solver settles on its own: a sweep ignores a hit that would bury the body less than this.
constexpr btScalar kSweepSlop = 0.005f;
// Nor does it stop for a surface met at a glancing angle (below about 12 degrees): a body sliding over the
// seam of two floor tiles, resting a hair deep in them, meets the next tile's edge that way.
constexpr btScalar kMinFacing = 0.2f;
// How far past the contact a swept body is left (less than the slop).
constexpr btScalar kContactOverlap = 0.0015f;

// The face of the mesh or terrain triangle at a point, turned to the side the hit came from. A sweep that
// ends at an edge between triangles reports a normal leaning off the faces; the faces are what the body
// meets. Of the faces there, the one most against the motion counts (at a step, the riser).
struct FaceAt : btTriangleCallback {
    btVector3 point, side, direction;  // in the shape's frame
    btScalar facing = 2;
    btVector3 normal{0, 0, 0};
    void processTriangle(btVector3* t, int, int) override {
        btVector3 n = (t[1] - t[0]).cross(t[2] - t[0]);
        if (n.length2() < 1e-12f) return;
        n.normalize();
        if (std::fabs(n.dot(point - t[0])) > 0.05f) return;  // the hit lies off this triangle's plane
        if (n.dot(side) < 0) n = -n;
        if (n.dot(direction) < facing) {
            facing = n.dot(direction);
            normal = n;
        }
    }
};

// The first solid thing one of a body's colliders meets on its way, moving into it.
struct SweepBlocker : btCollisionWorld::ConvexResultCallback {
    const PhysicsScene::Impl& scene;
    const btCollisionObject* self;
    btBroadphaseProxy* selfProxy;
    btVector3 direction;
    btScalar length;
    const ColliderRec* swept = nullptr;
    SweepBlocker(const PhysicsScene::Impl& s, const btCollisionObject* me, const btVector3& motion)
        : scene(s), self(me), selfProxy(const_cast<btBroadphaseProxy*>(me->getBroadphaseHandle())),
          direction(motion.normalized()), length(motion.length()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return other != self && other->hasContactResponse() &&
               scene.m_Filter->needBroadphaseCollision(selfProxy, proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        // What the body touches as the step begins is held by the step's own contacts.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        const btCollisionObject* object = r.m_hitCollisionObject;
        btVector3 normal = r.m_hitNormalLocal;
        if (const btCollisionShape* shape = object->getCollisionShape(); shape->isConcave()) {
            const btTransform toShape = object->getWorldTransform().inverse();
            FaceAt face;
            face.point = toShape * r.m_hitPointLocal;
            face.side = toShape.getBasis() * normal;
            face.direction = toShape.getBasis() * direction;
            const btVector3 reach(0.05f, 0.05f, 0.05f);
            static_cast<const btConcaveShape*>(shape)->processAllTriangles(&face, face.point - reach,
                                                                           face.point + reach);
            if (face.facing <= 1) normal = object->getWorldTransform().getBasis() * face.normal;
        }
        // Moving away, grazing along a surface (as a body sliding on the ground or down a slope does), or going
        // no deeper than the solver's own contacts allow: no clamp.
        const btScalar facing = -normal.dot(direction);
        if (facing < kMinFacing || facing * length * (1 - r.m_hitFraction) <= kSweepSlop) return m_closestHitFraction;
        // The layers and ignored pairs of the two colliders, as their contacts would have them.
        const bool compound = scene.BodyOf(object) != nullptr;
        const int child = compound && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : compound ? 0 : -1;
        const ColliderRec* other = scene.ColliderOf(object, child);
        if (other && !scene.Collides(*swept, *other)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};
}  // namespace

void PhysicsScene::Impl::ClampFastMotion() {
    for (const FastBody& f : m_FastBodies) {
        BodyRec& b = m_Bodies[f.body];
        btRigidBody& rb = *b.rigidBody;
        const btTransform after = rb.getWorldTransform();
        const btVector3 motion = after.getOrigin() - f.before.getOrigin();
        const btScalar reach = b.sweepRadius * kSweepFraction;
        if (motion.length2() <= reach * reach) continue;
        // Bullet only finds what the body overlaps after the step: a body falling fast ends the step deep in the
        // ground, or beyond a thin wall. Its shapes, swept along the step (turned as they end it), find the
        // first contact, and the body stops there; its velocity is left for the next step's contacts to resolve.
        const btTransform before(after.getBasis(), f.before.getOrigin());
        SweepBlocker blocker(*this, &rb, motion);
        for (uint32_t i : b.children) {
            const ColliderRec& c = m_Colliders[i];
            if (!c.shape->isConvex()) continue;
            blocker.swept = &c;
            const btTransform& local = b.compound->getChildTransform(c.childIndex);
            m_World->convexSweepTest(static_cast<const btConvexShape*>(c.shape.get()), before * local, after * local,
                                   blocker);
        }
        if (!blocker.hasHit()) continue;
        // A hair past the contact, so the next step's contacts find it (boxes meet only when they overlap).
        const btScalar length = motion.length();
        const btScalar travel = std::min(length, length * blocker.m_closestHitFraction + kContactOverlap);
        btTransform clamped = after;
        clamped.setOrigin(f.before.getOrigin() + motion * (travel / length));
        rb.setWorldTransform(clamped);
        rb.setInterpolationWorldTransform(clamped);
        m_World->updateSingleAabb(&rb);
    }
}

namespace {
// How deep a body may rest in what it touches; deeper, it is still being pushed out.
constexpr btScalar kRestingPenetration = 0.001f;

// The deepest overlap of a body with the solid colliders it may touch, and the way out of it.
struct DeepestOverlap : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    btBroadphaseProxy* selfProxy;
    const btOverlapFilterCallback* filter;
    btScalar depth = 0;
    btVector3 out{0, 0, 0};
    DeepestOverlap(const btCollisionObject* me, const btOverlapFilterCallback* f)
        : self(me), selfProxy(const_cast<btBroadphaseProxy*>(me->getBroadphaseHandle())), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return other != self && other->hasContactResponse() && filter->needBroadphaseCollision(selfProxy, proxy);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (-cp.getDistance() > depth) {
            depth = -cp.getDistance();
            // The normal points from the second object toward the first.
            out = w0->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        }
        return 0;
    }
};
}  // namespace

bool PhysicsScene::Impl::PushOut(BodyRec& b) {
    btRigidBody& rb = *b.rigidBody;
    if (b.children.empty() || !b.settings.detectCollisions || !rb.getBroadphaseHandle()) return true;
    auto place = [&](const btTransform& t) {
        rb.setWorldTransform(t);
        rb.setInterpolationWorldTransform(t);
        m_World->updateSingleAabb(&rb);
    };
    const btTransform start = rb.getWorldTransform();
    // One overlap at a time, deepest first: a body in a corner comes out of the floor, then out of the wall.
    for (int attempt = 0; attempt <= 4; ++attempt) {
        DeepestOverlap overlap(&rb, m_Filter.get());
        m_World->contactTest(&rb, overlap);
        if (overlap.depth <= kRestingPenetration) {
            if (attempt > 0) PlaceFollowers(b);
            return true;
        }
        if (attempt == 4) break;
        btTransform t = rb.getWorldTransform();
        t.setOrigin(t.getOrigin() + overlap.out * overlap.depth);
        place(t);
    }
    // Wedged: it stays where it was.
    place(start);
    return false;
}

}  // namespace engine::physics
