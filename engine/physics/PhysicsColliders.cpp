// Colliders: creating and destroying them, placing them in the Bullet world (as objects of their own or
// as children of a body's compound shape), and changing their pose, layer, trigger flag and body.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/internal/BulletScene.h"

namespace engine::physics {

namespace {

// Edits resolve an id to its ColliderRec, and those that change shape, scale, trigger flag or body
// take the collider out of the world, alter the record and put it back. AddToWorld and
// RemoveFromWorld thus hold the two ways of placing it: a standalone collider has a
// btCollisionObject, while another is a child shape whose childIndex must name the same slot in
// the body's compound and in its children list. The edits are refused while the scene is locked,
// and an id that no longer resolves changes nothing.
bool SamePose(const Pose& a, const Pose& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.position.z == b.position.z &&
           a.rotation.x == b.rotation.x && a.rotation.y == b.rotation.y && a.rotation.z == b.rotation.z &&
           a.rotation.w == b.rotation.w && a.scale.x == b.scale.x && a.scale.y == b.scale.y &&
           a.scale.z == b.scale.z;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Placing colliders in the world

void PhysicsScene::Impl::AddToWorld(ColliderRec& c) {
    // Callers need not check the state first: a second add does nothing, and a disabled collider
    // stays out. SetEnabled must therefore set the flag before it calls this.
    if (!c.alive || !c.enabled || c.inWorld) return;
    if (c.standalone()) {
        // The object survives RemoveFromWorld and is reused, so what follows is set afresh from
        // the record; the shape may have been rebuilt since the last add.
        if (!c.object) c.object = std::make_unique<btCollisionObject>();
        c.object->setCollisionShape(c.shape.get());
        c.object->setUserIndex(static_cast<int>(c.index));
        c.object->setUserIndex2(kColliderObject);
        c.object->setFriction(kFriction);
        // A solid collider that follows a body counts as kinematic, so what it touches wakes up.
        int flags = c.followsBody ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (c.edgeInfo) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        c.object->setCollisionFlags(flags);
        c.object->setWorldTransform(PoseTransform(c.pose) * c.offset);
        // The collider's place in its body's frame. With both unrotated, a body at x = 10 and a
        // collider at x = 12 give x = 2.
        if (c.body != kNone) c.bodyLocal = BodyTransform(m_Bodies[c.body]).inverse() * c.object->getWorldTransform();
        // Static objects stay asleep so the broadphase leaves them alone until they move.
        c.object->forceActivationState(ISLAND_SLEEPING);
        // Added last, because the layer filter recognises an object by its user index and tag, and
        // its broadphase bounds come from the shape and transform.
        m_World->addCollisionObject(c.object.get());
    } else {
        BodyRec& b = m_Bodies[c.body];
        // With no children listed, a shape in the compound is only a filler. It has to go first,
        // or the new child would sit in compound slot 1 while childIndex says 0.
        if (b.children.empty() && b.compound->getNumChildShapes() > 0) b.compound->removeChildShapeByIndex(0);
        btTransform local = BodyTransform(b).inverse() * PoseTransform(c.pose) * c.offset;
        b.compound->addChildShape(local, c.shape.get());
        // The size before the push is the slot addChildShape has just filled.
        c.childIndex = static_cast<int>(b.children.size());
        b.children.push_back(c.index);
        RebuildBody(b);
    }
    c.inWorld = true;
}

void PhysicsScene::Impl::RemoveFromWorld(ColliderRec& c) {
    if (!c.inWorld) return;
    c.inWorld = false;
    if (c.object && c.object->getBroadphaseHandle()) {
        m_World->removeCollisionObject(c.object.get());
        return;
    }
    if (c.body == kNone || c.childIndex < 0) return;
    BodyRec& b = m_Bodies[c.body];
    const auto index = static_cast<size_t>(c.childIndex);
    // Bullet fills the gap with the last child instead of shifting the rest, so at most one other
    // collider changes its slot.
    b.compound->removeChildShapeByIndex(c.childIndex);
    // The compound moved its last child into the gap; mirror that.
    b.children[index] = b.children.back();
    b.children.pop_back();
    // Removing slot 1 from children 7, 4, 9 leaves 7, 9, and collider 9 goes from childIndex 2 to
    // 1. If the removed child was the last, index equals the new size and no one has moved.
    if (index < b.children.size()) m_Colliders[b.children[index]].childIndex = static_cast<int>(index);
    c.childIndex = -1;
    RebuildBody(b);
}

// ---------------------------------------------------------------------------------------------
// Public interface

ColliderId PhysicsScene::CreateCollider(const ShapeDesc& shape, const Pose& objectPose, void* user) {
    if (m_Impl->RefusedWhileLocked("CreateCollider")) return {};
    Impl& s = *m_Impl;
    ColliderRec& c = s.m_Colliders.Create();
    c.scene = &s;
    c.desc = shape;
    c.pose = objectPose;
    c.user = user;
    // BuildShape gets nothing but the record, so description and pose must be in it by now, and
    // AddToWorld in turn needs the finished shape.
    s.BuildShape(c);
    s.AddToWorld(c);
    return c.id();
}

void PhysicsScene::DestroyCollider(ColliderId id) {
    if (m_Impl->RefusedWhileLocked("DestroyCollider")) return;
    Impl& s = *m_Impl;
    ColliderRec* c = s.Collider(id);
    if (!c) return;
    // Queues the exit reports while the record still exists; GatherContacts delivers them after
    // the next step.
    s.BreakPairsOf(c->index);
    s.RemoveFromWorld(*c);
    if (c->body != kNone) {
        auto& attached = s.m_Bodies[c->body].attached;
        attached.erase(std::remove(attached.begin(), attached.end(), c->index), attached.end());
    }
    // Ignored pairs are keyed by bare index. One left behind would apply to a later collider that
    // is given the same index.
    for (auto it = s.m_IgnoredPairs.begin(); it != s.m_IgnoredPairs.end();)
        it = (it->a == c->index || it->b == c->index) ? s.m_IgnoredPairs.erase(it) : std::next(it);
    s.m_Colliders.Destroy(*c);
}

bool PhysicsScene::IsValid(ColliderId id) const { return m_Impl->Collider(id) != nullptr; }

void* PhysicsScene::GetUser(ColliderId id) const {
    ColliderRec* c = m_Impl->Collider(id);
    return c ? c->user : nullptr;
}

void PhysicsScene::SetShape(ColliderId id, const ShapeDesc& shape) {
    if (m_Impl->RefusedWhileLocked("SetShape")) return;
    ColliderRec* c = m_Impl->Collider(id);
    if (!c) return;
    const bool wasIn = c->inWorld;
    // The world or the compound holds a bare pointer to the old shape, so the collider comes out
    // before BuildShape replaces it. Its touching pairs are kept: a contact still there after the
    // next step is reported as a stay.
    m_Impl->RemoveFromWorld(*c);
    c->desc = shape;
    m_Impl->BuildShape(*c);
    if (wasIn) m_Impl->AddToWorld(*c);
}

// Shortcut for a collider carried along by its body. The new pose is not compared with the body's
// transform, so the caller must pass one that has moved with the body; a changed scale or another
// offset goes the full way through SetColliderPose.
void PhysicsScene::SetColliderPoseWithItsBody(ColliderId id, const Pose& pose) {
    if (m_Impl->RefusedWhileLocked("SetColliderPose")) return;
    ColliderRec* c = m_Impl->Collider(id);
    if (c && !c->standalone() && c->body != kNone && c->pose.scale.x == pose.scale.x &&
        c->pose.scale.y == pose.scale.y && c->pose.scale.z == pose.scale.z &&
        Usable(pose.position, pose.rotation, "a collider's pose")) {
        // On its body's own object it sits at its offset on the body, once placed there (it may have been attached
        // from an older pose): then nothing but the pose to record.
        const btTransform& current = m_Impl->m_Bodies[c->body].compound->getChildTransform(c->childIndex);
        // Squared lengths: 1e-10 allows a shift of 1e-5 units, and 1e-12 below allows 1e-6 in each
        // row of the rotation.
        bool atOffset = (current.getOrigin() - c->offset.getOrigin()).length2() < 1e-10f;
        for (int row = 0; row < 3 && atOffset; ++row)
            atOffset = (current.getBasis()[row] - c->offset.getBasis()[row]).length2() < 1e-12f;
        if (atOffset) {
            c->pose = pose;
            return;
        }
    }
    SetColliderPose(id, pose);
}

void PhysicsScene::SetColliderPose(ColliderId id, const Pose& pose) {
    if (m_Impl->RefusedWhileLocked("SetColliderPose")) return;
    Impl& s = *m_Impl;
    ColliderRec* c = s.Collider(id);
    if (!c || SamePose(c->pose, pose)) return;
    // A refused pose is dropped whole, so the old position, rotation and scale stay together.
    if (!Usable(pose.position, pose.rotation, "a collider's pose") || !Usable(pose.scale, "a collider's scale")) return;
    const bool rescaled = c->pose.scale.x != pose.scale.x || c->pose.scale.y != pose.scale.y ||
                          c->pose.scale.z != pose.scale.z;
    c->pose = pose;
    // Out of the world the pose only needs recording, as AddToWorld works out the transform from
    // it. A new scale still needs a new shape, because AddToWorld doesn't build one.
    if (!c->inWorld) {
        if (rescaled) s.BuildShape(*c);
        return;
    }
    if (rescaled) {
        s.RemoveFromWorld(*c);
        s.BuildShape(*c);
        s.AddToWorld(*c);
        return;
    }
    if (c->standalone()) {
        if (c->body != kNone) {
            // A body's trigger: remember its place relative to the body.
            c->object->setWorldTransform(PoseTransform(pose) * c->offset);
            c->bodyLocal = s.BodyTransform(s.m_Bodies[c->body]).inverse() * c->object->getWorldTransform();
        } else {
            c->object->setWorldTransform(PoseTransform(pose) * c->offset);
        }
        // The object sleeps, so its bounds are refreshed by hand; otherwise the broadphase could
        // go on finding it at its old place.
        s.m_World->updateSingleAabb(c->object.get());
    } else {
        BodyRec& b = s.m_Bodies[c->body];
        const btTransform local = s.BodyTransform(b).inverse() * PoseTransform(pose) * c->offset;
        // The rotations are compared by the absolute dot product because q and -q are the same
        // rotation; the limit lets through a turn of about 0.05 degrees.
        const btTransform& current = b.compound->getChildTransform(c->childIndex);
        // Moving with its body leaves the collider where it was on the body: nothing to do.
        if ((local.getOrigin() - current.getOrigin()).length2() < 1e-10f &&
            std::fabs(local.getRotation().dot(current.getRotation())) > 1 - 1e-7f)
            return;
        b.compound->updateChildTransform(c->childIndex, local);
        s.RebuildBody(b);
    }
}

void PhysicsScene::SetLayer(ColliderId id, int layer) {
    if (m_Impl->RefusedWhileLocked("SetLayer")) return;
    ColliderRec* c = m_Impl->Collider(id);
    if (!c) return;
    if (layer < 0 || layer >= kLayerCount) {
        Log::Error("Collider: layer {} is outside 0..31; kept layer {}", layer, c->layer);
        return;
    }
    if (c->layer == layer) return;
    c->layer = layer;
    // The filter reads the layer of an own-object collider directly, but for a compound it reads
    // the body's combined layerBits and layerMask, so there the body is rebuilt.
    if (c->object && c->inWorld) m_Impl->Refilter(c->object.get());
    else if (c->body != kNone && c->inWorld) m_Impl->RebuildBody(m_Impl->m_Bodies[c->body]);
}

void PhysicsScene::SetTrigger(ColliderId id, bool isTrigger) {
    if (m_Impl->RefusedWhileLocked("SetTrigger")) return;
    ColliderRec* c = m_Impl->Collider(id);
    if (!c || c->trigger == isTrigger) return;
    // Touching pairs carry the trigger flag they began with. Ending them here gives an exit of the
    // old kind, and an enter of the new kind if the two still overlap after the next step.
    m_Impl->BreakPairsOf(c->index);
    const bool wasIn = c->inWorld;
    // Removal comes before the flag changes, so it undoes the placement made under the old one.
    m_Impl->RemoveFromWorld(*c);
    c->trigger = isTrigger;
    if (c->desc.kind == ShapeKind::Mesh) m_Impl->BuildShape(*c);
    if (wasIn) m_Impl->AddToWorld(*c);
}

void PhysicsScene::SetEnabled(ColliderId id, bool enabled) {
    if (m_Impl->RefusedWhileLocked("SetEnabled")) return;
    ColliderRec* c = m_Impl->Collider(id);
    if (!c || c->enabled == enabled) return;
    c->enabled = enabled;
    if (enabled) {
        m_Impl->AddToWorld(*c);
    } else {
        // Without this, a collider switched off and on again between two steps would be reported
        // as a stay, with no exit in between.
        m_Impl->BreakPairsOf(c->index);
        m_Impl->RemoveFromWorld(*c);
    }
}

void PhysicsScene::AttachToBody(ColliderId id, BodyId bodyId) {
    if (m_Impl->RefusedWhileLocked("AttachToBody")) return;
    Impl& s = *m_Impl;
    ColliderRec* c = s.Collider(id);
    if (!c) return;
    BodyRec* b = s.Body(bodyId);
    // A body id that doesn't resolve means detaching: the target becomes kNone.
    const uint32_t target = b ? bodyId.index : kNone;
    if (c->body == target) return;
    s.BreakPairsOf(c->index);
    s.RemoveFromWorld(*c);
    if (c->body != kNone) {
        auto& attached = s.m_Bodies[c->body].attached;
        attached.erase(std::remove(attached.begin(), attached.end(), c->index), attached.end());
    }
    // Only after RemoveFromWorld, which needs the object to take it out of the world. If the
    // collider is now standalone, AddToWorld makes a new one.
    c->object.reset();
    c->body = target;
    if (b) b->attached.push_back(c->index);
    s.BuildShape(*c);  // a mesh turns convex on a body
    s.AddToWorld(*c);
}

BodyId PhysicsScene::GetBody(ColliderId id) const {
    ColliderRec* c = m_Impl->Collider(id);
    if (!c || c->body == kNone) return {};
    return m_Impl->m_Bodies[c->body].id();
}

Bounds PhysicsScene::GetBounds(ColliderId id) const {
    ColliderRec* c = m_Impl->Collider(id);
    if (!c || !c->inWorld) return {};
    btVector3 lo, hi;
    // Worked out from the shape and its transform instead of read from the broadphase, so it
    // doesn't depend on a step having run.
    c->shape->getAabb(m_Impl->ColliderWorldTransform(*c), lo, hi);
    Bounds b;
    b.SetMinMax(FromBt(lo), FromBt(hi));
    return b;
}

Vector3 PhysicsScene::ClosestPoint(ColliderId id, Vector3 point) const {
    ColliderRec* c = m_Impl->Collider(id);
    // The solver handles convex shapes only; for others the point comes back unchanged, just as
    // for a point inside.
    if (!c || !c->shape->isConvex()) return point;
    btGjkEpaSolver2::sResults result;
    // The point is treated as a sphere of radius 0. A positive distance means it lies outside, and
    // witnesses[0] is then the nearest point on the collider.
    btScalar d = btGjkEpaSolver2::SignedDistance(ToBt(point), 0, static_cast<btConvexShape*>(c->shape.get()),
                                                 m_Impl->ColliderWorldTransform(*c), result);
    return d > 0 ? FromBt(result.witnesses[0]) : point;
}

}  // namespace engine::physics
