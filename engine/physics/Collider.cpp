/*
 * Ties collider components to the physics world: the enable, disable and destroy hooks hand the
 * component over to PhysicsWorld, and each shape class turns its current fields into a ShapeDesc
 * when asked. Bounds and closest-point questions go to the scene by collider id, after
 * SyncForQuery. Mesh and terrain shapes copy their source data once and reuse that copy until the
 * source's instance id or version changes.
 */
#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Bounds Collider::bounds() const {
    if (!m_World || !m_Id.valid()) return {};
    m_World->SyncForQuery();
    return m_World->scene().GetBounds(m_Id);
}

// A disabled collider, or one without a scene id, reports no body even while m_Body is still set.
Rigidbody* Collider::attachedRigidbody() const { return m_Id.valid() && enabled() ? m_Body : nullptr; }

Vector3 Collider::ClosestPoint(Vector3 position) const {
    if (!m_World || !m_Id.valid() || !isActiveAndEnabled()) return position;
    m_World->SyncForQuery();
    return m_World->scene().ClosestPoint(m_Id, position);
}

void Collider::OnEnable() {
    // The world is looked up on the first enable and kept. OnDisable and OnDestroy test the same
    // pointer, so a collider that was never enabled skips both.
    if (!m_World) m_World = &gameObject().world().GetSubsystem<PhysicsWorld>();
    m_World->Enable(*this);
}

void Collider::OnDisable() {
    if (m_World) m_World->Disable(*this);
}

void Collider::OnDestroy() {
    if (m_World) m_World->Remove(*this);
}

physics::ShapeDesc BoxCollider::Describe() {
    physics::ShapeDesc d;
    d.kind = physics::ShapeKind::Box;
    d.center = center;
    d.size = size;
    return d;
}

physics::ShapeDesc SphereCollider::Describe() {
    physics::ShapeDesc d;
    d.kind = physics::ShapeKind::Sphere;
    d.center = center;
    d.radius = radius;
    return d;
}

physics::ShapeDesc CapsuleCollider::Describe() {
    physics::ShapeDesc d;
    d.kind = physics::ShapeKind::Capsule;
    d.center = center;
    d.radius = radius;
    d.height = height;
    // The corrected axis is written back to the field, so a direction of 3 warns once, becomes 1
    // and passes quietly on the next call.
    if (direction < 0 || direction > 2) {
        Log::Warning("CapsuleCollider on '{}': direction {} is not 0, 1 or 2; using 1 (y)", gameObject().name,
                     direction);
        direction = 1;
    }
    d.direction = direction;
    return d;
}

physics::ShapeDesc MeshCollider::Describe() {
    physics::ShapeDesc d;
    d.kind = physics::ShapeKind::Mesh;
    d.convex = convex;
    const Mesh* mesh = sharedMesh.get();
    const int id = mesh ? mesh->GetInstanceID() : 0;
    const unsigned version = mesh ? mesh->version() : 0;
    // The last test covers a mesh that gave no geometry. An unreadable mesh leaves m_Geometry
    // null, so it is tried again on the next call and picked up once readable, even at the same
    // version.
    if (id != m_MeshId || version != m_MeshVersion || (mesh && !m_Geometry)) {
        m_MeshId = id;
        m_MeshVersion = version;
        m_Geometry.reset();
        if (mesh && !mesh->isReadable) {
            Log::Error("MeshCollider on '{}': mesh '{}' is not readable; the collider has no triangles",
                       gameObject().name, mesh->name);
        } else if (mesh) {
            auto geometry = std::make_shared<physics::MeshGeometry>();
            geometry->vertices = mesh->vertices;
            geometry->triangles = mesh->triangles();
            const int vertexCount = static_cast<int>(mesh->vertices.size());
            // Counts indices, not triangles: with 4 vertices, a triangle (0, 4, -1) adds 2. The
            // list itself stays whole, which keeps triangle numbers in line with the mesh's own.
            const size_t outside = static_cast<size_t>(std::count_if(
                geometry->triangles.begin(), geometry->triangles.end(),
                [&](int index) { return index < 0 || index >= vertexCount; }));
            if (outside > 0)
                Log::Error("MeshCollider on '{}': mesh '{}' has {} triangle indices outside its {} vertices; those "
                           "triangles do not collide",
                           gameObject().name, mesh->name, outside, vertexCount);
            if (geometry->triangles.size() % 3 != 0)
                Log::Error("MeshCollider on '{}': mesh '{}' has {} indices, not a whole number of triangles; the "
                           "last ones are left out",
                           gameObject().name, mesh->name, geometry->triangles.size());
            m_Geometry = std::move(geometry);
        }
    }
    // Null when there is no mesh or it is unreadable.
    d.mesh = m_Geometry;
    return d;
}

physics::ShapeDesc TerrainCollider::Describe() {
    physics::ShapeDesc d;
    d.kind = physics::ShapeKind::HeightField;
    const TerrainData* data = terrainData.get();
    const int id = data ? data->GetInstanceID() : 0;
    const unsigned version = data ? data->version() : 0;
    // Same caching as for meshes. Without terrain data the id and version are both 0, so a grid
    // left from earlier data is dropped and the shape carries none.
    if (id != m_DataId || version != m_DataVersion || (data && !m_Grid)) {
        m_DataId = id;
        m_DataVersion = version;
        m_Grid.reset();
        if (data) {
            auto grid = std::make_shared<physics::HeightGrid>();
            grid->resolution = data->heightmapResolution();
            grid->heights = data->heights();
            grid->size = data->size();
            m_Grid = std::move(grid);
        }
    }
    d.heightField = m_Grid;
    return d;
}

Transform* Collision::transform() const {
    // The body comes first because the collider may sit on a child object below it. Null when
    // neither is left.
    if (Rigidbody* body = rigidbody.get()) return &body->transform();
    return collider ? &collider->transform() : nullptr;
}

}  // namespace engine
