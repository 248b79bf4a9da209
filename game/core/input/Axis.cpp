/*
 * Registers the axis record's authored fields with reflection and supplies the descriptor for
 * shared pointers to it, the form in which the bindings hold their axes.
 */
#include "game/core/input/Axis.h"

#include "engine/core/Reflection.h"
#include "game/core/input/SharedRecordType.h"

using Tarrow::Core::Input::Axis;

// CurrentValue is left out because it is run-time state.
static const bool registered = Tarrow::Core::Input::detail::RegisterRecord<Axis>(
    "InputAxis", "Tarrow::Core::Input::Axis", [](auto& c) {
    TARROW_FIELD(m_Name);
    TARROW_FIELD(m_PositiveKey);
    TARROW_FIELD(m_NegativeKey);
    TARROW_FIELD(m_Sensitivity);
    TARROW_FIELD(m_Gravity);
    TARROW_FIELD(m_DeadZone);
});

template <>
const engine::TypeDescriptor& engine::DescribeType<std::shared_ptr<Axis>>() {
    static const TypeDescriptor descriptor = Tarrow::Core::Input::detail::SharedRecordDescriptor<Axis>();
    return descriptor;
}
