/*
 * One repeating call, set up in Start, flips the object's active state, and the enable and disable
 * callbacks that follow each flip pick the animation.
 */
#include "game/scripting/disableenableself.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

// With `mayine` at 10, an object left to itself goes off at 20 s, on at 30 s and off at 40 s.
void disableenableself::Start() {
    // Delayed calls go on while the object is off, so it comes back by itself.
    InvokeRepeating(&disableenableself::reEnableSelf, k_FirstSwitch, mayine);
}

void disableenableself::OnEnable() {
    SceneScriptSupport::PlayRandomClip(windAnim, animator, *this, "windAnim", "animator");
}

void disableenableself::OnDisable() {
    SceneScriptSupport::PlayRandomClip(windAnimOff, animator, *this, "windAnimOff", "animator");
}

void disableenableself::reEnableSelf() { gameObject().SetActive(!gameObject().activeSelf()); }

TARROW_REFLECT(disableenableself, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(mayine);
    TARROW_FIELD(animator);
    TARROW_FIELD(windAnim);
    TARROW_FIELD(windAnimOff);
    c.op("reEnableSelf", &disableenableself::reEnableSelf);
});
