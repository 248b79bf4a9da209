// The physics module's rigid-body world behind plain ids and engine math types. The physics components drive
// it and their headers name its ids, so it is offered with them; game code uses engine/physics/Physics.h.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Function.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/geometry/Mesh.h"

namespace engine::physics {

constexpr int kLayerCount = 32;
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr uint32_t kIgnoreRaycastLayer = 1u << 2;
constexpr uint32_t kDefaultRaycastLayers = ~kIgnoreRaycastLayer;

// Where a collider's object (or a body's object) is: world position, rotation and lossy scale.
struct Pose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
};

// Triangles of a mesh collider, copied out of a Mesh so the collider does not depend on it.
struct MeshGeometry {
    std::vector<Vector3> vertices;
    std::vector<int> triangles;  // the mesh's full list; a hit reports index / 3 into it
};

// Normalised heights of a terrain, row-major (z rows of x), and its world size.
struct HeightGrid {
    int resolution = 0;
    std::vector<float> heights;
    Vector3 size;
};

enum class ShapeKind { Box, Sphere, Capsule, Mesh, HeightField };

struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    Vector3 center;          // in the object's space, before scale (box, sphere, capsule)
    Vector3 size{1, 1, 1};   // box
    float radius = 0.5f;     // sphere, capsule
    float height = 2.0f;     // capsule, end to end
    int direction = 1;       // capsule axis: 0 x, 1 y, 2 z
    std::shared_ptr<const MeshGeometry> mesh;   // Mesh
    bool convex = false;     // Mesh: use the convex hull (always so on a moving body)
    std::shared_ptr<const HeightGrid> heightField;  // HeightField; the origin is its min corner
};

struct ColliderId {
    uint32_t index = UINT32_MAX;
    uint32_t generation = 0;
    bool valid() const { return index != UINT32_MAX; }
    bool operator==(const ColliderId&) const = default;
};
struct BodyId {
    uint32_t index = UINT32_MAX;
    uint32_t generation = 0;
    bool valid() const { return index != UINT32_MAX; }
    bool operator==(const BodyId&) const = default;
};

enum class ForceKind { Force, Acceleration, Impulse, VelocityChange };

// Rigidbody constraint flags (bit values as the engine's scene data stores them).
enum ConstraintFlags : unsigned {
    kFreezePositionX = 2, kFreezePositionY = 4, kFreezePositionZ = 8,
    kFreezeRotationX = 16, kFreezeRotationY = 32, kFreezeRotationZ = 64,
    kFreezePosition = 14, kFreezeRotation = 112,
};

struct BodySettings {
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool detectCollisions = true;
    unsigned constraints = 0;
};

struct QueryFilter {
    uint32_t layerMask = kDefaultRaycastLayers;
    bool hitTriggers = true;
};

struct QueryHit {
    ColliderId collider;
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    int triangleIndex = -1;  // into the mesh's full triangle list; -1 for other shapes
};

struct ContactPointData {
    Vector3 point;
    Vector3 normal;       // from b toward a
    float separation = 0;
};

enum class ContactPhase { Enter, Stay, Exit };

// One touching pair of colliders in one step. Exits also come for pairs whose collider was
// disabled, destroyed or moved away since the previous step.
struct ContactEvent {
    ContactPhase phase = ContactPhase::Enter;
    bool trigger = false;
    ColliderId a, b;
    Vector3 relativeVelocity;  // velocity of b relative to a before the step resolved the contact
    uint32_t firstPoint = 0;   // into PhysicsScene::contactPoints()
    uint32_t pointCount = 0;
};

class PhysicsScene {
public:
    PhysicsScene();
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    Vector3 gravity() const;
    void SetGravity(Vector3 gravity);

    // Layer collision matrix (symmetric); every pair collides at first.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    void IgnoreCollision(ColliderId a, ColliderId b, bool ignore = true);
    bool GetIgnoreCollision(ColliderId a, ColliderId b) const;

