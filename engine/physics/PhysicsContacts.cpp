// Contacts: which colliders may meet (layer matrix, ignored pairs, Bullet's filter callbacks), and the
// enter, stay and exit reports built from Bullet's contact manifolds after each step.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/internal/BulletScene.h"

namespace engine::physics {

namespace {

// Pairs are judged at two levels: LayerFilter decides for whole objects in the broadphase, and
// ChildPairAllowed for single children, because a body's combined layers can let through a pair of
// which only some children may meet. After a step, GatherContacts turns manifold points into pairs
// of collider ids and compares them with m_Touching, the pairs of the step before, to tell enter,
// stay and exit apart. BreakPairsOf ends pairs between steps and must keep m_TouchingIndex in line
// with m_Touching. Pair keys put the lower collider index first.
const ColliderRec* ShapeOwner(const btCollisionShape* shape) {
    return static_cast<const ColliderRec*>(shape->getUserPointer());
}

// Reads the scene's records anew at each question. Bullet keeps the pairs it has already accepted,
// though, so a change to layers or ignored pairs must also have the affected objects filtered
// again.
struct LayerFilter : btOverlapFilterCallback {
    PhysicsScene::Impl* scene;
    explicit LayerFilter(PhysicsScene::Impl* s) : scene(s) {}

    struct Side {
        const ColliderRec* collider = nullptr;  // own-object collider
        const BodyRec* body = nullptr;          // the body it moves with, if any
        // When set, body is set as well and collider stays null, so the body's combined layers are
        // what counts.
        bool compound = false;
    };
    Side Describe(const btBroadphaseProxy* proxy) const {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        Side side;
        // Left empty, this side makes needBroadphaseCollision refuse the pair.
        if (object->getUserIndex2() == kQueryShapeTag) return side;
        if (object->getUserIndex2() == kBodyObject) {
            side.body = scene->BodyOf(object);
            side.compound = true;
        } else {
            // Child index -1 because the object is the collider's own and has no compound
            // children.
            side.collider = scene->ColliderOf(object, -1);
            if (side.collider && side.collider->body != kNone)
                side.body = &scene->m_Bodies[side.collider->body];
        }
        return side;
    }

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        Side a = Describe(p0), b = Describe(p1);
        if ((!a.collider && !a.compound) || (!b.collider && !b.compound)) return false;  // nothing we know
        if (!a.body && !b.body) return false;          // two static colliders never meet
        if (a.body && a.body == b.body) return false;  // parts of one body
        // Triggers skip the test for a dynamic body, so a kinematic body can set one off.
        const bool trigger = (a.collider && a.collider->trigger) || (b.collider && b.collider->trigger);
        if (!trigger) {
            // Solid contacts need a dynamic body that detects collisions.
            auto dynamic = [](const Side& s) {
                // A collider with its own object doesn't count as dynamic even when the body it
                // follows is, since compound is false for it.
                return s.compound && !s.body->settings.isKinematic && s.body->settings.detectCollisions;
            };
            if (!dynamic(a) && !dynamic(b)) return false;
        }
        // Applies to triggers too: a body that doesn't detect collisions sets off none, and its
        // own triggers report nothing.
        if ((a.body && !a.body->settings.detectCollisions) || (b.body && !b.body->settings.detectCollisions))
            return false;
        auto bits = [&](const Side& s) { return s.compound ? s.body->layerBits : 1u << s.collider->layer; };
        auto mask = [&](const Side& s) {
            return s.compound ? s.body->layerMask : scene->m_LayerCollisionMask[s.collider->layer];
        };
        // Both directions must agree. A collider on layer 3 has bits 8, so the other side's mask
        // needs bit 8 set, and the other way round.
        if (!(bits(a) & mask(b)) || !(bits(b) & mask(a))) return false;
        // The ignore list can be asked only when both sides are single colliders. With a compound
        // involved, ChildPairAllowed decides child by child.
        if (a.collider && b.collider) return scene->Collides(*a.collider, *b.collider);
        return true;
    }
};

}  // namespace

