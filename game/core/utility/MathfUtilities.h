// Small math helpers of the game: random points in a box, midpoints, and the camera's pitch clamp.
#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace Tarrow::Core {

class MathfUtilities {
public:
    // x, y and z each drawn uniformly between the matching components of min and max, both ends included.
    static engine::Vector3 RandomInsideBounds(engine::Vector3 min, engine::Vector3 max);
    static engine::Vector3 Midpoint(engine::Vector3 a, engine::Vector3 b);
    // The rotation's angle about x (2·atan(x/w), degrees) clamped to [minimum, maximum], returned as the
    // unnormalised rotation (tan(angle/2), 0, 0, 1): the y and z parts of q are dropped.
    static engine::Quaternion ClampRotationAroundXAxis(engine::Quaternion q, float minimum, float maximum);
};

}  // namespace Tarrow::Core
