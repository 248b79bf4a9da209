// What a weapon needs of its model's animation controller (named states to play or cross-fade to, a float
// parameter, the clips and their lengths), and the look-up of a clip by name that the gun and the arms share.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Tarrow::Core::Weapons {

struct AnimationClipInfo {
    std::string name;
    float length = 0.0f;  // seconds at speed 1
};

// Implemented by the component that plays a model's animations; a weapon finds it on its model.
class IAnimationController {
public:
    virtual ~IAnimationController() = default;
    virtual void Play(const std::string& stateName) = 0;
    virtual void CrossFadeInFixedTime(const std::string& stateName, float seconds) = 0;
    virtual void SetFloat(int parameterHash, float value) = 0;
    virtual const std::vector<AnimationClipInfo>& AnimationClips() const = 0;
    // The hash under which a parameter name is set: stable for the run, computed once per name by callers.
    static int StringToHash(const std::string& name);
};

class AnimatorExtension {
public:
    // The first clip of the controller whose name equals `name` exactly; none without a controller or match.
    static std::optional<AnimationClipInfo> GetAnimationClip(const IAnimationController* animator,
                                                             const std::string& name);
};

}  // namespace Tarrow::Core::Weapons