// A body sliding over a mesh would bump on the edges between its triangles; Bullet's edge map turns
// such contact normals back onto the faces.
bool AdjustMeshContact(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                       const btCollisionObjectWrapper* w1, int part1, int index1) {
    // AddToWorld sets this flag on colliders that have edge info. The triangle check matters
    // because the adjustment looks up one triangle by part and index.
    auto smooth = [](const btCollisionObjectWrapper* w) {
        return (w->getCollisionObject()->getCollisionFlags() & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK) &&
               w->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;
    };
    // Bullet expects the mesh side first, with that side's own part and index, hence the swapped
    // arguments.
    if (smooth(w1)) btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
    else if (smooth(w0)) btAdjustInternalEdgeContacts(cp, w0, w1, part0, index0);
    return true;
}

// Colliders of compound children meet only when their layers and the ignore list allow it.
bool ChildPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
    // Tested before the placeholder, so a query shape passes even against a body's filler shape.
    if (s0->getUserIndex() == kQueryShapeTag || s1->getUserIndex() == kQueryShapeTag) return true;
    if (s0->getUserIndex() == kPlaceholderShapeTag || s1->getUserIndex() == kPlaceholderShapeTag) return false;
    const ColliderRec* a = ShapeOwner(s0);
    const ColliderRec* b = ShapeOwner(s1);
    // A shape without an owner is a part of a mesh; the object-level filter judged that pair.
    if (!a || !b) return true;
    return a->scene->Collides(*a, *b);
}

// The filter keeps a bare pointer to the scene, so the scene must outlive it.
std::unique_ptr<btOverlapFilterCallback> MakeLayerFilter(PhysicsScene::Impl& scene) {
    return std::make_unique<LayerFilter>(&scene);
}

bool PhysicsScene::Impl::Collides(const ColliderRec& a, const ColliderRec& b) const {
    if (!a.enabled || !b.enabled) return false;
    // Looking at one row is enough, because IgnoreLayerCollision writes both.
    if (!(m_LayerCollisionMask[a.layer] & (1u << b.layer))) return false;
    // Colliders 9 and 4 give the key {4, 9} in either order.
    PairKey key{std::min(a.index, b.index), std::max(a.index, b.index)};
    return !m_IgnoredPairs.contains(key);
}

void PhysicsScene::Impl::BreakPairsOf(uint32_t colliderIndex) {
    std::vector<TouchingPair> kept;
    kept.reserve(m_Touching.size());
    for (const TouchingPair& p : m_Touching) {
        if (p.a.index == colliderIndex || p.b.index == colliderIndex) {
            ContactEvent e;
            e.phase = ContactPhase::Exit;
            e.trigger = p.trigger;
            e.a = p.a;
            e.b = p.b;
            // Kept until the next GatherContacts, as no report goes out between steps. The event's
            // velocity and contact points stay at their defaults.
            m_PendingExits.push_back(e);
        } else {
            kept.push_back(p);
        }
    }
    // Same size means no pair was dropped, so the positions in the index still hold.
    if (kept.size() == m_Touching.size()) return;
    m_Touching = std::move(kept);
    // Dropping a pair moves the later ones up, so each stored position may be wrong: without the
    // pair at 1, the one at 2 is now at 1.
    m_TouchingIndex.Clear();
    for (size_t i = 0; i < m_Touching.size(); ++i)
        m_TouchingIndex.TryEmplace({std::min(m_Touching[i].a.index, m_Touching[i].b.index),
                                    std::max(m_Touching[i].a.index, m_Touching[i].b.index)},
                                   i);
}

