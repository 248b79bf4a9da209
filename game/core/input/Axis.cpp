#include "game/core/input/Axis.h"

#include "engine/core/Reflection.h"
#include "game/core/input/SharedRecordType.h"

using Tarrow::Core::Input::Axis;

static const bool registered = Tarrow::Core::Input::detail::RegisterRecord<Axis>(
    "InputAxis", "Tarrow::Core::Input::Axis", [](auto& c) {
    c.field("m_Name", &Axis::m_Name);
    c.field("m_PositiveKey", &Axis::m_PositiveKey);
    c.field("m_NegativeKey", &Axis::m_NegativeKey);
    c.field("m_Sensitivity", &Axis::m_Sensitivity);
    c.field("m_Gravity", &Axis::m_Gravity);
    c.field("m_DeadZone", &Axis::m_DeadZone);
});

template <>
const engine::TypeDescriptor& engine::DescribeType<std::shared_ptr<Axis>>() {
    static const TypeDescriptor descriptor = Tarrow::Core::Input::detail::SharedRecordDescriptor<Axis>();
    return descriptor;
}
