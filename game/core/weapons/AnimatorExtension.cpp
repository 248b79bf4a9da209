#include "game/core/weapons/AnimatorExtension.h"

#include <functional>

namespace Tarrow::Core::Weapons {

int IAnimationController::StringToHash(const std::string& name) {
    return static_cast<int>(std::hash<std::string>{}(name));
}

std::optional<AnimationClipInfo> AnimatorExtension::GetAnimationClip(const IAnimationController* animator,
                                                                     const std::string& name) {
    if (!animator) return std::nullopt;
    for (const AnimationClipInfo& clip : animator->AnimationClips())
        if (clip.name == name) return clip;
    return std::nullopt;
}

}  // namespace Tarrow::Core::Weapons
