/*
 * One source serves every hit, and its pitch is drawn before Play so that the sound starts at the
 * new value.
 */
#include "game/scripting/playColosion.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

void playColosion::OnParticleCollision(engine::GameObject&) {
    if (!SceneScriptSupport::Assigned(impa, *this, "impa", "particle hits are silent")) return;
    impa->pitch = engine::Random::Range(k_LowestPitch, k_HighestPitch);
    impa->Play();
}

TARROW_REFLECT(playColosion, engine::Behaviour, [](auto& c) { TARROW_FIELD(impa); });
