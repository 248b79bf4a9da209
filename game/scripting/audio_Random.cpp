/*
 * Hands the whole draw to the shared helper, so every enabling, not just the first, asks for a
 * sound.
 */
#include "game/scripting/audio_Random.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

void audio_Random::OnEnable() {
    SceneScriptSupport::PlayRandomSound(impactSounds, audioSource, *this, "impactSounds", "audioSource");
}

TARROW_REFLECT(audio_Random, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(impactSounds);
    TARROW_FIELD(audioSource);
});
