#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/BulletScene.h"

namespace engine::physics {

namespace {

// Kind tags in btCollisionObject::getUserIndex2().
constexpr int kColliderObject = 1;
constexpr int kBodyObject = 2;
constexpr float kMinExtent = 1e-4f;
constexpr float kFriction = 0.6f;

const ColliderRec* ShapeOwner(const btCollisionShape* shape) {
    return static_cast<const ColliderRec*>(shape->getUserPointer());
}

// A body sliding over a mesh would bump on the edges between its triangles; Bullet's edge map turns
// such contact normals back onto the faces.
bool AdjustMeshContact(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                       const btCollisionObjectWrapper* w1, int part1, int index1) {
    auto smooth = [](const btCollisionObjectWrapper* w) {
        return (w->getCollisionObject()->getCollisionFlags() & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK) &&
               w->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;
    };
    if (smooth(w1)) btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
    else if (smooth(w0)) btAdjustInternalEdgeContacts(cp, w0, w1, part0, index0);
    return true;
}

// Colliders of compound children meet only when their layers and the ignore list allow it.
bool ChildPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
    if (s0->getUserIndex() == kQueryShapeTag || s1->getUserIndex() == kQueryShapeTag) return true;
    if (s0->getUserIndex() == kPlaceholderShapeTag || s1->getUserIndex() == kPlaceholderShapeTag) return false;
    const ColliderRec* a = ShapeOwner(s0);
    const ColliderRec* b = ShapeOwner(s1);
    // A shape without an owner is a part of a mesh; the object-level filter judged that pair.
    if (!a || !b) return true;
    return a->scene->Collides(*a, *b);
}

struct LayerFilter : btOverlapFilterCallback {
    PhysicsScene::Impl* scene;
    explicit LayerFilter(PhysicsScene::Impl* s) : scene(s) {}

    struct Side {
        const ColliderRec* collider = nullptr;  // own-object collider
        const BodyRec* body = nullptr;          // the body it moves with, if any
        bool compound = false;
    };
    Side Describe(const btBroadphaseProxy* proxy) const {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        Side side;
        if (object->getUserIndex2() == kQueryShapeTag) return side;
        if (object->getUserIndex2() == kBodyObject) {
            side.body = scene->BodyOf(object);
            side.compound = true;
        } else {
            side.collider = scene->ColliderOf(object, -1);
            if (side.collider && side.collider->body != kNone)
                side.body = scene->bodies[side.collider->body].get();
        }
        return side;
    }

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        Side a = Describe(p0), b = Describe(p1);
        if ((!a.collider && !a.compound) || (!b.collider && !b.compound)) return false;  // nothing we know
        if (!a.body && !b.body) return false;          // two static colliders never meet
        if (a.body && a.body == b.body) return false;  // parts of one body
        const bool trigger = (a.collider && a.collider->trigger) || (b.collider && b.collider->trigger);
        if (!trigger) {
            // Solid contacts need a dynamic body that detects collisions.
            auto dynamic = [](const Side& s) {
                return s.compound && !s.body->settings.isKinematic && s.body->settings.detectCollisions;
            };
            if (!dynamic(a) && !dynamic(b)) return false;
        }
        if ((a.body && !a.body->settings.detectCollisions) || (b.body && !b.body->settings.detectCollisions))
            return false;
        auto bits = [&](const Side& s) { return s.compound ? s.body->layerBits : 1u << s.collider->layer; };
        auto mask = [&](const Side& s) {
            return s.compound ? s.body->layerMask : scene->layerCollisionMask[s.collider->layer];
        };
        if (!(bits(a) & mask(b)) || !(bits(b) & mask(a))) return false;
        if (a.collider && b.collider) return scene->Collides(*a.collider, *b.collider);
        return true;
    }
};

btTransform PoseTransform(const Pose& p) { return ToBt(p.position, p.rotation); }

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(Quaternion q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
// Bullet drops a body whose bounds overflow; refuse such values before they reach it.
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

bool SamePose(const Pose& a, const Pose& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.position.z == b.position.z &&
           a.rotation.x == b.rotation.x && a.rotation.y == b.rotation.y && a.rotation.z == b.rotation.z &&
           a.rotation.w == b.rotation.w && a.scale.x == b.scale.x && a.scale.y == b.scale.y &&
           a.scale.z == b.scale.z;
}

}  // namespace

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
    filter = std::make_unique<LayerFilter>(this);
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    gCompoundChildShapePairCallback = &ChildPairAllowed;
    gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
    gContactAddedCallback = &AdjustMeshContact;
    // Bodies at rest fall asleep after half a second, not Bullet's default two.
    gDeactivationTime = 0.5f;
    std::fill(std::begin(layerCollisionMask), std::end(layerCollisionMask), kAllLayers);
}

PhysicsScene::Impl::~Impl() {
    for (auto& c : colliders)
        if (c && c->alive) RemoveFromWorld(*c);
    for (auto& b : bodies)
        if (b && b->alive && b->rigidBody) world->removeRigidBody(b->rigidBody.get());
}

ColliderRec* PhysicsScene::Impl::Collider(ColliderId id) const {
    if (id.index >= colliders.size()) return nullptr;
    ColliderRec* c = colliders[id.index].get();
    return c && c->alive && c->generation == id.generation ? c : nullptr;
}

BodyRec* PhysicsScene::Impl::Body(BodyId id) const {
    if (id.index >= bodies.size()) return nullptr;
    BodyRec* b = bodies[id.index].get();
    return b && b->alive && b->generation == id.generation ? b : nullptr;
}

