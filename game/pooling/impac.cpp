/*
 * Registers tank with 20 copies, so a copy is reused only after 19 others.
 */
#include "game/pooling/impac.h"

#include "engine/core/Reflection.h"
#include "game/pooling/SpawnerSupport.h"

void impac::Start() { SpawnerSupport::RegisterPool(*this, "impac", "tank", tank.get(), 20); }

TARROW_REFLECT(impac, engine::Behaviour, [](auto& c) { TARROW_FIELD(tank); });
