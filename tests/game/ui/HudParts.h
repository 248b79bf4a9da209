// Finding a part of a level's display by name, shown or hidden: the objects below the "HUD" object.
#pragma once

#include <string>

#include "engine/core/Core.h"

namespace testing_support {

inline engine::GameObject* FindBelow(const engine::Transform& parent, const std::string& name) {
    for (engine::Transform* child : parent.children()) {
        if (child->gameObject().name == name) return &child->gameObject();
        if (engine::GameObject* found = FindBelow(*child, name)) return found;
    }
    return nullptr;
}

}  // namespace testing_support