ColliderRec* PhysicsScene::Impl::ColliderOf(const btCollisionObject* object, int childIndex) const {
    if (!object) return nullptr;
    if (object->getUserIndex2() == kColliderObject) {
        auto index = static_cast<size_t>(object->getUserIndex());
        return index < colliders.size() ? colliders[index].get() : nullptr;
    }
    if (object->getUserIndex2() == kBodyObject) {
        BodyRec* b = BodyOf(object);
        if (!b || childIndex < 0 || static_cast<size_t>(childIndex) >= b->children.size()) return nullptr;
        return colliders[b->children[static_cast<size_t>(childIndex)]].get();
    }
    return nullptr;
}

BodyRec* PhysicsScene::Impl::BodyOf(const btCollisionObject* object) const {
    if (!object || object->getUserIndex2() != kBodyObject) return nullptr;
    auto index = static_cast<size_t>(object->getUserIndex());
    return index < bodies.size() ? bodies[index].get() : nullptr;
}

bool PhysicsScene::Impl::Collides(const ColliderRec& a, const ColliderRec& b) const {
    if (!a.enabled || !b.enabled) return false;
    if (!(layerCollisionMask[a.layer] & (1u << b.layer))) return false;
    PairKey key{std::min(a.index, b.index), std::max(a.index, b.index)};
    return !ignoredPairs.contains(key);
}

btTransform PhysicsScene::Impl::ColliderWorldTransform(const ColliderRec& c) const {
    if (c.object && c.inWorld) return c.object->getWorldTransform();
    if (c.body != kNone && c.childIndex >= 0) {
        const BodyRec& b = *bodies[c.body];
        return BodyTransform(b) * b.compound->getChildTransform(c.childIndex);
    }
    return PoseTransform(c.pose) * c.offset;
}

void PhysicsScene::Impl::Refilter(btCollisionObject* object) {
    if (object && object->getBroadphaseHandle()) world->refreshBroadphaseProxy(object);
}

// ---------------------------------------------------------------------------------------------
// Shapes

void PhysicsScene::Impl::BuildShape(ColliderRec& c) {
    const ShapeDesc& d = c.desc;
    const Vector3 s{std::fabs(c.pose.scale.x), std::fabs(c.pose.scale.y), std::fabs(c.pose.scale.z)};
    c.shape.reset();
    c.meshInterface.reset();
    c.edgeInfo.reset();
    c.followsBody = false;
    c.offset = btTransform(btQuaternion::getIdentity(), ToBt(Vector3::Scale(d.center, c.pose.scale)));
    switch (d.kind) {
        case ShapeKind::Box: {
            btVector3 half(std::max(d.size.x * s.x * 0.5f, kMinExtent), std::max(d.size.y * s.y * 0.5f, kMinExtent),
                           std::max(d.size.z * s.z * 0.5f, kMinExtent));
            c.shape = std::make_unique<btBoxShape>(half);
            break;
        }
        case ShapeKind::Sphere: {
            float r = std::fabs(d.radius) * std::max({s.x, s.y, s.z});
            c.shape = std::make_unique<btSphereShape>(std::max(r, kMinExtent));
            break;
        }
        case ShapeKind::Capsule: {
            int axis = std::clamp(d.direction, 0, 2);
            float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
            float r = std::max(std::fabs(d.radius) * across, kMinExtent);
            float cylinder = std::max(std::fabs(d.height) * s[axis] - 2.0f * r, 0.0f);
            if (axis == 0) c.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (axis == 1) c.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            else c.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            break;
        }
        case ShapeKind::Mesh: {
            const MeshGeometry* g = d.mesh.get();
            const size_t vertexCount = g ? g->vertices.size() : 0;
            c.meshVertices.clear();
            c.meshIndices.clear();
            if (g) {
                for (Vector3 v : g->vertices) {
                    Vector3 p = Vector3::Scale(v, c.pose.scale);
                    c.meshVertices.insert(c.meshVertices.end(), {p.x, p.y, p.z});
                }
                // A mirroring scale turns the faces inside out; swap the winding back.
                const bool mirrored = c.pose.scale.x * c.pose.scale.y * c.pose.scale.z < 0;
                for (size_t i = 0; i + 2 < g->triangles.size(); i += 3) {
                    int a = g->triangles[i], b = g->triangles[i + 1], e = g->triangles[i + 2];
                    if (a < 0 || b < 0 || e < 0 || static_cast<size_t>(std::max({a, b, e})) >= vertexCount) {
                        a = b = e = 0;  // keeps triangle numbering; a degenerate triangle is never hit
                    }
                    if (mirrored) std::swap(b, e);
                    c.meshIndices.insert(c.meshIndices.end(), {a, b, e});
                }
                // (The MeshCollider reports such meshes by name.)
            }
            // A moving body needs a convex shape; a kinematic one may keep the triangles.
            const bool onBody = c.body != kNone && !c.trigger;
            const bool kinematic = onBody && bodies[c.body]->settings.isKinematic;
            const bool convex = d.convex || (onBody && !kinematic);
            c.followsBody = onBody && !convex;
            const bool flattened = std::min({s.x, s.y, s.z}) < 1e-6f;
            if (c.meshIndices.empty() || vertexCount == 0 || flattened) {
                // Nothing to collide with: a point-sized box keeps the collider valid.
                c.shape = std::make_unique<btBoxShape>(btVector3(kMinExtent, kMinExtent, kMinExtent));
            } else if (convex) {
                auto hull = std::make_unique<btConvexHullShape>(c.meshVertices.data(), static_cast<int>(vertexCount),
                                                                static_cast<int>(3 * sizeof(btScalar)));
                hull->optimizeConvexHull();
                hull->setMargin(0.001f);
                hull->initializePolyhedralFeatures();
                c.shape = std::move(hull);
            } else {
                c.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(c.meshIndices.size() / 3), c.meshIndices.data(),
                    static_cast<int>(3 * sizeof(int)), static_cast<int>(vertexCount), c.meshVertices.data(),
                    static_cast<int>(3 * sizeof(btScalar)));
                auto mesh = std::make_unique<btBvhTriangleMeshShape>(c.meshInterface.get(), true, true);
                c.edgeInfo = std::make_unique<btTriangleInfoMap>();
                btGenerateInternalEdgeInfo(mesh.get(), c.edgeInfo.get());
                c.shape = std::move(mesh);
            }
            c.offset = btTransform::getIdentity();
            break;
        }
        case ShapeKind::HeightField: {
            const HeightGrid* g = d.heightField.get();
            const bool flattened = !(g && g->size.x * s.x > 1e-6f && g->size.z * s.z > 1e-6f);
            if (!g || g->resolution < 2 || g->heights.size() != static_cast<size_t>(g->resolution * g->resolution) ||
                flattened) {
                if (g && !flattened)
                    Log::Error("TerrainCollider: terrain data has no valid height grid; it collides as a point");
                c.shape = std::make_unique<btBoxShape>(btVector3(kMinExtent, kMinExtent, kMinExtent));
                c.offset = btTransform::getIdentity();
                break;
            }
            c.heights = g->heights;
            auto field = std::make_unique<btHeightfieldTerrainShape>(g->resolution, g->resolution, c.heights.data(),
                                                                     0.0f, 1.0f, 1, false);
            const float cells = static_cast<float>(g->resolution - 1);
            Vector3 scale{g->size.x / cells * s.x, std::max(g->size.y * s.y, kMinExtent), g->size.z / cells * s.z};
            field->setLocalScaling(ToBt(scale));
            field->buildAccelerator();
            c.edgeInfo = std::make_unique<btTriangleInfoMap>();
            btGenerateInternalEdgeInfo(field.get(), c.edgeInfo.get());
            // Bullet centres the field on its bounds; ours starts at the min corner.
            c.offset = btTransform(btQuaternion::getIdentity(),
                                   btVector3(cells * 0.5f * scale.x, 0.5f * scale.y, cells * 0.5f * scale.z));
            c.shape = std::move(field);
            break;
        }
    }
    c.shape->setUserPointer(&c);
    c.shape->setUserIndex(static_cast<int>(c.index));
}

