// Colliders: the shapes the physics world collides and queries, and the contact reports they cause.
// A collider belongs to the nearest Rigidbody up its hierarchy, if any; otherwise it is static.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/geometry/Mesh.h"
#include "engine/geometry/TerrainData.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;

class Collider : public Behaviour {
public:
    bool isTrigger = false;

    // World-space box around the shape; empty while the collider is disabled or inactive.
    Bounds bounds() const;
    Rigidbody* attachedRigidbody() const;
    // Nearest point of a box, sphere, capsule or convex mesh to `position` (the position itself when inside);
    // meshes and terrain return the position unchanged.
    Vector3 ClosestPoint(Vector3 position) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The physics world's view of this collider.
    physics::ColliderId colliderId() const { return m_Id; }
    // The shape from the current field values.
    virtual physics::ShapeDesc Describe() = 0;

private:
    friend class PhysicsWorld;
    PhysicsWorld* m_World = nullptr;
    physics::ColliderId m_Id;
    Rigidbody* m_Body = nullptr;                 // the body the scene attached it to
    physics::ShapeDesc m_Applied;                // shape last handed to the scene
    bool m_AppliedTrigger = false;
    int m_AppliedLayer = 0;
    unsigned long long m_PoseVersion = 0;        // transform change version last synced
    const Transform* m_Parent = nullptr;         // parent when the body was last looked up
    bool m_Enabled = false;                      // in the scene and enabled there
};

// A box of `size` around `center` (object space).
class BoxCollider : public Collider {
public:
    Vector3 center;
    Vector3 size{1, 1, 1};
    physics::ShapeDesc Describe() override;
};

class SphereCollider : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;
    physics::ShapeDesc Describe() override;
};

// `height` is end to end (caps included) along axis `direction` (0 x, 1 y, 2 z).
class CapsuleCollider : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    physics::ShapeDesc Describe() override;
};

// Collides with a mesh's triangles (front faces only for queries); static or on a kinematic body it keeps
// them. On a dynamic body, or with `convex`, it collides as the mesh's convex hull (hits then report
// triangle -1). Hits on triangles report the index into the mesh's full triangle list.
class MeshCollider : public Collider {
public:
    Ref<Mesh> sharedMesh;
    bool convex = false;
    physics::ShapeDesc Describe() override;

private:
    std::shared_ptr<const physics::MeshGeometry> m_Geometry;
    int m_MeshId = 0;
    unsigned m_MeshVersion = 0;
};

// The height field of a TerrainData, its min corner at the object's position.
class TerrainCollider : public Collider {
public:
    Ref<TerrainData> terrainData;
    physics::ShapeDesc Describe() override;

private:
    std::shared_ptr<const physics::HeightGrid> m_Grid;
    int m_DataId = 0;
    unsigned m_DataVersion = 0;
};

struct ContactPoint {
    Vector3 point;
    Vector3 normal;          // points from the other collider toward this one
    float separation = 0;    // negative while the shapes overlap
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

// What a collision report tells one side about the other.
struct Collision {
    Ref<Collider> collider;
    Ref<GameObject> gameObject;
    Ref<Rigidbody> rigidbody;
    // The other side's velocity relative to this side's, as they met.
    Vector3 relativeVelocity;
    std::vector<ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    ContactPoint GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
    Transform* transform() const;
};

}  // namespace engine
