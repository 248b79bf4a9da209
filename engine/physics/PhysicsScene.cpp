// The scene itself: the Bullet world and its settings, the lookups from ids and Bullet objects to
// records, and the fixed step that runs the simulation and gathers its contacts.
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/internal/BulletScene.h"

namespace engine::physics {

// Runs the fixed step of a Bullet world and maps Bullet objects back to the scene's records. The
// constructor wires the world, its pair filter and its contact callbacks. Step locks the scene,
// applies queued moves and drag, advances Bullet once, then corrects fast bodies, places followers
// and gathers contacts, in that order because each stage reads the poses left by the one before.
// Changes are refused through the shared lock flag while that runs.
bool Usable(Vector3 v, const char* what) {
    if (Finite(v)) return true;
    Log::Error("Physics: {} ({}, {}, {}) is not a finite vector; ignored", what, v.x, v.y, v.z);
    return false;
}
// The rotation need not be unit length, but its squared length must exceed 1e-12: (0, 0, 0, 2)
// passes, while an all-zero quaternion fails because it cannot be normalised.
bool Usable(Vector3 p, Quaternion q, const char* what) {
    if (Finite(p) && Finite(q) && q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w > 1e-12f) return true;
    Log::Error("Physics: {} is not a finite pose; ignored", what);
    return false;
}

namespace {

// Locks the scene for as long as it lives.
class StepLock {
public:
    explicit StepLock(bool& locked) : m_Locked(locked) { m_Locked = true; }
    // Unlocks on every way out of the scope. It writes false rather than restoring the earlier
    // value, so locks must not nest.
    ~StepLock() { m_Locked = false; }
    StepLock(const StepLock&) = delete;
    StepLock& operator=(const StepLock&) = delete;

private:
    bool& m_Locked;
};

// Calls the probe without an empty check; SetStepProbe registers this callback only while a probe
// is set, and passes the Impl as the world's user info.
void RunStepProbe(btDynamicsWorld* world, btScalar) {
    static_cast<PhysicsScene::Impl*>(world->getWorldUserInfo())->m_StepProbe();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// World

PhysicsScene::Impl::Impl() {
    m_Configuration = std::make_unique<btDefaultCollisionConfiguration>();
    m_Dispatcher = std::make_unique<btCollisionDispatcher>(m_Configuration.get());
    m_Broadphase = std::make_unique<btDbvtBroadphase>();
    // Moved bodies only update their boxes; the step finds the new pairs of them all in one pass over the trees,
    // rather than each move searching them on the spot (2,000 agents a frame would search 2,000 times, twice).
    m_Broadphase->m_deferedcollide = true;
    m_Solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_World = std::make_unique<btDiscreteDynamicsWorld>(m_Dispatcher.get(), m_Broadphase.get(), m_Solver.get(),
                                                      m_Configuration.get());
    m_World->setGravity(btVector3(0, -9.81f, 0));
    m_World->setForceUpdateAllAabbs(false);
    // Push overlapping bodies apart without adding speed, however shallow the overlap, so a body that runs
    // into a wall stops there (and one left a hair in it by the fast-body sweep does not drift off it).
    m_World->getSolverInfo().m_splitImpulse = 1;
    m_World->getSolverInfo().m_splitImpulsePenetrationThreshold = 0.0f;
    m_Filter = MakeLayerFilter(*this);
    m_World->getPairCache()->setOverlapFilterCallback(m_Filter.get());
    gCompoundChildShapePairCallback = &ChildPairAllowed;
    gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
    gContactAddedCallback = &AdjustMeshContact;
    // Bodies at rest fall asleep after half a second, not Bullet's default two.
    gDeactivationTime = 0.5f;
    std::fill(std::begin(m_LayerCollisionMask), std::end(m_LayerCollisionMask), kAllLayers);
}

PhysicsScene::Impl::~Impl() {
    // Bullet holds raw pointers to the objects, so they leave the world while both still exist.
    m_Colliders.ForEachAlive([&](ColliderRec& c) { RemoveFromWorld(c); });
    m_Bodies.ForEachAlive([&](BodyRec& b) {
        if (b.rigidBody) m_World->removeRigidBody(b.rigidBody.get());
    });
}

// A collider's own object stores the collider's slot. A body's object needs the child index as
// well: with children {7, 3}, child 1 is collider 3, and a child index of -1 gives null.
ColliderRec* PhysicsScene::Impl::ColliderOf(const btCollisionObject* object, int childIndex) const {
    if (!object) return nullptr;
    if (object->getUserIndex2() == kColliderObject) {
        return m_Colliders.Slot(static_cast<size_t>(object->getUserIndex()));
    }
    if (object->getUserIndex2() == kBodyObject) {
        BodyRec* b = BodyOf(object);
        if (!b || childIndex < 0 || static_cast<size_t>(childIndex) >= b->children.size()) return nullptr;
        return &m_Colliders[b->children[static_cast<size_t>(childIndex)]];
    }
    return nullptr;
}

// Bodies and colliders number their slots separately, so the tag in user index 2 must be checked
// before the slot number means anything.
BodyRec* PhysicsScene::Impl::BodyOf(const btCollisionObject* object) const {
    if (!object || object->getUserIndex2() != kBodyObject) return nullptr;
    return m_Bodies.Slot(static_cast<size_t>(object->getUserIndex()));
}


// Prefers the collider's own object in the world, then its place in the body's compound, and
// otherwise computes it from the stored pose, so a collider outside the world still has a
// transform.
btTransform PhysicsScene::Impl::ColliderWorldTransform(const ColliderRec& c) const {
    if (c.object && c.inWorld) return c.object->getWorldTransform();
    if (c.body != kNone && c.childIndex >= 0) {
        const BodyRec& b = m_Bodies[c.body];
        return BodyTransform(b) * b.compound->getChildTransform(c.childIndex);
    }
    return PoseTransform(c.pose) * c.offset;
}

bool PhysicsScene::Impl::RefusedWhileLocked(const char* operation) const {
    if (!m_Locked) return false;
    Log::Error("Physics.{} cannot be called during the physics step; do it from FixedUpdate or a contact report "
               "after the step (ignored)",
               operation);
    return true;
}

// Bullet consults the pair filter when a pair is added, so existing pairs must be dropped and
// found again for a new rule to count. An object without a broadphase handle has no pairs to
// refresh.
void PhysicsScene::Impl::Refilter(btCollisionObject* object) {
    if (object && object->getBroadphaseHandle()) m_World->refreshBroadphaseProxy(object);
}

// ---------------------------------------------------------------------------------------------
// Public interface

PhysicsScene::PhysicsScene() : m_Impl(std::make_unique<Impl>()) {}
PhysicsScene::~PhysicsScene() = default;

Vector3 PhysicsScene::gravity() const { return FromBt(m_Impl->m_World->getGravity()); }

void PhysicsScene::SetGravity(Vector3 g) {
    if (m_Impl->RefusedWhileLocked("SetGravity") || !Usable(g, "gravity")) return;
    m_Impl->m_World->setGravity(ToBt(g));  // reaches every body that uses world gravity
}

void PhysicsScene::Step(float dt) {
    Impl& s = *m_Impl;
    // Must precede the lock: a nested call that got further would unlock the outer step on its
    // return.
    if (s.RefusedWhileLocked("Step")) return;
    const StepLock lock(s.m_Locked);
    if (s.m_FiltersDirty) {
        auto& objects = s.m_World->getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) s.Refilter(objects[i]);
        s.m_FiltersDirty = false;
    }
    s.m_Bodies.ForEachAlive([&](BodyRec& b) {
        btRigidBody& rb = *b.rigidBody;
        if (b.hasMove) {
            b.hasMove = false;
            rb.setWorldTransform(b.moveTarget);
            // A kinematic body keeps its old interpolation transform, from which Bullet derives
            // its velocity: 0.1 units in a 0.02 s step gives 5 units per second. A dynamic body
            // gets both transforms, so the jump adds no speed.
            if (!b.settings.isKinematic) {
                rb.setInterpolationWorldTransform(b.moveTarget);
                rb.activate(true);
            }
            s.m_World->updateSingleAabb(&rb);
            s.PlaceFollowers(b);
        }
        // Saved before drag and the solver change it, for use as the velocity before contact.
        b.velocityBefore = rb.getLinearVelocity();
        // With drag 2 and dt 0.02 the factor is 0.96. Drag 60 would give -0.2, which is clamped to
        // 0 so the body stops rather than reverses.
        if (!b.settings.isKinematic && rb.isActive()) {
            // Drag slows the body by this fraction of its speed per second.
            const float linear = std::max(0.0f, 1.0f - b.settings.drag * dt);
            const float angular = std::max(0.0f, 1.0f - b.settings.angularDrag * dt);
            rb.setLinearVelocity(rb.getLinearVelocity() * linear);
            rb.setAngularVelocity(rb.getAngularVelocity() * angular);
        }
    });
    // Start poses are taken after queued moves, so a teleport does not count as motion during the
    // step.
    s.m_FastBodies.clear();
    s.m_Bodies.ForEachAlive([&](BodyRec& b) {
        if (b.sweepRadius > 0 && !b.settings.isKinematic && b.settings.detectCollisions && b.rigidBody->isActive())
            s.m_FastBodies.push_back({b.index, b.rigidBody->getWorldTransform()});
    });
    // Zero substeps makes Bullet advance once by exactly dt, with no accumulated remainder. A dt
    // of 0 skips the simulation, but contacts are still gathered.
    if (dt > 0) s.m_World->stepSimulation(dt, 0);
    s.ClampFastMotion();
    s.m_Bodies.ForEachAlive([&](BodyRec& b) {
        if (!b.attached.empty()) s.PlaceFollowers(b);
    });
    s.GatherContacts();
}

const std::vector<ContactEvent>& PhysicsScene::contactEvents() const { return m_Impl->m_Events; }
const std::vector<ContactPointData>& PhysicsScene::contactPoints() const { return m_Impl->m_EventPoints; }

// The output point is written only on a hit.
bool PhysicsScene::RawBulletRaycast(Vector3 from, Vector3 to, Vector3& point) const {
    btCollisionWorld::ClosestRayResultCallback cb(ToBt(from), ToBt(to));
    m_Impl->m_World->rayTest(ToBt(from), ToBt(to), cb);
    if (!cb.hasHit()) return false;
    point = FromBt(cb.m_hitPointWorld);
    return true;
}

void PhysicsScene::SetStepProbe(Function<void()> probe) {
    m_Impl->m_StepProbe = std::move(probe);
    if (m_Impl->m_StepProbe) m_Impl->m_World->setInternalTickCallback(&RunStepProbe, m_Impl.get());
    else m_Impl->m_World->setInternalTickCallback(nullptr);
}

}  // namespace engine::physics