// ---------------------------------------------------------------------------------------------
// Placing colliders in the world

void PhysicsScene::Impl::AddToWorld(ColliderRec& c) {
    if (!c.alive || !c.enabled || c.inWorld) return;
    if (c.standalone()) {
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
        if (c.body != kNone) c.bodyLocal = BodyTransform(*bodies[c.body]).inverse() * c.object->getWorldTransform();
        // Static objects stay asleep so the broadphase leaves them alone until they move.
        c.object->forceActivationState(ISLAND_SLEEPING);
        world->addCollisionObject(c.object.get());
    } else {
        BodyRec& b = *bodies[c.body];
        if (b.children.empty() && b.compound->getNumChildShapes() > 0) b.compound->removeChildShapeByIndex(0);
        btTransform local = BodyTransform(b).inverse() * PoseTransform(c.pose) * c.offset;
        b.compound->addChildShape(local, c.shape.get());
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
        world->removeCollisionObject(c.object.get());
        return;
    }
    if (c.body == kNone || c.childIndex < 0) return;
    BodyRec& b = *bodies[c.body];
    const auto index = static_cast<size_t>(c.childIndex);
    b.compound->removeChildShapeByIndex(c.childIndex);
    // The compound moved its last child into the gap; mirror that.
    b.children[index] = b.children.back();
    b.children.pop_back();
    if (index < b.children.size()) colliders[b.children[index]]->childIndex = static_cast<int>(index);
    c.childIndex = -1;
    RebuildBody(b);
}

void PhysicsScene::Impl::RebuildBody(BodyRec& b) {
    if (b.children.empty() && b.compound->getNumChildShapes() == 0)
        b.compound->addChildShape(btTransform::getIdentity(), b.placeholder.get());
    b.layerBits = 0;
    b.layerMask = 0;
    for (uint32_t i : b.children) {
        const ColliderRec& c = *colliders[i];
        b.layerBits |= 1u << c.layer;
        b.layerMask |= layerCollisionMask[c.layer];
    }
    b.compound->recalculateLocalAabb();
    // A body that moves far for its thickness in a step is swept (see ClampFastMotion).
    b.sweepRadius = 0;
    if (!b.children.empty()) {
        btVector3 lo, hi;
        b.compound->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 half = (hi - lo) * 0.5f;
        b.sweepRadius = std::max(std::min({half.x(), half.y(), half.z()}), btScalar(1e-3));
    }
    ApplySettings(b);
    if (b.rigidBody->getBroadphaseHandle()) {
        world->updateSingleAabb(b.rigidBody.get());
        Refilter(b.rigidBody.get());
    }
}

