// A named axis of the input bindings: two keys driving a value toward +1 and −1, with rise and fall rates and a
// dead zone.
#pragma once

#include <memory>
#include <string>

#include "engine/core/ReflectionFwd.h"

namespace Tarrow::Core::Input {

class Axis {
public:
    static constexpr const char* kReflectedStruct = "Axis";

    Axis() = default;
    Axis(std::string name, std::string positiveKey, std::string negativeKey, float sensitivity, float gravity,
         float deadZone)
        : m_Name(std::move(name)),
          m_PositiveKey(std::move(positiveKey)),
          m_NegativeKey(std::move(negativeKey)),
          m_Sensitivity(sensitivity),
          m_Gravity(gravity),
          m_DeadZone(deadZone) {}

    std::string m_Name = "Axis";
    std::string m_PositiveKey;
    std::string m_NegativeKey;
    float m_Sensitivity = 1.0f;  // while a key is held the value moves by frame time ÷ this per query
    float m_Gravity = 1.0f;      // while no key is held it moves by frame time × this per query
    float m_DeadZone = 0.01f;    // magnitudes below this read as 0
    float CurrentValue = 0.0f;   // run-time state: the smoothed value before the dead zone
};

}  // namespace Tarrow::Core::Input

template <>
const engine::TypeDescriptor& engine::DescribeType<std::shared_ptr<Tarrow::Core::Input::Axis>>();
