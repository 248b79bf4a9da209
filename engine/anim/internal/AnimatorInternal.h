// Private to engine/anim: what the animator's source files share, the length of a state without a clip, the
// warnings of a call that finds no controller or no state, and how a clip's path finds its transform. Only the module's .cpp files include this.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine::anim {

// A state without a clip lasts this long, so that exit times on it still mean something.
constexpr float kEmptyStateLength = 1.0f;

inline void WarnNoController(const GameObject& object, const char* operation) {
    Log::Warning("Animator on \"{}\": {} without an animator controller", object.name, operation);
}
inline void WarnNoState(const GameObject& object, const char* operation, const std::string& state, int layer,
                        const AnimatorController& controller) {
    if (layer >= 0 && layer >= static_cast<int>(controller.layers.size()))
        Log::Warning("Animator on \"{}\": {}: controller \"{}\" has no layer {}", object.name, operation, controller.name, layer);
    else
        Log::Warning("Animator on \"{}\": {}: no state \"{}\" in controller \"{}\"", object.name, operation, state,
                     controller.name);
}
// The transform at `path` below `root` ("Hips/Spine"; "" is the root): at each step the first child of that
// name, as playback and baking both bind a clip's curves.
template <class T>
T* FindPath(T& root, const std::string& path) {
    if (path.empty()) return &root;
    T* at = &root;
    std::size_t start = 0;
    while (at && start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string_view part(path.data() + start, end - start);
        T* found = nullptr;
        for (Transform* child : at->children())
            if (child->gameObject().name == part) {
                found = child;
                break;
            }
        at = found;
        start = end + 1;
        if (end == path.size()) break;
    }
    return at;
}

inline std::string HashText(std::int32_t hash) { return "#" + std::to_string(hash); }

}  // namespace engine::anim