void PhysicsScene::Impl::ApplySettings(BodyRec& b) {
    btRigidBody& rb = *b.rigidBody;
    const BodySettings& s = b.settings;
    const bool wasKinematic = rb.isKinematicObject();
    const bool inWorld = rb.getBroadphaseHandle() != nullptr;
    if (inWorld && wasKinematic != s.isKinematic) world->removeRigidBody(&rb);

    int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (s.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    if (s.isKinematic) {
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        const float mass = std::max(s.mass, 1e-7f);
        btVector3 inertia(0, 0, 0);
        b.compound->calculateLocalInertia(mass, inertia);
        rb.setMassProps(mass, inertia);
        if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
    }
    rb.setLinearFactor(btVector3(s.constraints & kFreezePositionX ? 0 : 1, s.constraints & kFreezePositionY ? 0 : 1,
                                 s.constraints & kFreezePositionZ ? 0 : 1));
    rb.setAngularFactor(btVector3(s.constraints & kFreezeRotationX ? 0 : 1, s.constraints & kFreezeRotationY ? 0 : 1,
                                  s.constraints & kFreezeRotationZ ? 0 : 1));
    rb.updateInertiaTensor();
    if (s.useGravity && !s.isKinematic) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(world->getGravity());
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    if (inWorld && wasKinematic != s.isKinematic) world->addRigidBody(&rb);
}

void PhysicsScene::Impl::PlaceFollowers(BodyRec& b) {
    const btTransform bodyT = BodyTransform(b);
    const bool awake = b.rigidBody->isActive();
    for (uint32_t i : b.attached) {
        ColliderRec& c = *colliders[i];
        if (!c.standalone() || !c.inWorld || !c.object) continue;
        // It keeps its place relative to the body, as recorded when it was last posed.
        c.object->setWorldTransform(bodyT * c.bodyLocal);
        c.object->forceActivationState(awake ? ACTIVE_TAG : ISLAND_SLEEPING);
        world->updateSingleAabb(c.object.get());
    }
}

void PhysicsScene::Impl::BreakPairsOf(uint32_t colliderIndex) {
    std::vector<TouchingPair> kept;
    kept.reserve(touching.size());
    for (const TouchingPair& p : touching) {
        if (p.a.index == colliderIndex || p.b.index == colliderIndex) {
            ContactEvent e;
            e.phase = ContactPhase::Exit;
            e.trigger = p.trigger;
            e.a = p.a;
            e.b = p.b;
            pendingExits.push_back(e);
        } else {
            kept.push_back(p);
        }
    }
    if (kept.size() == touching.size()) return;
    touching = std::move(kept);
    touchingIndex.clear();
    for (size_t i = 0; i < touching.size(); ++i)
        touchingIndex[{std::min(touching[i].a.index, touching[i].b.index),
                       std::max(touching[i].a.index, touching[i].b.index)}] = i;
}

// ---------------------------------------------------------------------------------------------
// Fast bodies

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
        return other != self && other->hasContactResponse() && scene.filter->needBroadphaseCollision(selfProxy, proxy);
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
    for (const FastBody& f : fastBodies) {
        BodyRec& b = *bodies[f.body];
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
            const ColliderRec& c = *colliders[i];
            if (!c.shape->isConvex()) continue;
            blocker.swept = &c;
            const btTransform& local = b.compound->getChildTransform(c.childIndex);
            world->convexSweepTest(static_cast<const btConvexShape*>(c.shape.get()), before * local, after * local,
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
        world->updateSingleAabb(&rb);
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
        world->updateSingleAabb(&rb);
    };
    const btTransform start = rb.getWorldTransform();
    // One overlap at a time, deepest first: a body in a corner comes out of the floor, then out of the wall.
    for (int attempt = 0; attempt <= 4; ++attempt) {
        DeepestOverlap overlap(&rb, filter.get());
        world->contactTest(&rb, overlap);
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

// ---------------------------------------------------------------------------------------------
// Contacts

void PhysicsScene::Impl::GatherContacts() {
    events = std::move(pendingExits);
    pendingExits.clear();
    eventPoints.clear();
    rawPoints.clear();
    std::vector<TouchingPair>& now = nowPairs;
    now.clear();
    nowIndex.clear();
    std::vector<uint32_t> pointCounts;

    const int manifolds = dispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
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
            if (trigger && pt.getDistance() > 0) continue;  // triggers need a real overlap
            const bool flip = ca->index > cb->index;
            size_t pair;
            if (ca == lastA && cb == lastB) {
                pair = lastPair;
            } else {
                if (!Collides(*ca, *cb)) continue;
                PairKey key{flip ? cb->index : ca->index, flip ? ca->index : cb->index};
                auto [it, inserted] = nowIndex.try_emplace(key, now.size());
                if (inserted) {
                    now.push_back({flip ? cb->id() : ca->id(), flip ? ca->id() : cb->id(), trigger});
                    pointCounts.push_back(0);
                }
                pair = it->second;
                lastA = ca;
                lastB = cb;
                lastPair = pair;
            }
            if (trigger) continue;
            // Bullet's normal points from B toward A; ours from the pair's b toward its a.
            const btVector3 normal = flip ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
            const btVector3 point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
            rawPoints.push_back({static_cast<uint32_t>(pair), {FromBt(point), FromBt(normal), pt.getDistance()}});
            ++pointCounts[pair];
        }
    }

    // Lay the points out pair by pair.
    std::vector<uint32_t> firstPoint(now.size() + 1, 0);
    for (size_t i = 0; i < now.size(); ++i) firstPoint[i + 1] = firstPoint[i] + pointCounts[i];
    eventPoints.resize(rawPoints.size());
    {
        std::vector<uint32_t> cursor(firstPoint.begin(), firstPoint.end() - 1);
        for (const RawPoint& r : rawPoints) eventPoints[cursor[r.pair]++] = r.data;
    }

    auto velocityOf = [&](ColliderId id) {
        const ColliderRec* c = Collider(id);
        if (!c || c->body == kNone) return btVector3(0, 0, 0);
        return bodies[c->body]->velocityBefore;
    };
    for (size_t i = 0; i < now.size(); ++i) {
        const TouchingPair& p = now[i];
        ContactEvent e;
        auto old = touchingIndex.find({p.a.index, p.b.index});
        const bool stays = old != touchingIndex.end() && touching[old->second].a == p.a && touching[old->second].b == p.b;
        e.phase = stays ? ContactPhase::Stay : ContactPhase::Enter;
        e.trigger = p.trigger;
        e.a = p.a;
        e.b = p.b;
        e.relativeVelocity = FromBt(velocityOf(p.b) - velocityOf(p.a));
        e.firstPoint = firstPoint[i];
        e.pointCount = pointCounts[i];
        events.push_back(e);
    }
    for (const TouchingPair& p : touching) {
        if (nowIndex.contains({p.a.index, p.b.index})) continue;
        ContactEvent e;
        e.phase = ContactPhase::Exit;
        e.trigger = p.trigger;
        e.a = p.a;
        e.b = p.b;
        e.relativeVelocity = FromBt(velocityOf(p.b) - velocityOf(p.a));
        events.push_back(e);
    }
    std::swap(touching, now);
    std::swap(touchingIndex, nowIndex);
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

void PhysicsScene::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) {
        Log::Error("Physics.IgnoreLayerCollision: layer {} or {} is outside 0..31", a, b);
        return;
    }
    auto set = [&](int x, int y) {
        if (ignore) m_Impl->layerCollisionMask[x] &= ~(1u << y);
        else m_Impl->layerCollisionMask[x] |= 1u << y;
    };
    set(a, b);
    set(b, a);
    for (auto& body : m_Impl->bodies)
        if (body && body->alive) m_Impl->RebuildBody(*body);
    m_Impl->filtersDirty = true;
}

