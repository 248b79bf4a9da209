// Unit vectors as the projection needs them, many per mark: zero for anything at most 1e-5 long. Inline here,
// because the projection normalises several vectors for every corner it cuts.
#pragma once

#include <cmath>

#include "engine/math/Vector.h"

namespace decal_math {

constexpr float kShortest = 1e-5f;

inline engine::Vector3 Unit(const engine::Vector3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > kShortest ? v * (1.0f / length) : engine::Vector3{};
}

inline engine::Vector4 Unit(const engine::Vector4& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
    return length > kShortest ? v * (1.0f / length) : engine::Vector4{};
}

}  // namespace decal_math
