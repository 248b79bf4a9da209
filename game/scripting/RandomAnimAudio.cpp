/*
 * Adds a random sound to the random clip that RandomAnim plays on enable.
 */
#include "game/scripting/RandomAnimAudio.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

void RandomAnimAudio::OnEnable() {
    // The override replaces the base method, so without this call no clip would play.
    RandomAnim::OnEnable();
    SceneScriptSupport::PlayRandomSound(impactSounds, audioSource, *this, "impactSounds", "audioSource");
}

TARROW_REFLECT(RandomAnimAudio, RandomAnim, [](auto& c) {
    TARROW_FIELD(impactSounds);
    TARROW_FIELD(audioSource);
});
