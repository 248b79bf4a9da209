/*
 * Tops up the enemies of one template from the object pool entry that bears the template's name.
 * Update checks the count of the living first and the clock second, so the interval runs from the
 * last spawn, not from the last death.
 */
#include "game/pooling/Spawner2pool.h"

#include "engine/core/Reflection.h"
#include "engine/render/Render.h"
#include "game/pooling/ObjectPoolManager.h"
#include "game/pooling/SpawnerSupport.h"

void Spawner2pool::Start() {
    if (auto* renderer = GetComponent<engine::Renderer>()) renderer->SetEnabled(false);
    timetemp = engine::Time::time();
}

void Spawner2pool::Update() {
    if (!Objectman) {
        SpawnerSupport::WarnOnce(m_WarnedUnassigned, *this, "Spawner2pool", "Objectman was not assigned; it spawns nothing");
        return;
    }
    if (SpawnerSupport::CountActiveWithTag(Objectman->tag()) >= enemyCount) return;
    const float now = engine::Time::time();
    // With a spawn at 10 and timeSpawn 3, the next needs a time past 13; if the level stayed full
    // until 20, the replacement comes at once.
    if (now <= timetemp + timeSpawn) return;
    timetemp = now;
    ObjectPoolManager::Instance().Acquire(Objectman->name, transform().position(), transform().rotation());
}

TARROW_REFLECT(Spawner2pool, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(Objectman);
    TARROW_FIELD(timetemp);
    TARROW_FIELD(timeSpawn);
    TARROW_FIELD(enemyCount);
    TARROW_FIELD(radiun);
});
