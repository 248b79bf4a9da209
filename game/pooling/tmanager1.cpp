/*
 * Takes one copy from the simple pool when Start runs. The pool for cug must exist by then, since
 * ReuseObject places nothing without one, so whatever registers it has to run earlier.
 */
#include "game/pooling/tmanager1.h"

#include "engine/core/Reflection.h"
#include "game/pooling/PoolManager.h"

void tmanager1::Start() {
    PoolManager* pool = PoolManager::instance();
    if (!pool || !cug) {
        engine::Log::Warning("tmanager1 on \"{}\": {}; nothing is placed", gameObject().name,
                             !cug ? "cug was not assigned" : "the scene has no PoolManager");
        return;
    }
    pool->ReuseObject(cug.get(), transform().position(), transform().rotation());
}

TARROW_REFLECT(tmanager1, engine::Behaviour, [](auto& c) { TARROW_FIELD(cug); });
