/*
 * Replaces the placing step of its base, whose Update still does the counting, the waiting and the
 * drawing of the template.
 */
#include "game/pooling/SpawnerAray1.h"

#include "engine/core/Reflection.h"
#include "game/pooling/ObjectPoolManager.h"
#include "game/pooling/SpawnerSupport.h"

void SpawnerAray1::OnEnable() { timetemp = engine::Time::time(); }

void SpawnerAray1::Spawn(engine::GameObject& chosen) {
    // An empty list gives a null reference, kept alive by the const reference, so it ends in the
    // same warning as an unassigned point.
    const auto& point = spawnPoints.empty()
                            ? engine::Ref<engine::Transform>()
                            : spawnPoints[static_cast<size_t>(SpawnerSupport::RandomIndex(static_cast<int>(spawnPoints.size())))];
    if (!point) {
        SpawnerSupport::WarnOnce(m_WarnedNoPoints, *this, ClassName(), "a spawn point is missing; nothing is placed there");
        return;
    }
    // Only the point's position is used; its rotation is ignored.
    ObjectPoolManager::Instance().Acquire(chosen.name, point->position(), engine::Quaternion::identity());
}

TARROW_REFLECT(SpawnerAray1, SpawnerAray, [](auto& c) { TARROW_FIELD(spawnPoints); });
