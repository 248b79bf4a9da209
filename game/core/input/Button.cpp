/*
 * Registers the button record's authored fields with reflection and supplies the descriptor for
 * shared pointers to it.
 */
#include "game/core/input/Button.h"

#include "engine/core/Reflection.h"
#include "game/core/input/SharedRecordType.h"

using Tarrow::Core::Input::Button;

// LastUseTime is left out because it is run-time state.
static const bool registered = Tarrow::Core::Input::detail::RegisterRecord<Button>(
    "InputButton", "Tarrow::Core::Input::Button", [](auto& c) {
    TARROW_FIELD(m_Name);
    TARROW_FIELD(m_Key);
});

template <>
const engine::TypeDescriptor& engine::DescribeType<std::shared_ptr<Button>>() {
    static const TypeDescriptor descriptor = Tarrow::Core::Input::detail::SharedRecordDescriptor<Button>();
    return descriptor;
}
