/*
 * Cuts a convex polygon by one plane, keeping the side where the signed distance is zero or more.
 * Corners are first sorted into inside and outside; a walk around the edges then adds a crossing
 * wherever the side changes and copies the inside corners, which preserves the winding.
 */
#include "game/core/decal/DecalPolygon.h"

#include "game/core/decal/DecalMath.h"

using engine::Vector3;
using engine::Vector4;

namespace {

float Side(const Vector4& plane, const Vector3& p) { return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w; }

// The point where the edge from outside corner `a` toward inside corner `e` meets the plane; the normal and
// tangent move from a's by the same distance.
void AddCrossing(const DecalPolygon& polygon, int a, int e, const Vector4& plane, DecalPolygon& result) {
    const Vector3 planeNormal{plane.x, plane.y, plane.z};
    const Vector3 direction = decal_math::Unit(polygon.vertex[e] - polygon.vertex[a]);
    const float along = Vector3::Dot(planeNormal, direction);
    // With plane (1, 0, 0, 0.5), a at x = -2 and e at x = 1, Side gives -1.5 and along is 1, so t
    // = 1.5 and the crossing lies at x = -0.5.
    const float t = along != 0.0f ? -Side(plane, polygon.vertex[a]) / along : 0.0f;
    const Vector3 position = polygon.vertex[a] + direction * t;
    const Vector3 normal = polygon.normal[a] + decal_math::Unit(polygon.normal[e] - polygon.normal[a]) * t;
    const Vector4 tangent = polygon.tangent[a] + decal_math::Unit(polygon.tangent[e] - polygon.tangent[a]) * t;
    result.Add(position, normal, tangent);
}

}  // namespace

void DecalPolygon::Add(const Vector3& position, const Vector3& vertexNormal, const Vector4& vertexTangent) {
    if (vertexCount >= kMaxVertices) return;
    vertex[vertexCount] = position;
    normal[vertexCount] = vertexNormal;
    tangent[vertexCount] = vertexTangent;
    ++vertexCount;
}

const DecalPolygon* DecalPolygon::ClipPolygonAgainstPlane(const DecalPolygon& polygon, const Vector4& plane,
                                                          DecalPolygon& clipped) {
    bool outside[kMaxVertices];
    int outsideCount = 0;
    for (int i = 0; i < polygon.vertexCount; ++i) {
        outside[i] = Side(plane, polygon.vertex[i]) < 0.0f;
        outsideCount += outside[i] ? 1 : 0;
    }
    if (outsideCount == polygon.vertexCount) return nullptr;
    // An uncut polygon is returned itself, leaving `clipped` untouched; ClipMesh compares pointers
    // to learn whether its scratch was used.
    if (outsideCount == 0) return &polygon;
    // `clipped` must not be `polygon` itself, or this reset would empty the input before the loop
    // reads it.
    clipped.vertexCount = 0;
    for (int i = 0; i < polygon.vertexCount; ++i) {
        const int before = i == 0 ? polygon.vertexCount - 1 : i - 1;
        if (outside[i]) {
            if (!outside[before]) AddCrossing(polygon, i, before, plane, clipped);
        } else {
            if (outside[before]) AddCrossing(polygon, before, i, plane, clipped);
            clipped.Add(polygon.vertex[i], polygon.normal[i], polygon.tangent[i]);
        }
    }
    return &clipped;
}
