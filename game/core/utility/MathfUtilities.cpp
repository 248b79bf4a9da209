#include "game/core/utility/MathfUtilities.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/math/Mathf.h"

namespace Tarrow::Core {

using engine::Mathf;
using engine::Quaternion;
using engine::Random;
using engine::Vector3;

Vector3 MathfUtilities::RandomInsideBounds(Vector3 min, Vector3 max) {
    return {Random::Range(min.x, max.x), Random::Range(min.y, max.y), Random::Range(min.z, max.z)};
}

Vector3 MathfUtilities::Midpoint(Vector3 a, Vector3 b) { return (a + b) * 0.5f; }

Quaternion MathfUtilities::ClampRotationAroundXAxis(Quaternion q, float minimum, float maximum) {
    // A zero quaternion has no angle at all; read it as level rather than letting NaN into the camera.
    float angle = (q.x == 0.0f && q.w == 0.0f) ? 0.0f : 2.0f * Mathf::Rad2Deg * std::atan(q.x / q.w);
    angle = Mathf::Clamp(angle, minimum, maximum);
    return Quaternion(std::tan(0.5f * Mathf::Deg2Rad * angle), 0.0f, 0.0f, 1.0f);
}

}  // namespace Tarrow::Core
