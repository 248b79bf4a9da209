#include "game/core/items/ItemAnimation.h"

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