bool PhysicsScene::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
    return !(m_Impl->layerCollisionMask[a] & (1u << b));
}

void PhysicsScene::IgnoreCollision(ColliderId a, ColliderId b, bool ignore) {
    ColliderRec* ca = m_Impl->Collider(a);
    ColliderRec* cb = m_Impl->Collider(b);
    if (!ca || !cb || ca == cb) return;
    PairKey key{std::min(a.index, b.index), std::max(a.index, b.index)};
    if (ignore) m_Impl->ignoredPairs.insert(key);
    else m_Impl->ignoredPairs.erase(key);
    for (ColliderRec* c : {ca, cb}) {
        if (c->object) m_Impl->Refilter(c->object.get());
        else if (c->body != kNone) m_Impl->Refilter(m_Impl->bodies[c->body]->rigidBody.get());
    }
}

bool PhysicsScene::GetIgnoreCollision(ColliderId a, ColliderId b) const {
    return m_Impl->ignoredPairs.contains({std::min(a.index, b.index), std::max(a.index, b.index)});
}

ColliderId PhysicsScene::CreateCollider(const ShapeDesc& shape, const Pose& objectPose, void* user) {
    Impl& s = *m_Impl;
    uint32_t index;
    if (!s.freeColliders.empty()) {
        index = s.freeColliders.back();
        s.freeColliders.pop_back();
    } else {
        index = static_cast<uint32_t>(s.colliders.size());
        s.colliders.push_back(std::make_unique<ColliderRec>());
    }
    ColliderRec& c = *s.colliders[index];
    const uint32_t generation = c.generation + 1;
    c = ColliderRec{};
    c.scene = &s;
    c.index = index;
    c.generation = generation;
    c.alive = true;
    c.desc = shape;
    c.pose = objectPose;
    c.user = user;
    s.BuildShape(c);
    s.AddToWorld(c);
    return c.id();
}

void PhysicsScene::DestroyCollider(ColliderId id) {
    Impl& s = *m_Impl;
    ColliderRec* c = s.Collider(id);
    if (!c) return;
    s.BreakPairsOf(c->index);
    s.RemoveFromWorld(*c);
    if (c->body != kNone) {
        auto& attached = s.bodies[c->body]->attached;
        attached.erase(std::remove(attached.begin(), attached.end(), c->index), attached.end());
    }
    for (auto it = s.ignoredPairs.begin(); it != s.ignoredPairs.end();)
        it = (it->a == c->index || it->b == c->index) ? s.ignoredPairs.erase(it) : std::next(it);
    const uint32_t generation = c->generation;
    *c = ColliderRec{};
    c->generation = generation;  // the next collider in this slot gets a new generation
    s.freeColliders.push_back(id.index);
}

bool PhysicsScene::IsValid(ColliderId id) const { return m_Impl->Collider(id) != nullptr; }

void* PhysicsScene::GetUser(ColliderId id) const {
    ColliderRec* c = m_Impl->Collider(id);
    return c ? c->user : nullptr;
}

