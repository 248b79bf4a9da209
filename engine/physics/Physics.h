// Physics: rigid bodies, colliders, trigger volumes, ray/sphere/line casts and overlaps with layer masks and
// trigger options, explosion forces, and collision/trigger reports. The backend (Bullet) never shows here.
// The world's physics subsystem is engine/physics/PhysicsWorld.h, included where it is used.
#pragma once

#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "engine/core/EnumNames.h"
#include "engine/core/Object.h"
#include "engine/geometry/Terrain.h"
#include "engine/math/Vector.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// Whether a query hits trigger colliders: as the global setting says, never, or always.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;
    Vector3 point;        // (0, 0, 0) until something is struck
    Vector3 normal;
    float distance = 0;
    int triangleIndex = -1;  // into the struck mesh's full triangle list; -1 for other shapes

    // The struck body's object if it has one, otherwise the collider's.
    Transform* transform() const;
    GameObject* gameObject() const;
};

// A set of layers as bits (layer n is bit 1 << n).
struct LayerMask {
    static constexpr const char* kReflectedStruct = "LayerMask";
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int bits) : value(bits) {}
    constexpr operator int() const { return value; }

    // Unknown names are left out (with a warning).
    static int GetMask(std::initializer_list<std::string> layerNames);
    template <class... Names>
    static int GetMask(const Names&... layerNames) {
        return GetMask({std::string(layerNames)...});
    }
    static int NameToLayer(const std::string& layerName);
    static std::string LayerToName(int layer);
};

// Queries and settings of the current world's physics.
// Queries never hit disabled colliders or inactive objects, nor a collider they start inside, nor the back
// faces of meshes. They see every transform where it is now; other changes to colliders (sizes, meshes,
// trigger flags, layers) count from the next physics step or SyncTransforms(), except on colliders enabled
// since the last step.
class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = ~0;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    static Vector3 gravity();
    static void SetGravity(Vector3 gravity);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // A miss leaves `hitInfo` at its defaults.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // One hit per collider, nearest first.
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                                              int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // A sphere swept along `direction`. Against a box or a mesh, a contact on a face reports that face's normal,
    // however near its edge; on an edge or a corner, the direction from it to the sphere's centre.
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hitInfo,
                           float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                                 float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                                                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The nearest hits that fit `results`, nearest first; returns how many were written.
    static int SphereCastNonAlloc(Vector3 origin, float radius, Vector3 direction, std::span<RaycastHit> results,
                                  float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // A ray from `start` that ends at `end`.
    static bool Linecast(Vector3 start, Vector3 end, int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Linecast(Vector3 start, Vector3 end, RaycastHit& hitInfo, int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders whose shapes overlap the sphere.
    static std::vector<Collider*> OverlapSphere(Vector3 position, float radius, int layerMask = AllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // As many as fit `results` (the rest are left out); returns how many were written.
    static int OverlapSphereNonAlloc(Vector3 position, float radius, std::span<Collider*> results,
                                     int layerMask = AllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(Vector3 position, float radius, int layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    static bool GetIgnoreCollision(Collider& a, Collider& b);
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    static void SyncTransforms();
};

}  // namespace engine

TARROW_ENUM(engine::QueryTriggerInteraction, {{"UseGlobal", engine::QueryTriggerInteraction::UseGlobal},
                                              {"Ignore", engine::QueryTriggerInteraction::Ignore},
                                              {"Collide", engine::QueryTriggerInteraction::Collide}});
