/*
 * Hands its template to RegisterPool, which warns instead when tank or the PoolManager is missing.
 */
#include "game/pooling/ToObj.h"

#include "engine/core/Reflection.h"
#include "game/pooling/SpawnerSupport.h"

void ToObj::Start() { SpawnerSupport::RegisterPool(*this, "ToObj", "tank", tank.get(), 2); }

TARROW_REFLECT(ToObj, engine::Behaviour, [](auto& c) { TARROW_FIELD(tank); });
