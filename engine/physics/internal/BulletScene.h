// Private to engine/physics: the Bullet objects behind PhysicsScene and the bookkeeping that maps
// them back to collider and body ids. Only the module's .cpp files include this.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <cmath>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/physics/PhysicsScene.h"
#include "engine/physics/internal/SlotPool.h"

namespace engine::physics {

constexpr uint32_t kNone = UINT32_MAX;
// User index of shapes that belong to a query, not to a collider.
constexpr int kQueryShapeTag = -2;
// User index of the stand-in shape of a body without solid colliders.
constexpr int kPlaceholderShapeTag = -3;

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(Vector3 p, Quaternion q) { return btTransform(ToBt(q).normalized(), ToBt(p)); }

// Kind tags in btCollisionObject::getUserIndex2().
constexpr int kColliderObject = 1;
constexpr int kBodyObject = 2;
constexpr float kFriction = 0.6f;

inline btTransform PoseTransform(const Pose& p) { return ToBt(p.position, p.rotation); }

inline bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Finite(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// Bullet drops a body whose bounds overflow; refuse such values before they reach it (logs why).
bool Usable(Vector3 v, const char* what);
bool Usable(Vector3 p, Quaternion q, const char* what);

// The contact filters Bullet consults (PhysicsContacts.cpp): which objects may meet, which children of
// compound shapes may meet, and the smoothing of contacts on the inner edges of meshes.
std::unique_ptr<btOverlapFilterCallback> MakeLayerFilter(PhysicsScene::Impl& scene);
bool ChildPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1);
bool AdjustMeshContact(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                       const btCollisionObjectWrapper* w1, int part1, int index1);

struct ColliderRec : PooledRecord<ColliderId> {
    PhysicsScene::Impl* scene = nullptr;
    ShapeDesc desc;
    Pose pose;
    int layer = 0;
    bool trigger = false;
    bool enabled = true;
    void* user = nullptr;
    uint32_t body = kNone;

    // Bullet side.
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::unique_ptr<btTriangleInfoMap> edgeInfo;  // smooths contacts across a mesh's inner edges
    std::vector<btScalar> meshVertices;  // scaled, x y z per vertex
    std::vector<int> meshIndices;        // wound for the scale's handedness
    std::vector<float> heights;
    btTransform offset = btTransform::getIdentity();  // shape placement in the object's frame
    // Own collision object, when standalone().
    std::unique_ptr<btCollisionObject> object;
    int childIndex = -1;  // in the body's compound, for a solid collider of a body
    btTransform bodyLocal = btTransform::getIdentity();  // standalone on a body: its place on the body
    bool inWorld = false;

    // A concave mesh on a kinematic body keeps its triangles: it moves as its own object beside the body.
    bool followsBody = false;

    // Its own collision object (static, trigger, or following a body) rather than a child of a body's shape.
    bool standalone() const { return body == kNone || trigger || followsBody; }
    bool concave() const { return shape && shape->isConcave(); }
};

struct BodyRec : PooledRecord<BodyId> {
    BodySettings settings;
    void* user = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    // Stands in for the shape of a body without solid colliders; it never touches anything.
    std::unique_ptr<btSphereShape> placeholder;
    std::unique_ptr<btRigidBody> rigidBody;
    std::vector<uint32_t> children;  // solid colliders in compound order
    std::vector<uint32_t> attached;  // every attached collider, triggers too
    uint32_t layerBits = 0;          // layers of the solid children
    uint32_t layerMask = 0;          // layers those children collide with
    bool hasMove = false;
    btTransform moveTarget = btTransform::getIdentity();
    btVector3 velocityBefore{0, 0, 0};
    btScalar sweepRadius = 0;  // half the body's thinnest extent; 0 without solid colliders
};

struct PairKey {
    uint32_t a, b;  // collider indices, a < b
    bool operator==(const PairKey&) const = default;
};
struct PairKeyHash {
    size_t operator()(const PairKey& k) const { return (static_cast<size_t>(k.a) << 32) ^ k.b; }
};

// Pairs to their place in a list, rebuilt every step: open addressing in one kept array, so a step that finds the
// same number of pairs as the last allocates nothing.
class PairIndex {
public:
    // The place of `key`, inserting `place` for it when absent; whether it was inserted.
    std::pair<size_t, bool> TryEmplace(const PairKey& key, size_t place) {
        if ((m_Count + 1) * 2 > m_Slots.size()) Grow();
        for (size_t i = Slot(key);; i = (i + 1) & (m_Slots.size() - 1)) {
            Entry& e = m_Slots[i];
            if (!e.used) {
                e = {key, place, true};
                ++m_Count;
                return {place, true};
            }
            if (e.key == key) return {e.place, false};
        }
    }
    const size_t* Find(const PairKey& key) const {
        if (m_Slots.empty()) return nullptr;
        for (size_t i = Slot(key);; i = (i + 1) & (m_Slots.size() - 1)) {
            const Entry& e = m_Slots[i];
            if (!e.used) return nullptr;
            if (e.key == key) return &e.place;
        }
    }
    bool Contains(const PairKey& key) const { return Find(key) != nullptr; }
    void Clear() {
        if (m_Count) std::fill(m_Slots.begin(), m_Slots.end(), Entry{});
        m_Count = 0;
    }
    void Swap(PairIndex& other) noexcept {
        m_Slots.swap(other.m_Slots);
        std::swap(m_Count, other.m_Count);
    }

private:
    struct Entry {
        PairKey key{};
        size_t place = 0;
        bool used = false;
    };
    size_t Slot(const PairKey& key) const {
        return (PairKeyHash{}(key) * 0x9E3779B97F4A7C15ull >> 20) & (m_Slots.size() - 1);
    }
    void Grow() {
        std::vector<Entry> old;
        old.swap(m_Slots);
        m_Slots.assign(std::max<size_t>(64, old.size() * 2), Entry{});
        m_Count = 0;
        for (const Entry& e : old)
            if (e.used) TryEmplace(e.key, e.place);
    }
    std::vector<Entry> m_Slots;
    size_t m_Count = 0;
};

struct TouchingPair {
    ColliderId a, b;
    bool trigger = false;
};

struct PhysicsScene::Impl {
    Impl();
    ~Impl();