    // Colliders. `user` is handed back untouched (the owning component).
    ColliderId CreateCollider(const ShapeDesc& shape, const Pose& objectPose, void* user = nullptr);
    void DestroyCollider(ColliderId id);
    bool IsValid(ColliderId id) const;
    void* GetUser(ColliderId id) const;
    void SetShape(ColliderId id, const ShapeDesc& shape);
    // World pose of the collider's object; cheap when nothing changed.
    void SetColliderPose(ColliderId id, const Pose& objectPose);
    // The same for a collider on its body's own object, just after the body was posed there: it keeps its place
    // on the body, so only a changed scale costs anything.
    void SetColliderPoseWithItsBody(ColliderId id, const Pose& objectPose);
    void SetLayer(ColliderId id, int layer);
    void SetTrigger(ColliderId id, bool isTrigger);
    void SetEnabled(ColliderId id, bool enabled);
    // A collider belongs to at most one body; an invalid id detaches it (it becomes static).
    void AttachToBody(ColliderId id, BodyId body);
    BodyId GetBody(ColliderId id) const;
    Bounds GetBounds(ColliderId id) const;
    // Nearest point on a convex collider; the point itself inside it or for meshes and terrain.
    Vector3 ClosestPoint(ColliderId id, Vector3 point) const;

    // Bodies.
    BodyId CreateBody(const Pose& pose, const BodySettings& settings = {}, void* user = nullptr);
    // Its colliders stay, as static colliders.
    void DestroyBody(BodyId id);
    bool IsValid(BodyId id) const;
    void* GetUser(BodyId id) const;
    void SetSettings(BodyId id, const BodySettings& settings);
    const BodySettings& GetSettings(BodyId id) const;
    // Teleport (no sweep, no velocity change).
    void SetBodyPose(BodyId id, Vector3 position, Quaternion rotation);
    Pose GetBodyPose(BodyId id) const;
    // Kinematic: reach this pose during the next step (pushing what is in the way).
    // Dynamic: teleport at the next step.
    void MoveBody(BodyId id, Vector3 position, Quaternion rotation);
    Vector3 GetVelocity(BodyId id) const;
    void SetVelocity(BodyId id, Vector3 velocity);
    Vector3 GetAngularVelocity(BodyId id) const;  // radians per second
    void SetAngularVelocity(BodyId id, Vector3 velocity);
    void AddForce(BodyId id, Vector3 force, ForceKind kind);
    void AddTorque(BodyId id, Vector3 torque, ForceKind kind);
    // A force at a world point: it also turns the body about its centre of mass.
    void AddForceAtPosition(BodyId id, Vector3 force, Vector3 position, ForceKind kind);
    // A push away from `centre` falling linearly to nothing at `radius` (measured to the body's
    // centre of mass; radius 0 means no falloff). The centre is lowered by `upwardsModifier` for the
    // direction, which lifts bodies. A body farther than the radius gets nothing.
    void AddExplosionForce(BodyId id, float power, Vector3 centre, float radius, float upwardsModifier,
                           ForceKind kind);
    void Sleep(BodyId id);
    void WakeUp(BodyId id);
    bool IsSleeping(BodyId id) const;

    // One fixed step: kinematic moves, forces, integration, contacts. Events replace the last step's.
    // While it runs the scene refuses every change (logging an error and keeping things as they were);
    // the events are read after it returns, and changes made then, in their handlers too, apply as usual.
    void Step(float dt);
    const std::vector<ContactEvent>& contactEvents() const;
    const std::vector<ContactPointData>& contactPoints() const;

    // Queries. Disabled colliders are never hit; a collider the query starts inside is not reported;
    // mesh back faces are not hit. Directions need not be normalised (a zero direction hits nothing).
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& filter,
                 QueryHit& hit) const;
    // Every collider struck, nearest hit per collider, sorted nearest first.
    void RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& filter,
                    std::vector<QueryHit>& hits) const;
    bool SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                    const QueryFilter& filter, QueryHit& hit) const;
    void SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                       const QueryFilter& filter, std::vector<QueryHit>& hits) const;
    // Colliders whose shape overlaps the sphere, at most `maxResults`, in the broadphase's order.
    void OverlapSphere(Vector3 centre, float radius, const QueryFilter& filter, std::vector<ColliderId>& out,
                       size_t maxResults = SIZE_MAX) const;
    bool CheckSphere(Vector3 centre, float radius, const QueryFilter& filter) const;

    // For benchmarks: Bullet's own closest-hit ray test on the same world, without our filtering.
    bool RawBulletRaycast(Vector3 from, Vector3 to, Vector3& point) const;
    // For tests: called once in every step that advances time, from inside Bullet's step (its tick), while
    // the scene refuses changes. An empty function removes it.
    void SetStepProbe(Function<void()> probe);

    struct Impl;

private:
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace engine::physics
