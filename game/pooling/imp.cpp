/*
 * Asks for a pool of tank whose size is the reflected count, read when Start runs.
 */
#include "game/pooling/imp.h"

#include "engine/core/Reflection.h"
#include "game/pooling/SpawnerSupport.h"

void imp::Start() { SpawnerSupport::RegisterPool(*this, "imp", "tank", tank.get(), count); }

TARROW_REFLECT(imp, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(tank);
    TARROW_FIELD(count);
});
