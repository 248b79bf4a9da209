/*
 * Four calls without arguments, each tied to one state name, share a single private function that
 * does the playing.
 */
#include "game/scripting/playAnim.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

void playAnim::ani1() { PlayState("ae1"); }
void playAnim::ani2() { PlayState("ae2"); }
void playAnim::ani3() { PlayState("ae3"); }
void playAnim::ani4() { PlayState("ae4"); }

// With `anim` unassigned nothing plays; a new state needs its own call here and its own
// registration below.
void playAnim::PlayState(const char* state) {
    if (SceneScriptSupport::Assigned(anim, *this, "anim", "no state plays")) anim->Play(state);
}

TARROW_REFLECT(playAnim, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(anim);
    c.op("ani1", &playAnim::ani1);
    c.op("ani2", &playAnim::ani2);
    c.op("ani3", &playAnim::ani3);
    c.op("ani4", &playAnim::ani4);
});
