// Internal to the input module: dense indices of the key vocabulary, for per-frame key tables.
#pragma once

#include <cstddef>
#include <optional>

#include "engine/input/Input.h"

namespace engine::input_detail {

std::size_t KeyCount();
std::optional<std::size_t> KeyIndex(KeyCode code);

}  // namespace engine::input_detail
