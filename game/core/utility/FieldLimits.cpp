/*
 * Checks the values in the order given and stops at the first fault, so the caller's order decides
 * which field is reported.
 */
#include "game/core/utility/FieldLimits.h"

#include <fmt/core.h>

namespace Tarrow::Core {

std::optional<FieldFault> FieldLimits::FirstFault(std::initializer_list<FieldLimit> limits) {
    for (const FieldLimit& limit : limits) {
        // Written so that a value that is not a number fails too.
        if (limit.m_Value >= limit.m_Min && limit.m_Value <= limit.m_Max) continue;
        // Limits 0 and 10 read "between 0 and 10"; 0 and k_Unbounded read "at least 0".
        const std::string allowed = limit.m_Max == k_Unbounded ? fmt::format("at least {:g}", limit.m_Min)
                                                               : fmt::format("between {:g} and {:g}", limit.m_Min, limit.m_Max);
        return FieldFault{limit.m_Field, fmt::format("{} is {:g}; it must be {}", limit.m_Field, limit.m_Value, allowed)};
    }
    return std::nullopt;
}

}  // namespace Tarrow::Core
