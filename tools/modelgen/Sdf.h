// Solid shapes as signed distance fields: negative inside, positive outside, about the distance to the surface.
// Bodies are modelled by joining capsules, ellipsoids and rounded boxes, smoothly or sharply, then meshed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace modelgen::sdf {

using engine::Quaternion;
using engine::Vector3;

// An axis-aligned box; a shape's bounds hold all of its inside.
struct Box {
    Vector3 min{1e30f, 1e30f, 1e30f};
    Vector3 max{-1e30f, -1e30f, -1e30f};

    bool empty() const { return min.x > max.x; }
    void Add(Vector3 point);
    void Add(const Box& other);
    Box Grown(float margin) const;
    Box Intersected(const Box& other) const;
    Vector3 size() const { return max - min; }
    // Distance from the point to the box (0 inside).
    float Distance(Vector3 point) const;
};

class Node;
// A shape is an immutable tree of primitives and combinations; copies share it.
using Shape = std::shared_ptr<const Node>;

// ---- primitives ----
Shape Sphere(Vector3 center, float radius);
// A segment swept by a sphere whose radius goes from `radiusA` at `a` to `radiusB` at `b` (a tapered capsule).
Shape Capsule(Vector3 a, Vector3 b, float radiusA, float radiusB);
inline Shape Capsule(Vector3 a, Vector3 b, float radius) { return Capsule(a, b, radius, radius); }
Shape Ellipsoid(Vector3 center, Vector3 radii, Quaternion rotation = Quaternion::identity());
// A box of half extents `halfSize` whose edges are rounded by `radius` (within the half extents).
Shape RoundedBox(Vector3 center, Vector3 halfSize, float radius, Quaternion rotation = Quaternion::identity());
// A cylinder along its local y, rounded at the rims by `rounding`.
Shape Cylinder(Vector3 center, float radius, float halfHeight, float rounding = 0,
               Quaternion rotation = Quaternion::identity());
// Everything on the side of the plane opposite to `outward` (through `point`): for cutting shapes.
Shape HalfSpace(Vector3 point, Vector3 outward);

// ---- combinations ----
Shape Union(Shape a, Shape b);
Shape Union(const std::vector<Shape>& shapes);
// Blends the two within `k` of where they meet, as flesh joins flesh.
Shape SmoothUnion(Shape a, Shape b, float k);
Shape SmoothUnion(const std::vector<Shape>& shapes, float k);
// `a` without `b`.
Shape Subtract(Shape a, Shape b);
Shape SmoothSubtract(Shape a, Shape b, float k);
Shape Intersect(Shape a, Shape b);
Shape SmoothIntersect(Shape a, Shape b, float k);
// The shape grown by `distance` (shrunk when negative).
Shape Offset(Shape a, float distance);
// Bumps the surface by value noise of the given amplitude and feature size (lumps, rot, knots in wood).
Shape Displace(Shape a, float amplitude, float featureSize, std::uint32_t seed);

float Evaluate(const Shape& shape, Vector3 point);
// The outward direction of the surface nearest the point, from the field's gradient.
Vector3 Normal(const Shape& shape, Vector3 point, float step);
// A box that holds every point where the shape is inside.
Box BoundsOf(const Shape& shape);

// Smooth 3D value noise in [-1, 1], the same for the same seed on every machine.
float Noise(Vector3 point, std::uint32_t seed);
// A few octaves of it, still in about [-1, 1].
float Fractal(Vector3 point, std::uint32_t seed, int octaves = 3);

class Node {
public:
    virtual ~Node() = default;
    virtual float Distance(Vector3 point) const = 0;
    const Box& bounds() const { return m_Bounds; }

protected:
    Box m_Bounds;
};

}  // namespace modelgen::sdf
