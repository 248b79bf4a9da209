// The argument of an operation called by name (SendMessage, StartCoroutine by name, event lists): none, or
// one simple value. Light on purpose: every component sees it.
#pragma once

#include <string>
#include <variant>

#include "engine/core/Object.h"

namespace engine {

using Argument = std::variant<std::monostate, int, float, bool, std::string, Ref<Object>>;
enum class ArgumentKind { None, Int, Float, Bool, String, Object };

}  // namespace engine