void PhysicsScene::Impl::GatherContacts() {
    // Exits queued between steps go out first, so a pair that was broken and touches again gives
    // its exit before its new enter.
    m_Events.assign(m_PendingExits.begin(), m_PendingExits.end());
    m_PendingExits.clear();
    m_EventPoints.clear();
    m_RawPoints.clear();
    std::vector<TouchingPair>& now = m_NowPairs;
    now.clear();
    m_NowIndex.Clear();
    std::vector<uint32_t>& pointCounts = m_PointCounts;
    pointCounts.clear();

    const int manifolds = m_Dispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* manifold = m_Dispatcher->getManifoldByIndexInternal(m);
        const btCollisionObject* objA = manifold->getBody0();
        const btCollisionObject* objB = manifold->getBody1();
        // One pair per manifold unless a body's compound meets several colliders: remember the last.
        ColliderRec *lastA = nullptr, *lastB = nullptr;
        size_t lastPair = 0;
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& pt = manifold->getContactPoint(p);
            ColliderRec* ca = ColliderOf(objA, pt.m_index0);
            ColliderRec* cb = ColliderOf(objB, pt.m_index1);
            if (!ca || !cb || ca == cb || !ca->inWorld || !cb->inWorld) continue;
            const bool trigger = ca->trigger || cb->trigger;
            // Bullet also keeps points that are still a small gap apart. Solid pairs count as
            // touching with those, triggers don't.
            if (trigger && pt.getDistance() > 0) continue;  // triggers need a real overlap
            // Pairs are ordered by index, not by Bullet's order: collider 9 on objA and 4 on objB
            // make a = 4, b = 9, and the normal is turned round to match.
            const bool flip = ca->index > cb->index;
            size_t pair;
            if (ca == lastA && cb == lastB) {
                pair = lastPair;
            } else {
                // Asked for the two colliders themselves, since a body's object may have passed on
                // the layers of its other children. A refused pair isn't remembered, so its next
                // point is asked about again.
                if (!Collides(*ca, *cb)) continue;
                PairKey key{flip ? cb->index : ca->index, flip ? ca->index : cb->index};
                // If the pair is already known from another manifold, place is its existing
                // position and the points are added to it.
                const auto [place, inserted] = m_NowIndex.TryEmplace(key, now.size());
                if (inserted) {
                    now.push_back({flip ? cb->id() : ca->id(), flip ? ca->id() : cb->id(), trigger});
                    pointCounts.push_back(0);
                }
                pair = place;
                lastA = ca;
                lastB = cb;
                lastPair = pair;
            }
            // A trigger pair is recorded without points, so its event has a pointCount of 0.
            if (trigger) continue;
            // Bullet's normal points from B toward A; ours from the pair's b toward its a.
            const btVector3 normal = flip ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
            const btVector3 point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
            m_RawPoints.push_back({static_cast<uint32_t>(pair), {FromBt(point), FromBt(normal), pt.getDistance()}});
            ++pointCounts[pair];
        }
    }

    // Lay the points out pair by pair.
    std::vector<uint32_t>& firstPoint = m_FirstPoint;
    // Running totals, with one extra entry for the end: counts 2, 0, 3 give 0, 2, 2, 5, so the
    // third pair's points start at 2.
    firstPoint.assign(now.size() + 1, 0);
    for (size_t i = 0; i < now.size(); ++i) firstPoint[i + 1] = firstPoint[i] + pointCounts[i];
    m_EventPoints.resize(m_RawPoints.size());
    {
        std::vector<uint32_t>& cursor = m_Cursor;
        // A copy, because each write moves its pair's cursor on while firstPoint is still needed
        // for the events below.
        cursor.assign(firstPoint.begin(), firstPoint.end() - 1);
        for (const RawPoint& r : m_RawPoints) m_EventPoints[cursor[r.pair]++] = r.data;
    }

    auto velocityOf = [&](ColliderId id) {
        const ColliderRec* c = Collider(id);
        // A collider without a body, or one whose id no longer resolves, counts as standing still.
        if (!c || c->body == kNone) return btVector3(0, 0, 0);
        return m_Bodies[c->body].velocityBefore;
    };
    for (size_t i = 0; i < now.size(); ++i) {
        const TouchingPair& p = now[i];
        ContactEvent e;
        const size_t* old = m_TouchingIndex.Find({p.a.index, p.b.index});
        // The index key alone isn't enough: if another collider now has that index, the ids differ
        // and the contact is an enter.
        const bool stays = old && m_Touching[*old].a == p.a && m_Touching[*old].b == p.b;
        e.phase = stays ? ContactPhase::Stay : ContactPhase::Enter;
        e.trigger = p.trigger;
        e.a = p.a;
        e.b = p.b;
        // The velocity of b as seen from a: with a at rest and b falling at 3, it is 3 downward.
        e.relativeVelocity = FromBt(velocityOf(p.b) - velocityOf(p.a));
        e.firstPoint = firstPoint[i];
        e.pointCount = pointCounts[i];
        m_Events.push_back(e);
    }
    for (const TouchingPair& p : m_Touching) {
        // Here the index is enough, because DestroyCollider has already moved its pairs to
        // m_PendingExits.
        if (m_NowIndex.Contains({p.a.index, p.b.index})) continue;
        ContactEvent e;
        e.phase = ContactPhase::Exit;
        e.trigger = p.trigger;
        e.a = p.a;
        e.b = p.b;
        e.relativeVelocity = FromBt(velocityOf(p.b) - velocityOf(p.a));
        m_Events.push_back(e);
    }
    // This step's pairs become what the next step is compared with, and the old storage is reused
    // then. The index holds positions in this list, so the two must be swapped together.
    std::swap(m_Touching, now);
    m_TouchingIndex.Swap(m_NowIndex);
}

