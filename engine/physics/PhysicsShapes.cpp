// Collision shapes: the Bullet shape of a collider's box, sphere, capsule, mesh (triangles or convex
// hull) or terrain height field, built at the collider's scale.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/internal/BulletScene.h"

namespace engine::physics {

namespace {
// Floor for half extents, radii and the terrain's vertical scale, so a size or scale of zero still
// gives Bullet a shape with some thickness.
constexpr float kMinExtent = 1e-4f;
}  // namespace

// Builds c.shape and c.offset from the description and the pose's scale; a mesh also depends on
// the body, its kinematic setting and the trigger flag, so a change to any of these calls for a
// rebuild.
void PhysicsScene::Impl::BuildShape(ColliderRec& c) {
    const ShapeDesc& d = c.desc;
    // Extents take the scale without its sign, but the centre and the mesh vertices keep it: with
    // centre x 1, size x 1 and scale x -2 the box is 2 wide and sits at x -2.
    const Vector3 s{std::fabs(c.pose.scale.x), std::fabs(c.pose.scale.y), std::fabs(c.pose.scale.z)};
    // The shape goes first, because a triangle shape points into the mesh interface and the edge
    // info without owning them.
    c.shape.reset();
    c.meshInterface.reset();
    c.edgeInfo.reset();
    c.followsBody = false;
    c.offset = btTransform(btQuaternion::getIdentity(), ToBt(Vector3::Scale(d.center, c.pose.scale)));
    switch (d.kind) {
        case ShapeKind::Box: {
            // Bullet wants half extents: size 2 at scale 3 gives 3.
            btVector3 half(std::max(d.size.x * s.x * 0.5f, kMinExtent), std::max(d.size.y * s.y * 0.5f, kMinExtent),
                           std::max(d.size.z * s.z * 0.5f, kMinExtent));
            c.shape = std::make_unique<btBoxShape>(half);
            break;
        }
        case ShapeKind::Sphere: {
            // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1,
            // 2, 3) becomes 1.5.
            float r = std::fabs(d.radius) * std::max({s.x, s.y, s.z});
            c.shape = std::make_unique<btSphereShape>(std::max(r, kMinExtent));
            break;
        }
        case ShapeKind::Capsule: {
            int axis = std::clamp(d.direction, 0, 2);
            float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
            float r = std::max(std::fabs(d.radius) * across, kMinExtent);
            // Bullet takes the length between the cap centres, while height runs end to end:
            // height 2 with radius 0.5 leaves 1. A height under two radii leaves 0, which is a
            // sphere.
            float cylinder = std::max(std::fabs(d.height) * s[axis] - 2.0f * r, 0.0f);
            if (axis == 0) c.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (axis == 1) c.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            else c.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            break;
        }
        case ShapeKind::Mesh: {
            const MeshGeometry* g = d.mesh.get();
            const size_t vertexCount = g ? g->vertices.size() : 0;
            // Bullet's triangle shape reads these two arrays in place, so they may only change
            // once the old shape is gone, as it is here.
            c.meshVertices.clear();
            c.meshIndices.clear();
            if (g) {
                for (Vector3 v : g->vertices) {
                    Vector3 p = Vector3::Scale(v, c.pose.scale);
                    c.meshVertices.insert(c.meshVertices.end(), {p.x, p.y, p.z});
                }
                // A mirroring scale turns the faces inside out; swap the winding back.
                const bool mirrored = c.pose.scale.x * c.pose.scale.y * c.pose.scale.z < 0;
                // Leftover indices that make no full triangle are dropped: 7 indices give 2
                // triangles.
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
            // A trigger counts as not being on a body here, so it keeps its triangles unless the
            // description asks for a convex shape.
            const bool kinematic = onBody && m_Bodies[c.body].settings.isKinematic;
            const bool convex = d.convex || (onBody && !kinematic);
            c.followsBody = onBody && !convex;
            // A scale near zero on one axis would press the mesh into a plane, which the
            // point-sized box replaces.
            const bool flattened = std::min({s.x, s.y, s.z}) < 1e-6f;
            if (c.meshIndices.empty() || vertexCount == 0 || flattened) {
                // Nothing to collide with: a point-sized box keeps the collider valid.
                c.shape = std::make_unique<btBoxShape>(btVector3(kMinExtent, kMinExtent, kMinExtent));
            } else if (convex) {
                // The hull copies the points and takes in every vertex, including those no
                // triangle uses. Points inside the hull are dropped before the face data is
                // computed from the rest.
                auto hull = std::make_unique<btConvexHullShape>(c.meshVertices.data(), static_cast<int>(vertexCount),
                                                                static_cast<int>(3 * sizeof(btScalar)));
                hull->optimizeConvexHull();
                // Bullet adds the margin outside a hull's points; its default of 0.04 would leave
                // a visible gap around small objects.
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
                // Stores the angle between neighbouring triangles, from which Bullet can correct
                // contact normals on edges inside the surface.
                btGenerateInternalEdgeInfo(mesh.get(), c.edgeInfo.get());
                c.shape = std::move(mesh);
            }
            // The vertices are already scaled and in the object's space, and a mesh does not use
            // the description's centre.
            c.offset = btTransform::getIdentity();
            break;
        }
        case ShapeKind::HeightField: {
            const HeightGrid* g = d.heightField.get();
            // Written as a negated "greater than" so that a NaN size counts as flattened too.
            const bool flattened = !(g && g->size.x * s.x > 1e-6f && g->size.z * s.z > 1e-6f);
            if (!g || g->resolution < 2 || g->heights.size() != static_cast<size_t>(g->resolution * g->resolution) ||
                flattened) {
                if (g && !flattened)
                    Log::Error("TerrainCollider: terrain data has no valid height grid; it collides as a point");
                c.shape = std::make_unique<btBoxShape>(btVector3(kMinExtent, kMinExtent, kMinExtent));
                c.offset = btTransform::getIdentity();
                break;
            }
            // Bullet reads the heights in place, so the collider keeps its own copy for as long as
            // the shape lives.
            c.heights = g->heights;
            auto field = std::make_unique<btHeightfieldTerrainShape>(g->resolution, g->resolution, c.heights.data(),
                                                                     0.0f, 1.0f, 1, false);
            const float cells = static_cast<float>(g->resolution - 1);
            // Bullet's grid has a spacing of one unit, so the scale is the size of a cell: 5
            // samples over 100 units at scale 2 are 50 apart, and the offset below is half the
            // width, 100.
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
    // The shape points back at its record, so the record must stay at its address while the shape
    // lives.
    c.shape->setUserPointer(&c);
    c.shape->setUserIndex(static_cast<int>(c.index));
}

}  // namespace engine::physics
