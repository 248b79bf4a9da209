/*
 * Asks for a pool of 3 copies of tank, once, when Start runs.
 */
#include "game/pooling/droneg.h"

#include "engine/core/Reflection.h"
#include "game/pooling/SpawnerSupport.h"

void droneg::Start() { SpawnerSupport::RegisterPool(*this, "droneg", "tank", tank.get(), 3); }

TARROW_REFLECT(droneg, engine::Behaviour, [](auto& c) { TARROW_FIELD(tank); });
