/*
 * Draws one playback speed for an animator in Start and leaves it alone afterwards.
 */
#include "game/scripting/RandomAnimSpeed.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

void RandomAnimSpeed::Start() {
    // Without an animator this warns and draws nothing.
    if (SceneScriptSupport::Assigned(myan, *this, "myan", "its speed stays"))
        myan->speed = engine::Random::Range(minSpeed, MaxSpeed);
}

TARROW_REFLECT(RandomAnimSpeed, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(myan);
    TARROW_FIELD(minSpeed);
    TARROW_FIELD(MaxSpeed);
});
