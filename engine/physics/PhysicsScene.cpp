// The scene itself: the Bullet world and its settings, the lookups from ids and Bullet objects to
// records, and the fixed step that runs the simulation and gathers its contacts.
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/BulletScene.h"

namespace engine::physics {

bool Usable(Vector3 v, const char* what) {
    if (Finite(v)) return true;
    Log::Error("Physics: {} ({}, {}, {}) is not a finite vector; ignored", what, v.x, v.y, v.z);
    return false;
}
bool Usable(Vector3 p, Quaternion q, const char* what) {
    if (Finite(p) && Finite(q) && q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w > 1e-12f) return true;
    Log::Error("Physics: {} is not a finite pose; ignored", what);
    return false;
}

// ---------------------------------------------------------------------------------------------
// World

PhysicsScene::Impl::Impl() {
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      configuration.get());
    world->setGravity(btVector3(0, -9.81f, 0));
    world->setForceUpdateAllAabbs(false);
    // Push overlapping bodies apart without adding speed, however shallow the overlap, so a body that runs
    // into a wall stops there (and one left a hair in it by the fast-body sweep does not drift off it).
    world->getSolverInfo().m_splitImpulse = 1;
    world->getSolverInfo().m_splitImpulsePenetrationThreshold = 0.0f;
    filter = MakeLayerFilter(*this);
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    gCompoundChildShapePairCallback = &ChildPairAllowed;
    gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
    gContactAddedCallback = &AdjustMeshContact;
    // Bodies at rest fall asleep after half a second, not Bullet's default two.
    gDeactivationTime = 0.5f;
    std::fill(std::begin(layerCollisionMask), std::end(layerCollisionMask), kAllLayers);
}

PhysicsScene::Impl::~Impl() {
    colliders.ForEachAlive([&](ColliderRec& c) { RemoveFromWorld(c); });
    bodies.ForEachAlive([&](BodyRec& b) {
        if (b.rigidBody) world->removeRigidBody(b.rigidBody.get());
    });
}

ColliderRec* PhysicsScene::Impl::ColliderOf(const btCollisionObject* object, int childIndex) const {
    if (!object) return nullptr;
    if (object->getUserIndex2() == kColliderObject) {
        return colliders.Slot(static_cast<size_t>(object->getUserIndex()));
    }
    if (object->getUserIndex2() == kBodyObject) {
        BodyRec* b = BodyOf(object);
        if (!b || childIndex < 0 || static_cast<size_t>(childIndex) >= b->children.size()) return nullptr;
        return &colliders[b->children[static_cast<size_t>(childIndex)]];
    }
    return nullptr;
}

BodyRec* PhysicsScene::Impl::BodyOf(const btCollisionObject* object) const {
    if (!object || object->getUserIndex2() != kBodyObject) return nullptr;
    return bodies.Slot(static_cast<size_t>(object->getUserIndex()));
}


btTransform PhysicsScene::Impl::ColliderWorldTransform(const ColliderRec& c) const {
    if (c.object && c.inWorld) return c.object->getWorldTransform();
    if (c.body != kNone && c.childIndex >= 0) {
        const BodyRec& b = bodies[c.body];
        return BodyTransform(b) * b.compound->getChildTransform(c.childIndex);
    }
    return PoseTransform(c.pose) * c.offset;
}

void PhysicsScene::Impl::Refilter(btCollisionObject* object) {
    if (object && object->getBroadphaseHandle()) world->refreshBroadphaseProxy(object);
}

// ---------------------------------------------------------------------------------------------
// Public interface

PhysicsScene::PhysicsScene() : m_Impl(std::make_unique<Impl>()) {}
PhysicsScene::~PhysicsScene() = default;

Vector3 PhysicsScene::gravity() const { return FromBt(m_Impl->world->getGravity()); }

void PhysicsScene::SetGravity(Vector3 g) {
    if (!Usable(g, "gravity")) return;
    m_Impl->world->setGravity(ToBt(g));  // reaches every body that uses world gravity
}

void PhysicsScene::Step(float dt) {
    Impl& s = *m_Impl;
    if (s.filtersDirty) {
        auto& objects = s.world->getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) s.Refilter(objects[i]);
        s.filtersDirty = false;
    }
    s.bodies.ForEachAlive([&](BodyRec& b) {
        btRigidBody& rb = *b.rigidBody;
        if (b.hasMove) {
            b.hasMove = false;
            rb.setWorldTransform(b.moveTarget);
            if (!b.settings.isKinematic) {
                rb.setInterpolationWorldTransform(b.moveTarget);
                rb.activate(true);
            }
            s.world->updateSingleAabb(&rb);
            s.PlaceFollowers(b);
        }
        b.velocityBefore = rb.getLinearVelocity();
        if (!b.settings.isKinematic && rb.isActive()) {
            // Drag slows the body by this fraction of its speed per second.
            const float linear = std::max(0.0f, 1.0f - b.settings.drag * dt);
            const float angular = std::max(0.0f, 1.0f - b.settings.angularDrag * dt);
            rb.setLinearVelocity(rb.getLinearVelocity() * linear);
            rb.setAngularVelocity(rb.getAngularVelocity() * angular);
        }
    });
    s.fastBodies.clear();
    s.bodies.ForEachAlive([&](BodyRec& b) {
        if (b.sweepRadius > 0 && !b.settings.isKinematic && b.settings.detectCollisions && b.rigidBody->isActive())
            s.fastBodies.push_back({b.index, b.rigidBody->getWorldTransform()});
    });
    if (dt > 0) s.world->stepSimulation(dt, 0);
    s.ClampFastMotion();
    s.bodies.ForEachAlive([&](BodyRec& b) {
        if (!b.attached.empty()) s.PlaceFollowers(b);
    });
    s.GatherContacts();
}

const std::vector<ContactEvent>& PhysicsScene::contactEvents() const { return m_Impl->events; }
const std::vector<ContactPointData>& PhysicsScene::contactPoints() const { return m_Impl->eventPoints; }

bool PhysicsScene::RawBulletRaycast(Vector3 from, Vector3 to, Vector3& point) const {
    btCollisionWorld::ClosestRayResultCallback cb(ToBt(from), ToBt(to));
    m_Impl->world->rayTest(ToBt(from), ToBt(to), cb);
    if (!cb.hasHit()) return false;
    point = FromBt(cb.m_hitPointWorld);
    return true;
}

}  // namespace engine::physics