void PhysicsScene::SetShape(ColliderId id, const ShapeDesc& shape) {
    ColliderRec* c = m_Impl->Collider(id);
    if (!c) return;
    const bool wasIn = c->inWorld;
    m_Impl->RemoveFromWorld(*c);
    c->desc = shape;
    m_Impl->BuildShape(*c);
    if (wasIn) m_Impl->AddToWorld(*c);
}

void PhysicsScene::SetColliderPose(ColliderId id, const Pose& pose) {
    Impl& s = *m_Impl;
    ColliderRec* c = s.Collider(id);
    if (!c || SamePose(c->pose, pose)) return;
    if (!Usable(pose.position, pose.rotation, "a collider's pose") || !Usable(pose.scale, "a collider's scale")) return;
    const bool rescaled = c->pose.scale.x != pose.scale.x || c->pose.scale.y != pose.scale.y ||
                          c->pose.scale.z != pose.scale.z;
    c->pose = pose;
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
            c->bodyLocal = s.BodyTransform(*s.bodies[c->body]).inverse() * c->object->getWorldTransform();
        } else {
            c->object->setWorldTransform(PoseTransform(pose) * c->offset);
        }
        s.world->updateSingleAabb(c->object.get());
    } else {
        BodyRec& b = *s.bodies[c->body];
        const btTransform local = s.BodyTransform(b).inverse() * PoseTransform(pose) * c->offset;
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
    ColliderRec* c = m_Impl->Collider(id);
    if (!c) return;
    if (layer < 0 || layer >= kLayerCount) {
        Log::Error("Collider: layer {} is outside 0..31; kept layer {}", layer, c->layer);
        return;
    }
    if (c->layer == layer) return;
    c->layer = layer;
    if (c->object && c->inWorld) m_Impl->Refilter(c->object.get());
    else if (c->body != kNone && c->inWorld) m_Impl->RebuildBody(*m_Impl->bodies[c->body]);
}

void PhysicsScene::SetTrigger(ColliderId id, bool isTrigger) {
    ColliderRec* c = m_Impl->Collider(id);
    if (!c || c->trigger == isTrigger) return;
    m_Impl->BreakPairsOf(c->index);
    const bool wasIn = c->inWorld;
    m_Impl->RemoveFromWorld(*c);
    c->trigger = isTrigger;
    if (c->desc.kind == ShapeKind::Mesh) m_Impl->BuildShape(*c);
    if (wasIn) m_Impl->AddToWorld(*c);
}

void PhysicsScene::SetEnabled(ColliderId id, bool enabled) {
    ColliderRec* c = m_Impl->Collider(id);
    if (!c || c->enabled == enabled) return;
    c->enabled = enabled;
    if (enabled) {
        m_Impl->AddToWorld(*c);
    } else {
        m_Impl->BreakPairsOf(c->index);
        m_Impl->RemoveFromWorld(*c);
    }
}

void PhysicsScene::AttachToBody(ColliderId id, BodyId bodyId) {
    Impl& s = *m_Impl;
    ColliderRec* c = s.Collider(id);
    if (!c) return;
    BodyRec* b = s.Body(bodyId);
    const uint32_t target = b ? bodyId.index : kNone;
    if (c->body == target) return;
    s.BreakPairsOf(c->index);
    s.RemoveFromWorld(*c);
    if (c->body != kNone) {
        auto& attached = s.bodies[c->body]->attached;
        attached.erase(std::remove(attached.begin(), attached.end(), c->index), attached.end());
    }
    c->object.reset();
    c->body = target;
    if (b) b->attached.push_back(c->index);
    s.BuildShape(*c);  // a mesh turns convex on a body
    s.AddToWorld(*c);
}

BodyId PhysicsScene::GetBody(ColliderId id) const {
    ColliderRec* c = m_Impl->Collider(id);
    if (!c || c->body == kNone) return {};
    return {c->body, m_Impl->bodies[c->body]->generation};
}

Bounds PhysicsScene::GetBounds(ColliderId id) const {
    ColliderRec* c = m_Impl->Collider(id);
    if (!c || !c->inWorld) return {};
    btVector3 lo, hi;
    c->shape->getAabb(m_Impl->ColliderWorldTransform(*c), lo, hi);
    Bounds b;
    b.SetMinMax(FromBt(lo), FromBt(hi));
    return b;
}

Vector3 PhysicsScene::ClosestPoint(ColliderId id, Vector3 point) const {
    ColliderRec* c = m_Impl->Collider(id);
    if (!c || !c->shape->isConvex()) return point;
    btGjkEpaSolver2::sResults result;
    btScalar d = btGjkEpaSolver2::SignedDistance(ToBt(point), 0, static_cast<btConvexShape*>(c->shape.get()),
                                                 m_Impl->ColliderWorldTransform(*c), result);
    return d > 0 ? FromBt(result.witnesses[0]) : point;
}

