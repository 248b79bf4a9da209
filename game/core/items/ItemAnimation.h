// What the carried items and the arms ask of a first-person model's animation controller: a cross-fade to a
// named state and the length of a named clip, both harmless without a controller. The character-body emitter
// the items and the arms play their sounds on, and switching shadows off under a first-person model.
#pragma once

#include <string>

#include "engine/core/Core.h"

#include "engine/anim/Animator.h"
#include "game/core/SceneNames.h"

namespace Tarrow::Core::Managers {
class AudioEmitter;
}

namespace Tarrow::Core::Items {

// Seconds of the clip named `clipName` in the controller; 0 without a controller, name or such clip.
float ClipLength(engine::Animator* animator, const std::string& clipName);
// Cross-fades over `seconds` of fixed time; nothing without a controller or with an empty name.
void CrossFadeTo(engine::Animator* animator, const std::string& stateName, float seconds);
// Starts the state at once; nothing without a controller or with an empty name.
void PlayState(engine::Animator* animator, const std::string& stateName);
void SetAnimatorFloat(engine::Animator* animator, int parameterHash, float value);
void SetAnimatorSpeed(engine::Animator* animator, float speed);
int AnimatorParameterHash(const std::string& name);

// The player's body emitter on `playerRoot` (effects, distances 1 to 3, not spatial), registered on demand;
// null without an audio manager.
Managers::AudioEmitter* CharacterBodyEmitter(engine::Transform& playerRoot);

// Every renderer under `object` stops casting shadows (a first-person model would shade the world oddly).
void DisableShadowCastingUnder(engine::GameObject& object);

}  // namespace Tarrow::Core::Items
