/*
 * Registers tank with a single copy, which every reuse therefore moves.
 */
#include "game/pooling/obj.h"

#include "engine/core/Reflection.h"
#include "game/pooling/SpawnerSupport.h"

void obj::Start() { SpawnerSupport::RegisterPool(*this, "obj", "tank", tank.get(), 1); }

TARROW_REFLECT(obj, engine::Behaviour, [](auto& c) { TARROW_FIELD(tank); });
