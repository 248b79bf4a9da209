/*
 * Static entry points for physics queries and settings, all answered by the current PhysicsWorld
 * and its scene. A query syncs the world, builds a filter from the layer mask and trigger option,
 * asks the scene, and translates the ids it gets back into components. Some calls only reshape
 * others: Linecast becomes a Raycast, and SphereCastNonAlloc copies from SphereCastAll. The
 * registrations at the end expose the fields of the layer mask, colliders and rigidbody to
 * reflection.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

// Looked up anew on each call, so no function here holds on to a world between calls.
PhysicsWorld& Current() { return PhysicsWorld::Current(); }

// The cast keeps the bit pattern, so a mask of -1 turns into all 32 bits set and lets every layer
// through. Collide includes triggers whatever the world's flag says, UseGlobal follows that flag,
// and any other value leaves triggers out.
physics::QueryFilter FilterFor(const PhysicsWorld& world, int layerMask, QueryTriggerInteraction triggers) {
    physics::QueryFilter filter;
    filter.layerMask = static_cast<uint32_t>(layerMask);
    filter.hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                         (triggers == QueryTriggerInteraction::UseGlobal && world.queriesHitTriggers);
    return filter;
}

// An id that no longer maps to a component gives a hit with null collider and rigidbody, but its
// point, normal, distance and triangle are still filled in. A static collider gives a null
// rigidbody too.
RaycastHit ToHit(const PhysicsWorld& world, const physics::QueryHit& h) {
    RaycastHit hit;
    Collider* collider = world.ColliderOf(h.collider);
    hit.collider = collider;
    hit.rigidbody = collider ? collider->attachedRigidbody() : nullptr;
    hit.point = h.point;
    hit.normal = h.normal;
    hit.distance = h.distance;
    hit.triangleIndex = h.triangleIndex;
    return hit;
}

// One result per scene hit, in the scene's order; hits without a component are kept, unlike in
// OverlapSphere.
std::vector<RaycastHit> ToHits(const PhysicsWorld& world, const std::vector<physics::QueryHit>& found) {
    std::vector<RaycastHit> hits;
    hits.reserve(found.size());
    for (const auto& h : found) hits.push_back(ToHit(world, h));
    return hits;
}

}  // namespace

Transform* RaycastHit::transform() const {
    if (Rigidbody* body = rigidbody.get()) return &body->transform();
    return collider ? &collider->transform() : nullptr;
}

// This is the object holding the collider. It can differ from the owner of transform(), which
// prefers the body: for a collider on a child of a rigidbody, this gives the child and transform()
// gives the body's.
GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }

// Layers 3 and 5 give 8 | 32 = 40. Unknown names are skipped with a warning, so an empty list or
// one with only unknown names gives 0, a mask that matches no layer.
int LayerMask::GetMask(std::initializer_list<std::string> layerNames) {
    int mask = 0;
    for (const std::string& name : layerNames) {
        int layer = Layers::NameToLayer(name);
        if (layer < 0) {
            Log::Warning("LayerMask.GetMask: no layer is named '{}'", name);
            continue;
        }
        mask |= 1 << layer;
    }
    return mask;
}

int LayerMask::NameToLayer(const std::string& layerName) { return Layers::NameToLayer(layerName); }
std::string LayerMask::LayerToName(int layer) { return Layers::LayerToName(layer); }

Vector3 Physics::gravity() { return Current().scene().gravity(); }
void Physics::SetGravity(Vector3 g) { Current().scene().SetGravity(g); }
// The flag lives on the world rather than in the scene. FilterFor reads it for each query, so a
// change takes effect from the next one.
bool Physics::queriesHitTriggers() { return Current().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { Current().queriesHitTriggers = hit; }

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    RaycastHit ignored;
    return Raycast(origin, direction, ignored, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    PhysicsWorld& world = Current();
    world.SyncForQuery();
    physics::QueryHit h;
    if (!world.scene().Raycast(origin, direction, maxDistance, FilterFor(world, layerMask, triggers), h)) {
        // A miss clears the caller's struct, so a reused hitInfo can't show the result of an
        // earlier query.
        hitInfo = RaycastHit{};
        return false;
    }
    hitInfo = ToHit(world, h);
    return true;
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    PhysicsWorld& world = Current();
    world.SyncForQuery();
    std::vector<physics::QueryHit> found;
    world.scene().RaycastAll(origin, direction, maxDistance, FilterFor(world, layerMask, triggers), found);
    // Nothing is sorted here; callers that need the nearest hit first depend on the order the
    // scene delivers.
    return ToHits(world, found);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                         int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld& world = Current();
    world.SyncForQuery();
    physics::QueryHit h;
    if (!world.scene().SphereCast(origin, radius, direction, maxDistance, FilterFor(world, layerMask, triggers), h)) {
        hitInfo = RaycastHit{};
        return false;
    }
    hitInfo = ToHit(world, h);
    return true;
}

std::vector<RaycastHit> Physics::SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                               int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld& world = Current();
    world.SyncForQuery();
    std::vector<physics::QueryHit> found;
    world.scene().SphereCastAll(origin, radius, direction, maxDistance, FilterFor(world, layerMask, triggers), found);
    return ToHits(world, found);
}

// Gathers all hits first, then copies as many as fit: 12 hits into a span of 8 return 8, and the
// other 4 are dropped. With fewer hits than room, entries past the returned count keep their old
// contents, so read only up to that count.
int Physics::SphereCastNonAlloc(Vector3 origin, float radius, Vector3 direction, std::span<RaycastHit> results,
                                float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> all = SphereCastAll(origin, radius, direction, maxDistance, layerMask, triggers);
    const size_t count = std::min(all.size(), results.size());
    std::copy_n(all.begin(), count, results.begin());
    return static_cast<int>(count);
}

bool Physics::Linecast(Vector3 start, Vector3 end, int layerMask, QueryTriggerInteraction triggers) {
    RaycastHit ignored;
    return Linecast(start, end, ignored, layerMask, triggers);
}

bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hitInfo, int layerMask,
                       QueryTriggerInteraction triggers) {
    // The difference serves as direction, without being normalized, and its length as the reach.
    // From (0, 0, 0) to (0, 3, 4) the ray may travel 5 units, which keeps colliders beyond the end
    // point out.
    Vector3 along = end - start;
    return Raycast(start, along, hitInfo, along.magnitude(), layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 position, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    PhysicsWorld& world = Current();
    world.SyncForQuery();
    std::vector<physics::ColliderId> ids;
    world.scene().OverlapSphere(position, radius, FilterFor(world, layerMask, triggers), ids);
    std::vector<Collider*> colliders;
    colliders.reserve(ids.size());
    // Ids without a component are left out, so the list may be shorter than what the scene found,
    // but it holds no null pointers.
    for (physics::ColliderId id : ids)
        if (Collider* c = world.ColliderOf(id)) colliders.push_back(c);
    return colliders;
}

int Physics::OverlapSphereNonAlloc(Vector3 position, float radius, std::span<Collider*> results, int layerMask,
                                   QueryTriggerInteraction triggers) {
    PhysicsWorld& world = Current();
    world.SyncForQuery();
    std::vector<physics::ColliderId> ids;
    // The span's size goes along as the result limit. The loop below has no bounds check of its
    // own and relies on the scene returning no more ids than that.
    world.scene().OverlapSphere(position, radius, FilterFor(world, layerMask, triggers), ids, results.size());
    size_t count = 0;
    // The count moves only when a collider is written, so an id without a component leaves no gap
    // in the results.
    for (physics::ColliderId id : ids)
        if (Collider* c = world.ColliderOf(id)) results[count++] = c;
    return static_cast<int>(count);
}

bool Physics::CheckSphere(Vector3 position, float radius, int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld& world = Current();
    world.SyncForQuery();
    return world.scene().CheckSphere(position, radius, FilterFor(world, layerMask, triggers));
}

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    Current().scene().IgnoreCollision(a.colliderId(), b.colliderId(), ignore);
}

bool Physics::GetIgnoreCollision(Collider& a, Collider& b) {
    return Current().scene().GetIgnoreCollision(a.colliderId(), b.colliderId());
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    Current().scene().IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    return Current().scene().GetIgnoreLayerCollision(layer1, layer2);
}

// For callers that want transforms synced at a moment of their choosing; the queries above already
// call SyncForQuery themselves.
void Physics::SyncTransforms() { Current().SyncTransforms(); }

}  // namespace engine

TARROW_REFLECT_STRUCT(engine::LayerMask, [](auto& c) { TARROW_FIELD(value); });
// Registered once on the base type, which the shape types below name as their parent while listing
// only their own fields.
TARROW_REFLECT(engine::Collider, engine::Behaviour, [](auto& c) { TARROW_FIELD(isTrigger); });
TARROW_REFLECT(engine::BoxCollider, engine::Collider, [](auto& c) {
    TARROW_FIELD(center);
    TARROW_FIELD(size);
});
TARROW_REFLECT(engine::SphereCollider, engine::Collider, [](auto& c) {
    TARROW_FIELD(center);
    TARROW_FIELD(radius);
});
TARROW_REFLECT(engine::CapsuleCollider, engine::Collider, [](auto& c) {
    TARROW_FIELD(center);
    TARROW_FIELD(radius);
    TARROW_FIELD(height);
    TARROW_FIELD(direction);
});
// Only the settings are registered. The cached geometry, mesh id and version stay out, since
// Describe rebuilds them from sharedMesh.
TARROW_REFLECT(engine::MeshCollider, engine::Collider, [](auto& c) {
    TARROW_FIELD(sharedMesh);
    TARROW_FIELD(convex);
});
TARROW_REFLECT(engine::TerrainCollider, engine::Collider, [](auto& c) {
    TARROW_FIELD(terrainData);
});
// Besides its fields, the body registers Sleep and WakeUp as named operations.
TARROW_REFLECT(engine::Rigidbody, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(mass);
    TARROW_FIELD(drag);
    TARROW_FIELD(angularDrag);
    TARROW_FIELD(useGravity);
    TARROW_FIELD(isKinematic);
    TARROW_FIELD(detectCollisions);
    TARROW_FIELD(constraints);
    c.op("Sleep", &engine::Rigidbody::Sleep);
    c.op("WakeUp", &engine::Rigidbody::WakeUp);
});
