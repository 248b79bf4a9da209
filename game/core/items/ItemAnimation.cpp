/*
 * Thin helpers between the items and the engine: those that take an animator do nothing, or return
 * 0, when it is null, so items can call them unchecked.
 */
#include "game/core/items/ItemAnimation.h"

#include "engine/render/Render.h"
#include "game/core/managers/AudioManager.h"

namespace Tarrow::Core::Items {

float ClipLength(engine::Animator* animator, const std::string& clipName) {
    if (!animator || clipName.empty()) return 0.0f;
    // Clips are matched by their own name, not by the state that plays them, and the first match
    // wins. Grenade passes one name both here and to CrossFadeTo, so its state and clip must be
    // named alike.
    for (engine::AnimationClip* clip : animator->animationClips())
        if (clip && clip->name == clipName) return clip->length;
    return 0.0f;
}

void CrossFadeTo(engine::Animator* animator, const std::string& stateName, float seconds) {
    if (!animator || stateName.empty()) return;
    animator->CrossFadeInFixedTime(stateName, seconds);
}

void PlayState(engine::Animator* animator, const std::string& stateName) {
    if (!animator || stateName.empty()) return;
    animator->Play(stateName);
}

void SetAnimatorFloat(engine::Animator* animator, int parameterHash, float value) {
    if (animator) animator->SetFloat(parameterHash, value);
}

void SetAnimatorSpeed(engine::Animator* animator, float speed) {
    if (animator) animator->speed = speed;
}

int AnimatorParameterHash(const std::string& name) { return engine::Animator::StringToHash(name); }

Managers::AudioEmitter* CharacterBodyEmitter(engine::Transform& playerRoot) {
    auto* audio = Managers::AudioManager::Instance();
    if (!audio) return nullptr;
    // The shared name gives all callers one emitter.
    return audio->RegisterSource(Emitters::k_CharacterBody, &playerRoot, Managers::AudioCategory::SFx, 1.0f, 3.0f, 0.0f);
}

void DisableShadowCastingUnder(engine::GameObject& object) {
    // The true takes in inactive children, so parts still hidden are covered too; renderers added
    // later are not.
    for (engine::Renderer* renderer : object.GetComponentsInChildren<engine::Renderer>(true))
        renderer->castShadows = false;
}

}  // namespace Tarrow::Core::Items