BodyId PhysicsScene::CreateBody(const Pose& pose, const BodySettings& settings, void* user) {
    Impl& s = *m_Impl;
    uint32_t index;
    if (!s.freeBodies.empty()) {
        index = s.freeBodies.back();
        s.freeBodies.pop_back();
    } else {
        index = static_cast<uint32_t>(s.bodies.size());
        s.bodies.push_back(std::make_unique<BodyRec>());
    }
    BodyRec& b = *s.bodies[index];
    const uint32_t generation = b.generation + 1;
    b = BodyRec{};
    b.index = index;
    b.generation = generation;
    b.alive = true;
    b.settings = settings;
    b.user = user;
    b.compound = std::make_unique<btCompoundShape>(true, 4);
    b.placeholder = std::make_unique<btSphereShape>(0.5f);
    b.placeholder->setUserIndex(kPlaceholderShapeTag);
    b.compound->addChildShape(btTransform::getIdentity(), b.placeholder.get());
    btRigidBody::btRigidBodyConstructionInfo info(std::max(settings.mass, 1e-7f), nullptr, b.compound.get());
    info.m_friction = kFriction;
    info.m_linearSleepingThreshold = 0.1f;
    info.m_angularSleepingThreshold = 0.1f;
    b.rigidBody = std::make_unique<btRigidBody>(info);
    b.rigidBody->setWorldTransform(ToBt(pose.position, pose.rotation));
    b.rigidBody->setInterpolationWorldTransform(b.rigidBody->getWorldTransform());
    b.rigidBody->setUserIndex(static_cast<int>(index));
    b.rigidBody->setUserIndex2(kBodyObject);
    s.ApplySettings(b);
    s.world->addRigidBody(b.rigidBody.get());
    s.RebuildBody(b);
    return {index, generation};
}

void PhysicsScene::DestroyBody(BodyId id) {
    Impl& s = *m_Impl;
    BodyRec* b = s.Body(id);
    if (!b) return;
    std::vector<uint32_t> attached = b->attached;
    for (uint32_t i : attached) AttachToBody(s.colliders[i]->id(), {});
    s.world->removeRigidBody(b->rigidBody.get());
    const uint32_t generation = b->generation;
    *b = BodyRec{};
    b->generation = generation;
    s.freeBodies.push_back(id.index);
}

bool PhysicsScene::IsValid(BodyId id) const { return m_Impl->Body(id) != nullptr; }

void* PhysicsScene::GetUser(BodyId id) const {
    BodyRec* b = m_Impl->Body(id);
    return b ? b->user : nullptr;
}

void PhysicsScene::SetSettings(BodyId id, const BodySettings& given) {
    BodyRec* b = m_Impl->Body(id);
    if (!b) return;
    BodySettings settings = given;
    auto check = [](float& value, float fallback, float minimum, const char* name) {
        if (std::isfinite(value) && value >= minimum) return;
        Log::Error("Rigidbody: {} {} is not a finite value of at least {}; using {}", name, value, minimum, fallback);
        value = fallback;
    };
    check(settings.mass, 1e-7f, 1e-7f, "mass");
    check(settings.drag, 0.0f, 0.0f, "drag");
    check(settings.angularDrag, 0.0f, 0.0f, "angular drag");
    const bool refilter = b->settings.isKinematic != settings.isKinematic ||
                          b->settings.detectCollisions != settings.detectCollisions;
    const bool kinematicChanged = b->settings.isKinematic != settings.isKinematic;
    b->settings = settings;
    m_Impl->ApplySettings(*b);
    if (kinematicChanged) {
        // Its concave meshes turn into hulls as it starts to move, and back when it stops.
        const std::vector<uint32_t> attached = b->attached;
        for (uint32_t i : attached) {
            ColliderRec& c = *m_Impl->colliders[i];
            if (c.desc.kind != ShapeKind::Mesh || c.trigger || c.desc.convex) continue;
            const bool wasIn = c.inWorld;
            m_Impl->RemoveFromWorld(c);
            c.object.reset();
            m_Impl->BuildShape(c);
            if (wasIn) m_Impl->AddToWorld(c);
        }
    }
    if (refilter) {
        m_Impl->Refilter(b->rigidBody.get());
        for (uint32_t i : b->attached)
            if (m_Impl->colliders[i]->object) m_Impl->Refilter(m_Impl->colliders[i]->object.get());
    }
}

const BodySettings& PhysicsScene::GetSettings(BodyId id) const {
    static const BodySettings none;
    BodyRec* b = m_Impl->Body(id);
    return b ? b->settings : none;
}

void PhysicsScene::SetBodyPose(BodyId id, Vector3 position, Quaternion rotation) {
    BodyRec* b = m_Impl->Body(id);
    if (!b || !Usable(position, rotation, "a body's pose")) return;
    btTransform t = ToBt(position, rotation);
    b->rigidBody->setWorldTransform(t);
    b->rigidBody->setInterpolationWorldTransform(t);
    b->hasMove = false;
    if (b->rigidBody->getBroadphaseHandle()) m_Impl->world->updateSingleAabb(b->rigidBody.get());
    m_Impl->PlaceFollowers(*b);
}

Pose PhysicsScene::GetBodyPose(BodyId id) const {
    BodyRec* b = m_Impl->Body(id);
    if (!b) return {};
    const btTransform& t = b->rigidBody->getWorldTransform();
    return {FromBt(t.getOrigin()), FromBt(t.getRotation()), {1, 1, 1}};
}

void PhysicsScene::MoveBody(BodyId id, Vector3 position, Quaternion rotation) {
    BodyRec* b = m_Impl->Body(id);
    if (!b || !Usable(position, rotation, "a body's target pose")) return;
    if (b->settings.isKinematic) {
        // At once for queries; the step still sees the motion since its last pose and pushes with it.
        b->rigidBody->setWorldTransform(ToBt(position, rotation));
        if (b->rigidBody->getBroadphaseHandle()) m_Impl->world->updateSingleAabb(b->rigidBody.get());
        m_Impl->PlaceFollowers(*b);
        return;
    }
    b->hasMove = true;
    b->moveTarget = ToBt(position, rotation);
}

Vector3 PhysicsScene::GetVelocity(BodyId id) const {
    BodyRec* b = m_Impl->Body(id);
    return b ? FromBt(b->rigidBody->getLinearVelocity()) : Vector3{};
}

