// Numeric fields of a data file held to the limits the editor allows: the first value outside them (or not a
// number) with a message naming the field and its limits. Gun and gait files are refused with it.
#pragma once

#include <initializer_list>
#include <limits>
#include <optional>
#include <string>

namespace Tarrow::Core {

// One value of a field and its limits, both allowed.
struct FieldLimit {
    const char* m_Field;
    float m_Value;
    float m_Min;
    float m_Max;
};

// The field at fault and why ("m_Speed is 1e+38; it must be between 0 and 10").
struct FieldFault {
    std::string m_Field;
    std::string m_Message;
};

class FieldLimits {
public:
    // A maximum that bounds nothing: the message says "at least".
    static constexpr float k_Unbounded = std::numeric_limits<float>::max();

    // The first limit whose value lies outside it; empty when all fit.
    static std::optional<FieldFault> FirstFault(std::initializer_list<FieldLimit> limits);
};

}  // namespace Tarrow::Core
