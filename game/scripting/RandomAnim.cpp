/*
 * Hands its clips and animator to SceneScriptSupport on every enable; the same clip may come up
 * twice running.
 */
#include "game/scripting/RandomAnim.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

void RandomAnim::OnEnable() { SceneScriptSupport::PlayRandomClip(anim, myan, *this, "anim", "myan"); }

TARROW_REFLECT(RandomAnim, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(myan);
    TARROW_FIELD(anim);
});
