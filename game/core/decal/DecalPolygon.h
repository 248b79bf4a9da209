// A convex polygon being cut to a mark's box: a triangle cut by six planes has at most 9 corners, so the
// corners live in fixed arrays and clipping allocates nothing.
#pragma once

#include "engine/math/Vector.h"

struct DecalPolygon {
    static constexpr int kMaxVertices = 9;

    int vertexCount = 0;
    engine::Vector3 vertex[kMaxVertices];
    engine::Vector3 normal[kMaxVertices];
    engine::Vector4 tangent[kMaxVertices];

    // Appends a corner; one past the ninth (possible only through rounding on a sliver) is dropped.
    void Add(const engine::Vector3& position, const engine::Vector3& vertexNormal, const engine::Vector4& vertexTangent);

    // The part of `polygon` on the inside of `plane` (inside: dot(plane.xyz, p) + plane.w >= 0). Null when
    // nothing is left, `&polygon` when nothing was cut, otherwise `&clipped`, which receives the cut polygon.
    static const DecalPolygon* ClipPolygonAgainstPlane(const DecalPolygon& polygon, const engine::Vector4& plane,
                                                       DecalPolygon& clipped);
};
