/*
 * Passes cug to the shared registration, which makes 3 copies or logs why not.
 */
#include "game/pooling/tmanager.h"

#include "engine/core/Reflection.h"
#include "game/pooling/SpawnerSupport.h"

void tmanager::Start() { SpawnerSupport::RegisterPool(*this, "tmanager", "cug", cug.get(), 3); }

TARROW_REFLECT(tmanager, engine::Behaviour, [](auto& c) { TARROW_FIELD(cug); });