void PhysicsScene::SetVelocity(BodyId id, Vector3 v) {
    BodyRec* b = m_Impl->Body(id);
    if (!b || b->settings.isKinematic || !Usable(v, "a velocity")) return;
    b->rigidBody->setLinearVelocity(ToBt(v));
    if (v.sqrMagnitude() > 0) b->rigidBody->activate(true);
}

Vector3 PhysicsScene::GetAngularVelocity(BodyId id) const {
    BodyRec* b = m_Impl->Body(id);
    return b ? FromBt(b->rigidBody->getAngularVelocity()) : Vector3{};
}

void PhysicsScene::SetAngularVelocity(BodyId id, Vector3 v) {
    BodyRec* b = m_Impl->Body(id);
    if (!b || b->settings.isKinematic || !Usable(v, "an angular velocity")) return;
    b->rigidBody->setAngularVelocity(ToBt(v) * b->rigidBody->getAngularFactor());
    if (v.sqrMagnitude() > 0) b->rigidBody->activate(true);
}

void PhysicsScene::AddForce(BodyId id, Vector3 force, ForceKind kind) {
    BodyRec* b = m_Impl->Body(id);
    if (!b || b->settings.isKinematic || force.sqrMagnitude() == 0 || !Usable(force, "a force")) return;
    btRigidBody& rb = *b->rigidBody;
    const btVector3 f = ToBt(force);
    const btScalar mass = std::max(b->settings.mass, 1e-7f);
    switch (kind) {
        case ForceKind::Force: rb.applyCentralForce(f); break;
        case ForceKind::Acceleration: rb.applyCentralForce(f * mass); break;
        case ForceKind::Impulse: rb.applyCentralImpulse(f); break;
        case ForceKind::VelocityChange: rb.applyCentralImpulse(f * mass); break;
    }
    rb.activate(true);
}

void PhysicsScene::AddForceAtPosition(BodyId id, Vector3 force, Vector3 position, ForceKind kind) {
    BodyRec* b = m_Impl->Body(id);
    if (!b || b->settings.isKinematic || force.sqrMagnitude() == 0 || !Usable(force, "a force") ||
        !Usable(position, "a force's position"))
        return;
    btRigidBody& rb = *b->rigidBody;
    const btVector3 arm = ToBt(position) - rb.getCenterOfMassPosition();
    const btScalar mass = std::max(b->settings.mass, 1e-7f);
    btVector3 f = ToBt(force);
    if (kind == ForceKind::Acceleration || kind == ForceKind::VelocityChange) f *= mass;
    if (kind == ForceKind::Force || kind == ForceKind::Acceleration) rb.applyForce(f, arm);
    else rb.applyImpulse(f, arm);
    rb.activate(true);
}

void PhysicsScene::AddTorque(BodyId id, Vector3 torque, ForceKind kind) {
    BodyRec* b = m_Impl->Body(id);
    if (!b || b->settings.isKinematic || torque.sqrMagnitude() == 0 || !Usable(torque, "a torque")) return;
    btRigidBody& rb = *b->rigidBody;
    const btVector3 t = ToBt(torque);
    switch (kind) {
        case ForceKind::Force: rb.applyTorque(t); break;
        case ForceKind::Acceleration:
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
    BodyRec* b = m_Impl->Body(id);
    if (!b || b->settings.isKinematic || !Usable(centre, "an explosion centre") || !std::isfinite(power) ||
        !std::isfinite(radius) || !std::isfinite(upwardsModifier))
        return;
    const Vector3 position = FromBt(b->rigidBody->getCenterOfMassPosition());
    const float distance = (position - centre).magnitude();
    if (radius > 0 && distance > radius) return;
    const float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
    Vector3 from = centre - Vector3::up() * upwardsModifier;
    Vector3 direction = position - from;
    const float length = direction.magnitude();
    direction = length > 1e-5f ? direction / length : Vector3::up();
    AddForce(id, direction * (power * falloff), kind);
}

void PhysicsScene::Sleep(BodyId id) {
    BodyRec* b = m_Impl->Body(id);
    if (!b || b->settings.isKinematic) return;
    btRigidBody& rb = *b->rigidBody;
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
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
    BodyRec* b = m_Impl->Body(id);
    if (b && !b->settings.isKinematic) b->rigidBody->activate(true);
}

bool PhysicsScene::IsSleeping(BodyId id) const {
    BodyRec* b = m_Impl->Body(id);
    return b && b->rigidBody->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsScene::Step(float dt) {
    Impl& s = *m_Impl;
    if (s.filtersDirty) {
        auto& objects = s.world->getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) s.Refilter(objects[i]);
        s.filtersDirty = false;
    }
    for (auto& bp : s.bodies) {
        if (!bp || !bp->alive) continue;
        BodyRec& b = *bp;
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
    }
    s.fastBodies.clear();
    for (auto& bp : s.bodies)
        if (bp && bp->alive && bp->sweepRadius > 0 && !bp->settings.isKinematic && bp->settings.detectCollisions &&
            bp->rigidBody->isActive())
            s.fastBodies.push_back({bp->index, bp->rigidBody->getWorldTransform()});
    if (dt > 0) s.world->stepSimulation(dt, 0);
    s.ClampFastMotion();
    for (auto& bp : s.bodies)
        if (bp && bp->alive && !bp->attached.empty()) s.PlaceFollowers(*bp);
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
