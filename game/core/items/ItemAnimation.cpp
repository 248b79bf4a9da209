#include "game/core/items/ItemAnimation.h"

#include <functional>

#include "engine/render/Render.h"
#include "game/core/managers/AudioManager.h"

namespace Tarrow::Core::Items {

float ClipLength([[maybe_unused]] engine::Animator* animator, [[maybe_unused]] const std::string& clipName) {
#if TARROW_HAS_ANIMATOR
    if (!animator || clipName.empty() || !animator->runtimeAnimatorController) return 0.0f;
    for (engine::AnimationClip* clip : animator->runtimeAnimatorController->animationClips())
        if (clip && clip->name == clipName) return clip->length;
#endif
    return 0.0f;
}

void CrossFadeTo([[maybe_unused]] engine::Animator* animator, [[maybe_unused]] const std::string& stateName,
                 [[maybe_unused]] float seconds) {
#if TARROW_HAS_ANIMATOR
    if (!animator || stateName.empty()) return;
    animator->CrossFadeInFixedTime(stateName, seconds);
#endif
}

void PlayState([[maybe_unused]] engine::Animator* animator, [[maybe_unused]] const std::string& stateName) {
#if TARROW_HAS_ANIMATOR
    if (!animator || stateName.empty()) return;
    animator->Play(stateName);
#endif
}

void SetAnimatorFloat([[maybe_unused]] engine::Animator* animator, [[maybe_unused]] int parameterHash,
                      [[maybe_unused]] float value) {
#if TARROW_HAS_ANIMATOR
    if (animator) animator->SetFloat(parameterHash, value);
#endif
}

void SetAnimatorSpeed([[maybe_unused]] engine::Animator* animator, [[maybe_unused]] float speed) {
#if TARROW_HAS_ANIMATOR
    if (animator) animator->speed = speed;
#endif
}

int AnimatorParameterHash([[maybe_unused]] const std::string& name) {
#if TARROW_HAS_ANIMATOR
    return engine::Animator::StringToHash(name);
#else
    return static_cast<int>(std::hash<std::string>{}(name));
#endif
}

Managers::AudioEmitter* CharacterBodyEmitter(engine::Transform& playerRoot) {
    auto* audio = Managers::AudioManager::Instance();
    if (!audio) return nullptr;
    return audio->RegisterSource(kCharacterBodyEmitter, &playerRoot, Managers::AudioCategory::SFx, 1.0f, 3.0f, 0.0f);
}

void DisableShadowCastingUnder(engine::GameObject& object) {
    for (engine::Renderer* renderer : object.GetComponentsInChildren<engine::Renderer>(true))
        renderer->castShadows = false;
}

}  // namespace Tarrow::Core::Items
