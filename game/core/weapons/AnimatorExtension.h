// What a weapon needs of its model's animation controller (named states to play or cross-fade to, a float
// parameter, the clips and their lengths), the engine's animator seen that way, and the look-up of a clip by
// name that the gun and the arms share.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"

namespace Tarrow::Core::Weapons {

struct AnimationClipInfo {
    std::string m_Name;
    float m_Length = 0.0f;  // seconds at speed 1
};

// The calls a gun animator makes. The engine's Animator is driven through EngineAnimatorController; a
// component implementing this contract itself (a recorder, a tool) can stand in for it.
class IAnimationController {
public:
    virtual ~IAnimationController() = default;
    virtual void Play(const std::string& stateName) = 0;
    virtual void CrossFadeInFixedTime(const std::string& stateName, float seconds) = 0;
    virtual void SetFloat(int parameterHash, float value) = 0;
    virtual const std::vector<AnimationClipInfo>& AnimationClips() const = 0;
    // The hash under which a parameter name is set (the engine animator's).
    static int StringToHash(const std::string& name) { return engine::Animator::StringToHash(name); }
};

// The engine's animator behind the contract. A speed parameter the controller lacks is left alone, so a model
// without one plays at its own speed instead of warning on every state.
class EngineAnimatorController : public IAnimationController {
public:
    void Bind(engine::Animator* animator) { m_Animator = animator; }
    void Play(const std::string& stateName) override;
    void CrossFadeInFixedTime(const std::string& stateName, float seconds) override;
    void SetFloat(int parameterHash, float value) override;
    const std::vector<AnimationClipInfo>& AnimationClips() const override;

private:
    engine::Animator* m_Animator = nullptr;
    mutable std::vector<AnimationClipInfo> m_Clips;
};

class AnimatorExtension {
public:
    // The first clip of the animator's controller whose name equals `name` exactly; none without an animator
    // or a match.
    static engine::AnimationClip* GetAnimationClip(const engine::Animator* animator, const std::string& name);
    static std::optional<AnimationClipInfo> GetAnimationClip(const IAnimationController* animator,
                                                             const std::string& name);
};

}  // namespace Tarrow::Core::Weapons