// ---------------------------------------------------------------------------------------------
// Public interface

void PhysicsScene::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (m_Impl->RefusedWhileLocked("IgnoreLayerCollision")) return;
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) {
        Log::Error("Physics.IgnoreLayerCollision: layer {} or {} is outside 0..31", a, b);
        return;
    }
    // For layers 3 and 5, row 3 changes bit 5 and row 5 changes bit 3. Collides and
    // GetIgnoreLayerCollision rely on the matrix staying symmetric like this.
    auto set = [&](int x, int y) {
        if (ignore) m_Impl->m_LayerCollisionMask[x] &= ~(1u << y);
        else m_Impl->m_LayerCollisionMask[x] |= 1u << y;
    };
    set(a, b);
    set(b, a);
    // The filter uses each body's own layerMask, not the matrix, so the bodies have to be brought
    // up to date.
    m_Impl->m_Bodies.ForEachAlive([&](BodyRec& body) { m_Impl->RebuildBody(body); });
    m_Impl->m_FiltersDirty = true;
}

bool PhysicsScene::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
    return !(m_Impl->m_LayerCollisionMask[a] & (1u << b));
}

void PhysicsScene::IgnoreCollision(ColliderId a, ColliderId b, bool ignore) {
    if (m_Impl->RefusedWhileLocked("IgnoreCollision")) return;
    ColliderRec* ca = m_Impl->Collider(a);
    ColliderRec* cb = m_Impl->Collider(b);
    if (!ca || !cb || ca == cb) return;
    PairKey key{std::min(a.index, b.index), std::max(a.index, b.index)};
    if (ignore) m_Impl->m_IgnoredPairs.insert(key);
    else m_Impl->m_IgnoredPairs.erase(key);
    // Bullet pairs whole objects, so for a child shape the body's object is filtered again.
    // Touching pairs need no separate step: GatherContacts drops an ignored pair and reports its
    // exit.
    for (ColliderRec* c : {ca, cb}) {
        if (c->object) m_Impl->Refilter(c->object.get());
        else if (c->body != kNone) m_Impl->Refilter(m_Impl->m_Bodies[c->body].rigidBody.get());
    }
}

bool PhysicsScene::GetIgnoreCollision(ColliderId a, ColliderId b) const {
    return m_Impl->m_IgnoredPairs.contains({std::min(a.index, b.index), std::max(a.index, b.index)});
}

}  // namespace engine::physics
