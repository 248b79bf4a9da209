/*
 * Forwards the weapon's animation calls to a bound engine animator and finds clips by name.
 * Without an animator, the calls do nothing and the clip list is empty, so callers need no check
 * of their own.
 */
#include "game/core/weapons/AnimatorExtension.h"

namespace Tarrow::Core::Weapons {

void EngineAnimatorController::Play(const std::string& stateName) {
    if (m_Animator) m_Animator->Play(stateName);
}

void EngineAnimatorController::CrossFadeInFixedTime(const std::string& stateName, float seconds) {
    if (m_Animator) m_Animator->CrossFadeInFixedTime(stateName, seconds);
}

void EngineAnimatorController::SetFloat(int parameterHash, float value) {
    if (!m_Animator) return;
    // Looked up on each call, so the test follows the animator's current controller; without a
    // controller nothing is set.
    const engine::AnimatorController* controller = m_Animator->runtimeAnimatorController.get();
    if (controller && controller->FindParameter(parameterHash) >= 0) m_Animator->SetFloat(parameterHash, value);
}

const std::vector<AnimationClipInfo>& EngineAnimatorController::AnimationClips() const {
    // The list is rebuilt on each call into one shared member. A reference from an earlier call
    // therefore sees the new contents, and references to its elements do not survive.
    m_Clips.clear();
    if (m_Animator)
        for (const engine::AnimationClip* clip : m_Animator->animationClips())
            if (clip) m_Clips.push_back({clip->name, clip->length});
    return m_Clips;
}

engine::AnimationClip* AnimatorExtension::GetAnimationClip(const engine::Animator* animator, const std::string& name) {
    if (!animator) return nullptr;
    for (engine::AnimationClip* clip : animator->animationClips())
        if (clip && clip->name == name) return clip;
    return nullptr;
}

// Returns a copy, which stays valid after the controller rebuilds its list.
std::optional<AnimationClipInfo> AnimatorExtension::GetAnimationClip(const IAnimationController* animator,
                                                                     const std::string& name) {
    if (!animator) return std::nullopt;
    for (const AnimationClipInfo& clip : animator->AnimationClips())
        if (clip.m_Name == name) return clip;
    return std::nullopt;
}

}  // namespace Tarrow::Core::Weapons
