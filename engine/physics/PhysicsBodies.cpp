// Bodies: creation, mass and settings, poses and kinematic moves, velocities, forces, and sleep; and keeping
// a body's compound shape, filters and attached colliders in step with its colliders.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/internal/BulletScene.h"

namespace engine::physics {

// Turns calls made by body id into changes on Bullet rigid bodies, and keeps what derives from a
// body in step with it. Each body holds one compound shape built from its child colliders;
// attached colliders that stand alone have their own collision objects, which are moved after the
// body. Settings and shape changes meet in ApplySettings, which needs the compound up to date
// because inertia comes from it. Public calls that change something first ask RefusedWhileLocked
// and, if refused, return with no effect. Ids without a body are ignored by setters and answered
// with defaults by getters.
void PhysicsScene::Impl::RebuildBody(BodyRec& b) {
    if (b.children.empty() && b.compound->getNumChildShapes() == 0)
        b.compound->addChildShape(btTransform::getIdentity(), b.placeholder.get());
    // Both masks are unions over the children: colliders on layers 0 and 3 give layerBits 1 + 8 =
    // 9, and layerMask holds whatever either of those layers may collide with. Without children
    // both stay 0.
    b.layerBits = 0;
    b.layerMask = 0;
    for (uint32_t i : b.children) {
        const ColliderRec& c = m_Colliders[i];
        b.layerBits |= 1u << c.layer;
        b.layerMask |= m_LayerCollisionMask[c.layer];
    }
    b.compound->recalculateLocalAabb();
    // A body that moves far for its thickness in a step is swept (see ClampFastMotion).
    b.sweepRadius = 0;
    if (!b.children.empty()) {
        btVector3 lo, hi;
        b.compound->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 half = (hi - lo) * 0.5f;
        // Half the thinnest side of the compound's box, so a body spanning 4 by 0.2 by 2 gets 0.1.
        // The floor of 0.001 keeps the radius above zero for flat shapes. A body with only the
        // placeholder keeps 0.
        b.sweepRadius = std::max(std::min({half.x(), half.y(), half.z()}), btScalar(1e-3));
    }
    // Must follow the new compound box, from which the inertia is computed. It may also take the
    // body out of the world and add it again, so the box update and filters below come after it.
    ApplySettings(b);
    if (b.rigidBody->getBroadphaseHandle()) {
        m_World->updateSingleAabb(b.rigidBody.get());
        Refilter(b.rigidBody.get());
    }
}

void PhysicsScene::Impl::ApplySettings(BodyRec& b) {
    btRigidBody& rb = *b.rigidBody;
    const BodySettings& s = b.settings;
    const bool wasKinematic = rb.isKinematicObject();
    const bool inWorld = rb.getBroadphaseHandle() != nullptr;
    // Bullet sorts a body into its moving or static lists and default filter groups when it is
    // added, so a switch between kinematic and dynamic has to leave the world first and return at
    // the end. Returning resets the filters to those defaults; callers run Refilter afterwards.
    if (inWorld && wasKinematic != s.isKinematic) m_World->removeRigidBody(&rb);

    int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (s.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    if (s.isKinematic) {
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        // Keeps a kinematic body from falling asleep. The state is forced because Bullet's plain
        // setter refuses to leave DISABLE_DEACTIVATION, which the dynamic branch below has to do.
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // Bullet reads a mass of 0 as static, so a dynamic body keeps at least a tiny one. The
        // force methods use the same floor, so that multiplying by mass there cancels Bullet's
        // division exactly.
        const float mass = std::max(s.mass, 1e-7f);
        btVector3 inertia(0, 0, 0);
        b.compound->calculateLocalInertia(mass, inertia);
        rb.setMassProps(mass, inertia);
        // Only the state left by the kinematic branch is undone. A dynamic body that sleeps stays
        // asleep when its settings are applied again.
        if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
    }
    // A factor of 0 stops forces and impulses along a frozen world axis, and 1 lets them through.
    rb.setLinearFactor(btVector3(s.constraints & kFreezePositionX ? 0 : 1, s.constraints & kFreezePositionY ? 0 : 1,
                                 s.constraints & kFreezePositionZ ? 0 : 1));
    rb.setAngularFactor(btVector3(s.constraints & kFreezeRotationX ? 0 : 1, s.constraints & kFreezeRotationY ? 0 : 1,
                                  s.constraints & kFreezeRotationZ ? 0 : 1));
    rb.updateInertiaTensor();
    if (s.useGravity && !s.isKinematic) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(m_World->getGravity());
    } else {
        // Zero gravity alone would not last: Bullet hands the world's gravity to dynamic bodies
        // when they are added or the world's gravity is set, unless this flag is present.
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    if (inWorld && wasKinematic != s.isKinematic) m_World->addRigidBody(&rb);
}

// Refiles a body that moves often without reworking the broadphase tree for each small move. The
// box is widened by the contact threshold, as Bullet does in its own update. A body outside the
// broadphase has no proxy and is left alone.
void PhysicsScene::Impl::UpdateMoverAabb(btCollisionObject& object) {
    auto* proxy = static_cast<btDbvtProxy*>(object.getBroadphaseHandle());
    if (!proxy) return;
    btVector3 lo, hi;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    lo -= threshold;
    hi += threshold;
    // Inside its leaf (set with room to spare when it was last filed) the broadphase only takes the new box; the
    // step's own box update keeps the leaf too, since the body is still inside it.
    if (!proxy->leaf || !proxy->leaf->volume.Contain(btDbvtVolume::FromMM(lo, hi))) {
        const btVector3 slack(kMoverSlack, kMoverSlack, kMoverSlack);
        // The roomy box goes in first so that the tree leaf takes its size; the exact box set next
        // lies inside that leaf and only replaces the proxy's bounds. In the reverse order the
        // proxy would keep the oversized box.
        m_Broadphase->setAabb(proxy, lo - slack, hi + slack, m_Dispatcher.get());
    }
    m_Broadphase->setAabb(proxy, lo, hi, m_Dispatcher.get());
}

// Carries the body's standalone colliders along after its pose was set directly. Colliders in the
// compound need nothing, as they move with it. Followers also copy the body's sleep state; a
// kinematic body counts as awake.
void PhysicsScene::Impl::PlaceFollowers(BodyRec& b) {
    const btTransform bodyT = BodyTransform(b);
    const bool awake = b.rigidBody->isActive();
    for (uint32_t i : b.attached) {
        ColliderRec& c = m_Colliders[i];
        if (!c.standalone() || !c.inWorld || !c.object) continue;
        // It keeps its place relative to the body, as recorded when it was last posed.
        c.object->setWorldTransform(bodyT * c.bodyLocal);
        c.object->forceActivationState(awake ? ACTIVE_TAG : ISLAND_SLEEPING);
        m_World->updateSingleAabb(c.object.get());
    }
}

// ---------------------------------------------------------------------------------------------
// Public interface

BodyId PhysicsScene::CreateBody(const Pose& pose, const BodySettings& settings, void* user) {
    if (m_Impl->RefusedWhileLocked("CreateBody")) return {};
    Impl& s = *m_Impl;
    BodyRec& b = s.m_Bodies.Create();
    b.settings = settings;
    b.user = user;
    b.compound = std::make_unique<btCompoundShape>(true, 4);
    b.placeholder = std::make_unique<btSphereShape>(0.5f);
    b.placeholder->setUserIndex(kPlaceholderShapeTag);
    // An empty compound has an inverted, huge box and so no usable inertia. The placeholder sphere
    // gives the body both until colliders arrive, and its tag lets it be told from their shapes.
    b.compound->addChildShape(btTransform::getIdentity(), b.placeholder.get());
    btRigidBody::btRigidBodyConstructionInfo info(std::max(settings.mass, 1e-7f), nullptr, b.compound.get());
    info.m_friction = kFriction;
    info.m_linearSleepingThreshold = 0.1f;
    info.m_angularSleepingThreshold = 0.1f;
    b.rigidBody = std::make_unique<btRigidBody>(info);
    b.rigidBody->setWorldTransform(ToBt(pose.position, pose.rotation));
    // With both transforms equal, Bullet sees no motion from the origin to the starting pose,
    // which it would otherwise turn into velocity for a kinematic body.
    b.rigidBody->setInterpolationWorldTransform(b.rigidBody->getWorldTransform());
    // The two user indices lead from a Bullet object back to its record: the first is the record's
    // index, the second says that the index is a body's.
    b.rigidBody->setUserIndex(static_cast<int>(b.index));
    b.rigidBody->setUserIndex2(kBodyObject);
    // Settings go in before the body is added, so Bullet files it as kinematic or dynamic
    // correctly. RebuildBody comes last because it sets filters only on a body already in the
    // broadphase.
    s.ApplySettings(b);
    s.m_World->addRigidBody(b.rigidBody.get());
    s.RebuildBody(b);
    return b.id();
}

void PhysicsScene::DestroyBody(BodyId id) {
    if (m_Impl->RefusedWhileLocked("DestroyBody")) return;
    Impl& s = *m_Impl;
    BodyRec* b = s.Body(id);
    if (!b) return;
    // A copy, so that detaching, which may change the body's own list, cannot upset the loop.
    // Colliders are released while the body still exists, and the body leaves the world before its
    // record goes, since Bullet keeps only a raw pointer to it.
    std::vector<uint32_t> attached = b->attached;
    for (uint32_t i : attached) AttachToBody(s.m_Colliders[i].id(), {});
    s.m_World->removeRigidBody(b->rigidBody.get());
    s.m_Bodies.Destroy(*b);
}

bool PhysicsScene::IsValid(BodyId id) const { return m_Impl->Body(id) != nullptr; }

void* PhysicsScene::GetUser(BodyId id) const {
    BodyRec* b = m_Impl->Body(id);
    return b ? b->user : nullptr;
}

void PhysicsScene::SetSettings(BodyId id, const BodySettings& given) {
    if (m_Impl->RefusedWhileLocked("SetSettings")) return;
    BodyRec* b = m_Impl->Body(id);
    if (!b) return;
    BodySettings settings = given;
    // Replaces a value that is NaN, infinite or too small, logging the rejected one first. A mass
    // of -2 becomes 1e-7 and a drag of -1 becomes 0.
    auto check = [](float& value, float fallback, float minimum, const char* name) {
        if (std::isfinite(value) && value >= minimum) return;
        Log::Error("Rigidbody: {} {} is not a finite value of at least {}; using {}", name, value, minimum, fallback);
        value = fallback;
    };
    check(settings.mass, 1e-7f, 1e-7f, "mass");
    check(settings.drag, 0.0f, 0.0f, "drag");
    check(settings.angularDrag, 0.0f, 0.0f, "angular drag");
    // Compared before the stored settings are overwritten below; afterwards the difference would
    // be lost.
    const bool refilter = b->settings.isKinematic != settings.isKinematic ||
                          b->settings.detectCollisions != settings.detectCollisions;
    const bool kinematicChanged = b->settings.isKinematic != settings.isKinematic;
    b->settings = settings;
    m_Impl->ApplySettings(*b);
    if (kinematicChanged) {
        // Its concave meshes turn into hulls as it starts to move, and back when it stops.
        const std::vector<uint32_t> attached = b->attached;
        for (uint32_t i : attached) {
            ColliderRec& c = m_Impl->m_Colliders[i];
            // Triggers and meshes already marked convex keep their shape whichever way the body
            // switches, so they are not rebuilt.
            if (c.desc.kind != ShapeKind::Mesh || c.trigger || c.desc.convex) continue;
            const bool wasIn = c.inWorld;
            // The old object leaves the world before it is freed, then the shape is built for the
            // new mode. A collider that was out of the world stays out.
            m_Impl->RemoveFromWorld(c);
            c.object.reset();
            m_Impl->BuildShape(c);
            if (wasIn) m_Impl->AddToWorld(c);
        }
    }
    if (refilter) {
        m_Impl->Refilter(b->rigidBody.get());
        for (uint32_t i : b->attached)
            if (m_Impl->m_Colliders[i].object) m_Impl->Refilter(m_Impl->m_Colliders[i].object.get());
    }
}

// Returns a reference to the body's own settings, which a later SetSettings changes, or to shared
// defaults when the id has no body.
const BodySettings& PhysicsScene::GetSettings(BodyId id) const {
    static const BodySettings none;
    BodyRec* b = m_Impl->Body(id);
    return b ? b->settings : none;
}

// A teleport: the interpolation transform moves too, so a kinematic body gains no velocity from
// the jump, unlike in MoveBody. A pending move target is dropped, and a sleeping body is not
// woken.
void PhysicsScene::SetBodyPose(BodyId id, Vector3 position, Quaternion rotation) {
    if (m_Impl->RefusedWhileLocked("SetBodyPose")) return;
    BodyRec* b = m_Impl->Body(id);
    if (!b || !Usable(position, rotation, "a body's pose")) return;
    btTransform t = ToBt(position, rotation);
    b->rigidBody->setWorldTransform(t);
    b->rigidBody->setInterpolationWorldTransform(t);
    b->hasMove = false;
    if (b->rigidBody->getBroadphaseHandle()) m_Impl->m_World->updateSingleAabb(b->rigidBody.get());
    m_Impl->PlaceFollowers(*b);
}

Pose PhysicsScene::GetBodyPose(BodyId id) const {
    BodyRec* b = m_Impl->Body(id);
    if (!b) return {};
    const btTransform& t = b->rigidBody->getWorldTransform();
    return {FromBt(t.getOrigin()), FromBt(t.getRotation()), {1, 1, 1}};
}

void PhysicsScene::MoveBody(BodyId id, Vector3 position, Quaternion rotation) {
    if (m_Impl->RefusedWhileLocked("MoveBody")) return;
    BodyRec* b = m_Impl->Body(id);
    if (!b || !Usable(position, rotation, "a body's target pose")) return;
    if (b->settings.isKinematic) {
        // At once for queries; the step still sees the motion since its last pose and pushes with it.
        b->rigidBody->setWorldTransform(ToBt(position, rotation));
        m_Impl->UpdateMoverAabb(*b->rigidBody);
        m_Impl->PlaceFollowers(*b);
        return;
    }
    // A dynamic body stays where it is for now. Only the latest target is kept, and SetBodyPose
    // cancels it.
    b->hasMove = true;
    b->moveTarget = ToBt(position, rotation);
}

Vector3 PhysicsScene::GetVelocity(BodyId id) const {
    BodyRec* b = m_Impl->Body(id);
    return b ? FromBt(b->rigidBody->getLinearVelocity()) : Vector3{};
}

void PhysicsScene::SetVelocity(BodyId id, Vector3 v) {
    if (m_Impl->RefusedWhileLocked("SetVelocity")) return;
    BodyRec* b = m_Impl->Body(id);
    if (!b || b->settings.isKinematic || !Usable(v, "a velocity")) return;
    b->rigidBody->setLinearVelocity(ToBt(v));
    // Setting a zero velocity does not wake a sleeping body.
    if (v.sqrMagnitude() > 0) b->rigidBody->activate(true);
}

Vector3 PhysicsScene::GetAngularVelocity(BodyId id) const {
    BodyRec* b = m_Impl->Body(id);
    return b ? FromBt(b->rigidBody->getAngularVelocity()) : Vector3{};
}

void PhysicsScene::SetAngularVelocity(BodyId id, Vector3 v) {
    if (m_Impl->RefusedWhileLocked("SetAngularVelocity")) return;
    BodyRec* b = m_Impl->Body(id);
    if (!b || b->settings.isKinematic || !Usable(v, "an angular velocity")) return;
    // Bullet's setter ignores the rotation freeze, so it is applied here: (1, 2, 3) with X frozen
    // becomes (0, 2, 3).
    b->rigidBody->setAngularVelocity(ToBt(v) * b->rigidBody->getAngularFactor());
    if (v.sqrMagnitude() > 0) b->rigidBody->activate(true);
}

void PhysicsScene::AddForce(BodyId id, Vector3 force, ForceKind kind) {
    if (m_Impl->RefusedWhileLocked("AddForce")) return;
    BodyRec* b = m_Impl->Body(id);
    if (!b || b->settings.isKinematic || force.sqrMagnitude() == 0 || !Usable(force, "a force")) return;
    btRigidBody& rb = *b->rigidBody;
    const btVector3 f = ToBt(force);
    const btScalar mass = std::max(b->settings.mass, 1e-7f);
    // Forces add up until the step, while impulses change velocity at once. The two kinds that
    // ignore mass are multiplied by it because Bullet divides by it: a VelocityChange of 3 on a
    // mass of 4 is an impulse of 12, which gives 3 again.
    switch (kind) {
        case ForceKind::Force: rb.applyCentralForce(f); break;
        case ForceKind::Acceleration: rb.applyCentralForce(f * mass); break;
        case ForceKind::Impulse: rb.applyCentralImpulse(f); break;
        case ForceKind::VelocityChange: rb.applyCentralImpulse(f * mass); break;
    }
    rb.activate(true);
}

void PhysicsScene::AddForceAtPosition(BodyId id, Vector3 force, Vector3 position, ForceKind kind) {
    if (m_Impl->RefusedWhileLocked("AddForceAtPosition")) return;
    BodyRec* b = m_Impl->Body(id);
    if (!b || b->settings.isKinematic || force.sqrMagnitude() == 0 || !Usable(force, "a force") ||
        !Usable(position, "a force's position"))
        return;
    btRigidBody& rb = *b->rigidBody;
    // Bullet expects the point relative to the centre of mass. An arm of (2, 0, 0) with a force of
    // (0, 3, 0) adds a torque of (0, 0, 6) besides the push.
    const btVector3 arm = ToBt(position) - rb.getCenterOfMassPosition();
    const btScalar mass = std::max(b->settings.mass, 1e-7f);
    btVector3 f = ToBt(force);
    if (kind == ForceKind::Acceleration || kind == ForceKind::VelocityChange) f *= mass;
    if (kind == ForceKind::Force || kind == ForceKind::Acceleration) rb.applyForce(f, arm);
    else rb.applyImpulse(f, arm);
    rb.activate(true);
}

void PhysicsScene::AddTorque(BodyId id, Vector3 torque, ForceKind kind) {
    if (m_Impl->RefusedWhileLocked("AddTorque")) return;
    BodyRec* b = m_Impl->Body(id);
    if (!b || b->settings.isKinematic || torque.sqrMagnitude() == 0 || !Usable(torque, "a torque")) return;
    btRigidBody& rb = *b->rigidBody;
    const btVector3 t = ToBt(torque);
    switch (kind) {
        case ForceKind::Force: rb.applyTorque(t); break;
        case ForceKind::Acceleration:
            // Inverting the inverse tensor gives the world inertia; torque = inertia ×
            // acceleration, so Bullet's later division leaves the requested angular acceleration.
            rb.applyTorque(rb.getInvInertiaTensorWorld().inverse() * t);
            break;
        case ForceKind::Impulse: rb.applyTorqueImpulse(t); break;
        case ForceKind::VelocityChange:
            rb.setAngularVelocity(rb.getAngularVelocity() + t * rb.getAngularFactor());
            break;
    }
    rb.activate(true);
}

void PhysicsScene::AddExplosionForce(BodyId id, float power, Vector3 centre, float radius, float upwardsModifier,
                                     ForceKind kind) {
    if (m_Impl->RefusedWhileLocked("AddExplosionForce")) return;
    BodyRec* b = m_Impl->Body(id);
    if (!b || b->settings.isKinematic || !Usable(centre, "an explosion centre") || !std::isfinite(power) ||
        !std::isfinite(radius) || !std::isfinite(upwardsModifier))
        return;
    const Vector3 position = FromBt(b->rigidBody->getCenterOfMassPosition());
    const float distance = (position - centre).magnitude();
    if (radius > 0 && distance > radius) return;
    // Strength falls linearly with distance to the centre of mass; a radius of 0 or less means
    // full strength at any distance. At exactly the radius it is 0, and AddForce then returns
    // without waking the body.
    const float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
    // Lowering the centre tilts the push upward but leaves the falloff alone. For a body at (4, 0,
    // 0), centre at the origin, power 100, radius 10 and modifier 3, the falloff is 0.6, the
    // direction (0.8, 0.6, 0) and the force (48, 36, 0).
    Vector3 from = centre - Vector3::up() * upwardsModifier;
    Vector3 direction = position - from;
    const float length = direction.magnitude();
    // A body practically on the lowered centre has no direction to normalise, so it is pushed
    // straight up.
    direction = length > 1e-5f ? direction / length : Vector3::up();
    AddForce(id, direction * (power * falloff), kind);
}

void PhysicsScene::Sleep(BodyId id) {
    if (m_Impl->RefusedWhileLocked("Sleep")) return;
    BodyRec* b = m_Impl->Body(id);
    if (!b || b->settings.isKinematic) return;
    btRigidBody& rb = *b->rigidBody;
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    // Forces gathered since the last step would otherwise still act once the body wakes.
    rb.clearForces();
    // Asleep, a body is no longer pushed out of what it overlaps: one that landed a little buried would stay
    // buried. It is moved out first; one that cannot be (wedged between colliders) stays awake for the solver.
    if (rb.getActivationState() != ISLAND_SLEEPING && !m_Impl->PushOut(*b)) {
        rb.activate(true);
        return;
    }
    rb.forceActivationState(ISLAND_SLEEPING);
}

void PhysicsScene::WakeUp(BodyId id) {
    if (m_Impl->RefusedWhileLocked("WakeUp")) return;
    BodyRec* b = m_Impl->Body(id);
    if (b && !b->settings.isKinematic) b->rigidBody->activate(true);
}

bool PhysicsScene::IsSleeping(BodyId id) const {
    BodyRec* b = m_Impl->Body(id);
    // False for an unknown id, and for kinematic bodies, which are held in DISABLE_DEACTIVATION.
    return b && b->rigidBody->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace engine::physics
