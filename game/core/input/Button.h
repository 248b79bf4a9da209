// A named button of the input bindings: the name code looks up and the key name it is bound to.
#pragma once

#include <memory>
#include <string>

#include "engine/core/ReflectionFwd.h"

namespace Tarrow::Core::Input {

class Button {
public:
    static constexpr const char* kReflectedStruct = "Button";

    Button() = default;
    Button(std::string name, std::string key) : m_Name(std::move(name)), m_Key(std::move(key)) {}

    std::string m_Name = "Button";
    std::string m_Key;  // a key name of the input layer (docs/input.md)
    float LastUseTime = 0.0f;  // run-time state, seconds of game time
};

}  // namespace Tarrow::Core::Input

template <>
const engine::TypeDescriptor& engine::DescribeType<std::shared_ptr<Tarrow::Core::Input::Button>>();