    std::unique_ptr<btDefaultCollisionConfiguration> m_Configuration;
    std::unique_ptr<btCollisionDispatcher> m_Dispatcher;
    std::unique_ptr<btDbvtBroadphase> m_Broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_Solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_World;
    std::unique_ptr<btOverlapFilterCallback> m_Filter;

    SlotPool<ColliderRec> m_Colliders;
    SlotPool<BodyRec> m_Bodies;

    uint32_t m_LayerCollisionMask[kLayerCount];
    std::unordered_set<PairKey, PairKeyHash> m_IgnoredPairs;
    bool m_FiltersDirty = false;

    std::vector<TouchingPair> m_Touching;  // last step's pairs, in report order
    PairIndex m_TouchingIndex;
    struct FastBody {
        uint32_t body;
        btTransform before;
    };
    std::vector<FastBody> m_FastBodies;  // awake dynamic bodies and their pose before the step
    std::vector<ContactEvent> m_Events;
    std::vector<ContactPointData> m_EventPoints;
    // Scratch of GatherContacts, kept for its capacity.
    struct RawPoint {
        uint32_t pair;
        ContactPointData data;
    };
    std::vector<RawPoint> m_RawPoints;
    std::vector<TouchingPair> m_NowPairs;
    PairIndex m_NowIndex;
    std::vector<uint32_t> m_PointCounts, m_FirstPoint, m_Cursor;  // per pair of the step being gathered
    std::vector<ContactEvent> m_PendingExits;  // pairs broken between steps

    // Set for the whole of Step: Bullet steps, and we walk the body pool, Bullet's objects and its contact
    // manifolds, all of which a change would pull from under us. Reports are handed out after Step returns.
    bool m_Locked = false;
    Function<void()> m_StepProbe;  // see SetStepProbe; run from Bullet's tick callback

    // True, after logging why, when `operation` is called while the scene is locked.
    bool RefusedWhileLocked(const char* operation) const;

    ColliderRec* Collider(ColliderId id) const { return m_Colliders.Find(id); }
    BodyRec* Body(BodyId id) const { return m_Bodies.Find(id); }
    // The collider a Bullet object (and, for a body's compound, a child index) stands for.
    ColliderRec* ColliderOf(const btCollisionObject* object, int childIndex) const;
    BodyRec* BodyOf(const btCollisionObject* object) const;
    bool Collides(const ColliderRec& a, const ColliderRec& b) const;
    bool QueryAccepts(const ColliderRec& c, const QueryFilter& filter) const {
        return c.alive && c.enabled && c.inWorld && (filter.layerMask & (1u << c.layer)) &&
               (filter.hitTriggers || !c.trigger);
    }
    btTransform ColliderWorldTransform(const ColliderRec& c) const;
    btTransform BodyTransform(const BodyRec& b) const { return b.rigidBody->getWorldTransform(); }

    void BuildShape(ColliderRec& c);
    void AddToWorld(ColliderRec& c);
    void RemoveFromWorld(ColliderRec& c);
    void RebuildBody(BodyRec& b);  // mass, inertia, filters after the children changed
    void ApplySettings(BodyRec& b);
    // Moves a body's standalone colliders (triggers, kinematic meshes) along with it.
    void PlaceFollowers(BodyRec& b);
    // A moved kinematic body's box in the broadphase: while the body stays inside the tree's leaf for it the
    // tree is left as it is; leaving it files the body again with room to move (kMoverSlack on every side).
    void UpdateMoverAabb(btCollisionObject& object);
    static constexpr float kMoverSlack = 0.5f;
    void BreakPairsOf(uint32_t colliderIndex);
    void Refilter(btCollisionObject* object);
    void GatherContacts();
    // Stops a body that met something during its step at the contact, not inside it or beyond it.
    void ClampFastMotion();
    // Moves a body out of what it overlaps; false when it is still buried after a few tries.
    bool PushOut(BodyRec& b);
};

}  // namespace engine::physics
