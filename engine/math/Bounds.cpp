/*
 * Grows and queries boxes by turning the stored centre and half-size into corners, working on each
 * axis separately, and writing changes back through SetMinMax.
 */
#include "engine/math/Bounds.h"

#include <algorithm>

namespace engine {

namespace {
Vector3 MinOf(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vector3 MaxOf(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
}  // namespace

// A box spanning -0.5 to 0.5 in x that takes in x = 5 gets centre 2.25 and extent 2.75.
void Bounds::Encapsulate(Vector3 point) { SetMinMax(MinOf(min(), point), MaxOf(max(), point)); }

void Bounds::Encapsulate(const Bounds& other) {
    SetMinMax(MinOf(min(), other.min()), MaxOf(max(), other.max()));
}

bool Bounds::Contains(Vector3 p) const {
    Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    Vector3 lo = min(), hi = max(), olo = o.min(), ohi = o.max();
    // Boxes that only touch still intersect.
    return lo.x <= ohi.x && hi.x >= olo.x && lo.y <= ohi.y && hi.y >= olo.y && lo.z <= ohi.z && hi.z >= olo.z;
}

Vector3 Bounds::ClosestPoint(Vector3 p) const { return MinOf(MaxOf(p, min()), max()); }

}  // namespace engine
