/*
 * Passes tank to the shared registration with a fixed pool size of 3.
 */
#include "game/pooling/impa.h"

#include "engine/core/Reflection.h"
#include "game/pooling/SpawnerSupport.h"

void impa::Start() { SpawnerSupport::RegisterPool(*this, "impa", "tank", tank.get(), 3); }

TARROW_REFLECT(impa, engine::Behaviour, [](auto& c) { TARROW_FIELD(tank); });
