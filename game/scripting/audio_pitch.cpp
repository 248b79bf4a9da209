/*
 * Draws the pitch once, in Start, so switching the object off and on again does not draw a new
 * one.
 */
#include "game/scripting/audio_pitch.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

void audio_pitch::Start() {
    if (SceneScriptSupport::Assigned(audioSource, *this, "audioSource", "no pitch changes"))
        audioSource->pitch = engine::Random::Range(k_LowestPitch, k_HighestPitch);
}

TARROW_REFLECT(audio_pitch, engine::Behaviour, [](auto& c) { TARROW_FIELD(audioSource); });
