/*
 * A repeating call begun in Start inverts the object's active flag, then reads it again, so that
 * switching off leaves no log line.
 */
#include "game/scripting/enadleItseilf.h"

#include "engine/core/Reflection.h"

void enadleItseilf::Start() { InvokeRepeating(&enadleItseilf::reEnableSelf, k_Interval, k_Interval); }

void enadleItseilf::reEnableSelf() {
    gameObject().SetActive(!gameObject().activeSelf());
    if (gameObject().activeSelf()) engine::Log::Info("{} is active!!", gameObject().name);
}

TARROW_REFLECT(enadleItseilf, engine::Behaviour, [](auto& c) { c.op("reEnableSelf", &enadleItseilf::reEnableSelf); });
