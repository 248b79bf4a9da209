#include "game/scripting/lertCloor.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

void lertCloor::Update() {
    if (!changeColors) return;
    // `startColor` is also the running colour, so its first value is lost: at a share of 0.01, a
    // channel going from 0 to 1 reads 0.01, then 0.0199.
    startColor = engine::Color::Lerp(startColor, endColor, SceneScriptSupport::EaseShare(colorSpeed));
    SceneScriptSupport::SceneRenderSettings().ambientLight = startColor;
}

TARROW_REFLECT(lertCloor, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(changeColors);
    TARROW_FIELD(colorSpeed);
    TARROW_FIELD(startColor);
    TARROW_FIELD(endColor);
});
