/*
 * Describes solids as trees of nodes that answer how far a point is from the surface, negative
 * inside and positive outside. The factory functions at the end wrap primitives, combinations and
 * modifiers in shared nodes, so one shape can serve in several trees. A node works out its bounds
 * once, when constructed, from its own sizes or its children's bounds. Distance then runs down the
 * tree for each point, and the union and subtraction use the children's boxes to skip costly
 * branches. Noise, built on the hashed lattice, roughens surfaces through DisplaceNode.
 */
#include "Sdf.h"

#include <algorithm>
#include <cmath>

namespace modelgen::sdf {
namespace {

// Stands for "nothing found yet" in a union and for the reach of an unbounded box. It is finite,
// so sums and differences with it stay finite too.
constexpr float kFar = 1e30f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Mix(float a, float b, float t) { return a + (b - a) * t; }
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
Vector3 Max0(Vector3 v) { return {std::max(v.x, 0.0f), std::max(v.y, 0.0f), std::max(v.z, 0.0f)}; }

Box BoxAround(Vector3 center, Vector3 half) {
    Box box;
    box.min = center - half;
    box.max = center + half;
    return box;
}

// The corners of a rotated box, for the bounds of rotated primitives.
Box RotatedBox(Vector3 center, Vector3 half, Quaternion rotation) {
    Box box;
    // The three bits of the corner number pick the signs, so 5 is +x, -y, +z. A unit half-size
    // cube turned 45 degrees about y gets a box reaching 1.414 in x and z. For ellipsoids and
    // cylinders the result is roomy, since they do not fill their corners.
    for (int corner = 0; corner < 8; ++corner) {
        Vector3 local((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y, (corner & 4) ? half.z : -half.z);
        box.Add(center + rotation * local);
    }
    return box;
}

// Box::Distance is zero at ordinary points within this box, so a half-space is not skipped on
// account of its bounds.
Box Everywhere() {
    Box box;
    box.min = {-kFar, -kFar, -kFar};
    box.max = {kFar, kFar, kFar};
    return box;
}

class SphereNode final : public Node {
public:
    SphereNode(Vector3 center, float radius) : m_Center(center), m_Radius(radius) {
        m_Bounds = BoxAround(center, {radius, radius, radius});
    }
    float Distance(Vector3 p) const override { return (p - m_Center).magnitude() - m_Radius; }

private:
    Vector3 m_Center;
    float m_Radius;
};

// A sphere swept from a to b with the radius changing linearly; exact distance (a "round cone").
class CapsuleNode final : public Node {
public:
    CapsuleNode(Vector3 a, Vector3 b, float ra, float rb) : m_A(a), m_B(b), m_RadiusA(ra), m_RadiusB(rb) {
        m_Axis = b - a;
        // The floor keeps the division by the squared length finite when both ends coincide.
        m_Length2 = std::max(Vector3::Dot(m_Axis, m_Axis), 1e-12f);
        m_Bounds = BoxAround(a, {ra, ra, ra});
        m_Bounds.Add(BoxAround(b, {rb, rb, rb}));
    }
    float Distance(Vector3 p) const override {
        const float rr = m_RadiusA - m_RadiusB;
        // Zero or less when the radii differ by at least the length of the axis. Ends 1 apart with
        // radii 3 and 1 give 1 - 4 = -3: there is no cone between the spheres, and the formulas
        // below would take the root of a negative number.
        const float a2 = m_Length2 - rr * rr;
        if (a2 <= 0) {
            // One sphere swallows the other.
            return std::min((p - m_A).magnitude() - m_RadiusA, (p - m_B).magnitude() - m_RadiusB);
        }
        const float inverse = 1.0f / m_Length2;
        const Vector3 pa = p - m_A;
        // Everything from here is scaled by the squared length, which saves roots: y is 0 at a and
        // m_Length2 at b, z is the same measured from b, and across is the part of pa square to
        // the axis, times m_Length2.
        const float y = Vector3::Dot(pa, m_Axis);
        const float z = y - m_Length2;
        const Vector3 across = pa * m_Length2 - m_Axis * y;
        const float x2 = Vector3::Dot(across, across);
        const float y2 = y * y * m_Length2;
        const float z2 = z * z * m_Length2;
        // Tilts the borders between side and end spheres when the radii differ. With equal radii
        // it is 0, and the two tests below only ask whether the point lies past b or before a.
        const float k = (rr > 0 ? 1.0f : rr < 0 ? -1.0f : 0.0f) * rr * rr * x2;
        if ((z > 0 ? 1.0f : z < 0 ? -1.0f : 0.0f) * a2 * z2 > k) return std::sqrt(x2 + z2) * inverse - m_RadiusB;
        if ((y > 0 ? 1.0f : y < 0 ? -1.0f : 0.0f) * a2 * y2 < k) return std::sqrt(x2 + y2) * inverse - m_RadiusA;
        // The sloping side. With a at the origin, b at (0, 2, 0), both radii 0.5 and p at (1, 1,
        // 0): m_Length2 is 4, x2 is 16, the root is 4, and 4 / 4 - 0.5 gives 0.5.
        return (std::sqrt(x2 * a2 * inverse) + y * rr) * inverse - m_RadiusA;
    }

private:
    Vector3 m_A, m_B, m_Axis;
    float m_RadiusA, m_RadiusB, m_Length2;
};

// Ellipsoids have no closed-form distance; this bound is close near the surface, which is what meshing needs.
class EllipsoidNode final : public Node {
public:
    EllipsoidNode(Vector3 center, Vector3 radii, Quaternion rotation)
        : m_Center(center), m_Radii(radii), m_Inverse(Quaternion::Inverse(rotation)) {
        m_Bounds = RotatedBox(center, radii, rotation);
    }
    float Distance(Vector3 p) const override {
        const Vector3 local = m_Inverse * (p - m_Center);
        // The radii are divided by, so none may be zero.
        const Vector3 scaled(local.x / m_Radii.x, local.y / m_Radii.y, local.z / m_Radii.z);
        const Vector3 scaled2(local.x / (m_Radii.x * m_Radii.x), local.y / (m_Radii.y * m_Radii.y), local.z / (m_Radii.z * m_Radii.z));
        const float k0 = scaled.magnitude();
        const float k1 = scaled2.magnitude();
        // At the centre both lengths go to zero and the quotient is undefined; the depth there is
        // the smallest radius.
        if (k1 < 1e-12f) return -std::min({m_Radii.x, m_Radii.y, m_Radii.z});
        // k0 is 1 on the surface, so the result is zero there. Radii (2, 1, 1) and a point at (4,
        // 0, 0) give 2 * 1 / 1 = 2, which is exact on the axes; elsewhere it is an estimate.
        return k0 * (k0 - 1.0f) / k1;
    }

private:
    Vector3 m_Center, m_Radii;
    Quaternion m_Inverse;
};

class RoundedBoxNode final : public Node {
public:
    // The half size includes the rounding, so a larger radius does not enlarge the box. The radius
    // is held to the smallest half size, or the inner box would turn inside out.
    RoundedBoxNode(Vector3 center, Vector3 half, float radius, Quaternion rotation)
        : m_Center(center), m_Half(half), m_Radius(std::min({radius, half.x, half.y, half.z})), m_Inverse(Quaternion::Inverse(rotation)) {
        m_Bounds = RotatedBox(center, half, rotation);
    }
    float Distance(Vector3 p) const override {
        const Vector3 local = m_Inverse * (p - m_Center);
        // Measured to a box shrunk by the radius, which is then given back as a skin. Half size 1,
        // radius 0.2 and a point at (2, 0, 0) give q.x = 1.2, and 1.2 - 0.2 = 1. The min term
        // counts only when the point is inside the shrunk box.
        const Vector3 q = Abs(local) - m_Half + Vector3(m_Radius, m_Radius, m_Radius);
        return Max0(q).magnitude() + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f) - m_Radius;
    }

private:
    Vector3 m_Center, m_Half;
    float m_Radius;
    Quaternion m_Inverse;
};

// Stands along its local y axis. Distance folds the point into two numbers, out from the axis and
// along it, and treats them as a rounded rectangle in the plane.
class CylinderNode final : public Node {
public:
    CylinderNode(Vector3 center, float radius, float halfHeight, float rounding, Quaternion rotation)
        : m_Center(center), m_Radius(radius), m_HalfHeight(halfHeight),
          m_Rounding(std::min({rounding, radius, halfHeight})), m_Inverse(Quaternion::Inverse(rotation)) {
        m_Bounds = RotatedBox(center, {radius, halfHeight, radius}, rotation);
    }
    float Distance(Vector3 p) const override {
        const Vector3 local = m_Inverse * (p - m_Center);
        const float radial = std::sqrt(local.x * local.x + local.z * local.z) - m_Radius + m_Rounding;
        const float axial = std::fabs(local.y) - m_HalfHeight + m_Rounding;
        const float outside = std::sqrt(std::max(radial, 0.0f) * std::max(radial, 0.0f) + std::max(axial, 0.0f) * std::max(axial, 0.0f));
        return std::min(std::max(radial, axial), 0.0f) + outside - m_Rounding;
    }

private:
    Vector3 m_Center;
    float m_Radius, m_HalfHeight, m_Rounding;
    Quaternion m_Inverse;
};

// Solid on the side away from the outward direction. It has no end, so intersect it with something
// bounded, or subtract it from that, before meshing: the grid is sized from the bounds.
class HalfSpaceNode final : public Node {
public:
    HalfSpaceNode(Vector3 point, Vector3 outward) : m_Point(point), m_Normal(outward.normalized()) { m_Bounds = Everywhere(); }
    float Distance(Vector3 p) const override { return Vector3::Dot(p - m_Point, m_Normal); }

private:
    Vector3 m_Point, m_Normal;
};

// The union of many shapes, skipping those whose bounds are too far to matter at the point.
class UnionNode final : public Node {
public:
    UnionNode(std::vector<Shape> shapes, float k) : m_Shapes(std::move(shapes)), m_K(k) {
        for (const Shape& shape : m_Shapes) m_Bounds.Add(shape->bounds());
    }
    float Distance(Vector3 p) const override {
        float best = kFar;
        for (const Shape& shape : m_Shapes) {
            // A shape whose box is farther than the blend's reach beyond the best so far cannot change it.
            if (shape->bounds().Distance(p) > best + m_K) continue;
            const float d = shape->Distance(p);
            if (m_K <= 0) {
                best = std::min(best, d);
            } else if (best >= kFar) {
                // The first shape measured is taken as it is, there being nothing yet to blend it
                // with.
                best = d;
            } else {
                // h is 1 where the best so far wins and 0 where the new shape does; once they
                // differ by m_K or more this is the plain minimum. Two distances of 0.1 with m_K =
                // 0.4 give h = 0.5 and 0.1 - 0.1 = 0, so the joint fills out by up to a quarter of
                // m_K. Shapes blend one after another, so with three or more the order can affect
                // the result.
                const float h = Clamp01(0.5f + 0.5f * (d - best) / m_K);
                best = Mix(d, best, h) - m_K * h * (1 - h);
            }
        }
        // An empty list leaves kFar, which is outside everywhere.
        return best;
    }

private:
    std::vector<Shape> m_Shapes;
    float m_K;
};

class SubtractNode final : public Node {
public:
    // Cutting, sharp or smooth, only raises the distance, so the bounds of the first shape still
    // serve.
    SubtractNode(Shape a, Shape b, float k) : m_A(std::move(a)), m_B(std::move(b)), m_K(k) { m_Bounds = m_A->bounds(); }
    float Distance(Vector3 p) const override {
        const float a = m_A->Distance(p);
        // If b is at least its box distance, a + b exceeds m_K here, h would be 0 and the answer a
        // anyway. With a = -0.3 and m_K = 0.1, a cutter whose box is more than 0.4 away is not
        // evaluated.
        if (m_B->bounds().Distance(p) > std::max(0.0f, -a) + m_K) return a;
        const float b = m_B->Distance(p);
        if (m_K <= 0) return std::max(a, -b);
        // A smooth maximum of a and -b, since the cutter's outside is what remains. With a = -0.1,
        // b = 0.1 and m_K = 0.4, h is 0.5 and the result -0.1 + 0.1 = 0: the edge is eased away.
        const float h = Clamp01(0.5f - 0.5f * (a + b) / m_K);
        return Mix(a, -b, h) + m_K * h * (1 - h);
    }

private:
    Shape m_A, m_B;
    float m_K;
};

class IntersectNode final : public Node {
public:
    IntersectNode(Shape a, Shape b, float k) : m_A(std::move(a)), m_B(std::move(b)), m_K(k) {
        m_Bounds = m_A->bounds().Intersected(m_B->bounds());
    }
    float Distance(Vector3 p) const override {
        const float a = m_A->Distance(p);
        const float b = m_B->Distance(p);
        if (m_K <= 0) return std::max(a, b);
        // The smooth maximum of both distances: h is 1 where a is larger by m_K or more, 0 where b
        // is.
        const float h = Clamp01(0.5f - 0.5f * (b - a) / m_K);
        return Mix(b, a, h) + m_K * h * (1 - h);
    }

private:
    Shape m_A, m_B;
    float m_K;
};

class OffsetNode final : public Node {
public:
    // A positive distance swells the shape, a negative one shrinks it. When shrinking, the bounds
    // stay as they were, which is roomy but still encloses it.
    OffsetNode(Shape a, float distance) : m_A(std::move(a)), m_Distance(distance) { m_Bounds = m_A->bounds().Grown(std::max(distance, 0.0f)); }
    float Distance(Vector3 p) const override { return m_A->Distance(p) - m_Distance; }

private:
    Shape m_A;
    float m_Distance;
};

class DisplaceNode final : public Node {
public:
    // The feature size becomes the noise's cell size: 0.05 gives 20 cells per unit. The floor
    // avoids a division by zero. Noise stays within -1 and 1, so the surface needs no more room
    // than the amplitude.
    DisplaceNode(Shape a, float amplitude, float featureSize, std::uint32_t seed)
        : m_A(std::move(a)), m_Amplitude(amplitude), m_Frequency(1.0f / std::max(featureSize, 1e-4f)), m_Seed(seed) {
        m_Bounds = m_A->bounds().Grown(std::fabs(amplitude));
    }
    float Distance(Vector3 p) const override {
        const float d = m_A->Distance(p);
        // Far from the surface the bumps do not matter; skipping the noise there keeps meshing quick.
        if (std::fabs(d) > 4 * std::fabs(m_Amplitude) + 1e-3f) return d;
        // The noise shifts the distance by at most one amplitude, and the cut-off above lies
        // beyond four, so skipping it there cannot change the sign. With a positive amplitude,
        // positive noise makes a dent and negative noise a bump.
        return d + m_Amplitude * Noise(p * m_Frequency, m_Seed);
    }

private:
    Shape m_A;
    float m_Amplitude, m_Frequency;
    std::uint32_t m_Seed;
};

// Mixes the coordinates in one after another, with a rotation between, so that swapping x and y
// gives another value. Unsigned arithmetic wraps by definition, so results repeat from run to run;
// any change to a constant reshapes the displaced surfaces.
std::uint32_t Hash(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(z) * 0x27D4EB2Fu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

float Lattice(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed) {
    // Keeps 24 bits, as many as a float holds exactly, and maps 0 to -1 and the largest value to
    // 1.
    return static_cast<float>(Hash(x, y, z, seed) & 0xFFFFFFu) / static_cast<float>(0xFFFFFF) * 2.0f - 1.0f;
}

// Its first and second derivatives vanish at 0 and 1, so the noise shows no creases where cells
// meet.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

}  // namespace

void Box::Add(Vector3 p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void Box::Add(const Box& other) {
    // The corners of an empty box are not points of anything and would stretch this one.
    if (other.empty()) return;
    Add(other.min);
    Add(other.max);
}

Box Box::Grown(float margin) const {
    Box box = *this;
    // Widening could make an empty box look real: min 1 and max 0 with a margin of 1 would become
    // 0 to 1.
    if (empty()) return box;
    box.min = min - Vector3(margin, margin, margin);
    box.max = max + Vector3(margin, margin, margin);
    return box;
}

// Boxes that do not overlap give a min above the max on some axis.
Box Box::Intersected(const Box& other) const {
    Box box;
    box.min = {std::max(min.x, other.min.x), std::max(min.y, other.min.y), std::max(min.z, other.min.z)};
    box.max = {std::min(max.x, other.max.x), std::min(max.y, other.max.y), std::min(max.z, other.max.z)};
    return box;
}

float Box::Distance(Vector3 p) const {
    // On each axis this is how far the point lies past the nearer face, or 0 between the faces.
    // For a box from 0 to 1 and the point (4, 5, 1) it is (3, 4, 0), so the distance is 5; inside
    // it is 0.
    const Vector3 outside(std::max({min.x - p.x, 0.0f, p.x - max.x}), std::max({min.y - p.y, 0.0f, p.y - max.y}),
                          std::max({min.z - p.z, 0.0f, p.z - max.z}));
    return outside.magnitude();
}

Shape Sphere(Vector3 center, float radius) { return std::make_shared<SphereNode>(center, radius); }
Shape Capsule(Vector3 a, Vector3 b, float radiusA, float radiusB) { return std::make_shared<CapsuleNode>(a, b, radiusA, radiusB); }
Shape Ellipsoid(Vector3 center, Vector3 radii, Quaternion rotation) { return std::make_shared<EllipsoidNode>(center, radii, rotation); }
Shape RoundedBox(Vector3 center, Vector3 halfSize, float radius, Quaternion rotation) {
    return std::make_shared<RoundedBoxNode>(center, halfSize, radius, rotation);
}
Shape Cylinder(Vector3 center, float radius, float halfHeight, float rounding, Quaternion rotation) {
    return std::make_shared<CylinderNode>(center, radius, halfHeight, rounding, rotation);
}
Shape HalfSpace(Vector3 point, Vector3 outward) { return std::make_shared<HalfSpaceNode>(point, outward); }

Shape Union(Shape a, Shape b) { return Union(std::vector<Shape>{std::move(a), std::move(b)}); }
Shape Union(const std::vector<Shape>& shapes) { return std::make_shared<UnionNode>(shapes, 0.0f); }
Shape SmoothUnion(Shape a, Shape b, float k) { return SmoothUnion(std::vector<Shape>{std::move(a), std::move(b)}, k); }
Shape SmoothUnion(const std::vector<Shape>& shapes, float k) { return std::make_shared<UnionNode>(shapes, k); }
Shape Subtract(Shape a, Shape b) { return std::make_shared<SubtractNode>(std::move(a), std::move(b), 0.0f); }
Shape SmoothSubtract(Shape a, Shape b, float k) { return std::make_shared<SubtractNode>(std::move(a), std::move(b), k); }
Shape Intersect(Shape a, Shape b) { return std::make_shared<IntersectNode>(std::move(a), std::move(b), 0.0f); }
Shape SmoothIntersect(Shape a, Shape b, float k) { return std::make_shared<IntersectNode>(std::move(a), std::move(b), k); }
Shape Offset(Shape a, float distance) { return std::make_shared<OffsetNode>(std::move(a), distance); }
Shape Displace(Shape a, float amplitude, float featureSize, std::uint32_t seed) {
    return std::make_shared<DisplaceNode>(std::move(a), amplitude, featureSize, seed);
}

float Evaluate(const Shape& shape, Vector3 point) { return shape->Distance(point); }

Vector3 Normal(const Shape& shape, Vector3 p, float h) {
    // Differences taken to both sides along each axis, at the cost of six evaluations. They are
    // not divided by 2h, since only the direction is kept; it points outward, where the distance
    // grows.
    const Vector3 gradient(shape->Distance(p + Vector3(h, 0, 0)) - shape->Distance(p - Vector3(h, 0, 0)),
                           shape->Distance(p + Vector3(0, h, 0)) - shape->Distance(p - Vector3(0, h, 0)),
                           shape->Distance(p + Vector3(0, 0, h)) - shape->Distance(p - Vector3(0, 0, h)));
    const float length = gradient.magnitude();
    // The differences cancel at places such as the centre of a sphere; up is returned there rather
    // than dividing by zero.
    return length > 1e-12f ? gradient / length : Vector3(0, 1, 0);
}

Box BoundsOf(const Shape& shape) { return shape->bounds(); }

float Noise(Vector3 p, std::uint32_t seed) {
    // Floor, not a plain cast, which would round toward zero: -0.3 belongs to cell -1 with a
    // fraction of 0.7. The floored coordinates must fit in 32 bits.
    const float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const auto x = static_cast<std::int32_t>(fx), y = static_cast<std::int32_t>(fy), z = static_cast<std::int32_t>(fz);
    const float u = Fade(p.x - fx), v = Fade(p.y - fy), w = Fade(p.z - fz);
    auto corner = [&](int dx, int dy, int dz) { return Lattice(x + dx, y + dy, z + dz, seed); };
    // Blends the cell's eight corner values along x, then y, then z. Neighbouring cells share the
    // corners of their common face, so the value runs on without a step.
    const float x00 = Mix(corner(0, 0, 0), corner(1, 0, 0), u), x10 = Mix(corner(0, 1, 0), corner(1, 1, 0), u);
    const float x01 = Mix(corner(0, 0, 1), corner(1, 0, 1), u), x11 = Mix(corner(0, 1, 1), corner(1, 1, 1), u);
    return Mix(Mix(x00, x10, v), Mix(x01, x11, v), w);
}

// Needs at least one octave, or the last line divides zero by zero. Dividing by the summed
// amplitudes, 1.75 for three octaves, keeps the result between -1 and 1.
float Fractal(Vector3 p, std::uint32_t seed, int octaves) {
    float sum = 0, amplitude = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave has its own seed, so the layers do not repeat one pattern at smaller scales.
        sum += amplitude * Noise(p, seed + static_cast<std::uint32_t>(o) * 101u);
        total += amplitude;
        amplitude *= 0.5f;
        p = p * 2.03f;
    }
    return sum / total;
}

}  // namespace modelgen::sdf
