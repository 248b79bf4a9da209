// Reads the gameplay manager's named assets (assets/data/*.json: {"type": …, "fields": {…}}) into the current
// world. A stand-in until the engine's asset store is on hand; it reads the same file format.
#pragma once

#include <string>

#include "engine/core/Core.h"

namespace Tarrow::Core::Managers {

// The asset, added to the current world and named after the file; null, with the file and the fault logged
// (and in `error`), when the file is missing, malformed, of another type or names an unknown field.
engine::Object* LoadGameplayAsset(const std::string& path, const std::string& expectedType, std::string* error = nullptr);

template <class T>
T* LoadGameplayAsset(const std::string& path, const std::string& expectedType, std::string* error = nullptr) {
    return dynamic_cast<T*>(LoadGameplayAsset(path, expectedType, error));
}

}  // namespace Tarrow::Core::Managers
