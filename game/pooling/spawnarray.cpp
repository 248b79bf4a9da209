/*
 * Start makes sure there is at least one usable entry and then launches SpawnWaves, an endless
 * coroutine that goes through the entries in list order. The living are not counted here: the pace
 * depends on spawnWait alone.
 */
#include "game/pooling/spawnarray.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "game/pooling/ObjectPoolManager.h"

void spawnarray::Start() {
    // An asteroidCount of 5 with 3 templates gives 3; a negative count or an empty list ends in
    // the branch below.
    const int usable = std::min(asteroidCount, static_cast<int>(asteroids.size()));
    if (usable <= 0) {
        // The cycle needs a template to wait between spawns, or it would never yield.
        engine::Log::Error("spawnarray on \"{}\": asteroidCount is {} with {} templates; it spawns nothing",
                           gameObject().name, asteroidCount, asteroids.size());
        return;
    }
    if (usable < asteroidCount)
        engine::Log::Warning("spawnarray on \"{}\": asteroidCount {} exceeds its {} templates; it cycles through those",
                             gameObject().name, asteroidCount, asteroids.size());
    StartCoroutine(SpawnWaves());
}

engine::Routine spawnarray::SpawnWaves() {
    // Worked out once for the life of the coroutine, so asteroids must not shrink below this
    // length while it runs.
    const int usable = std::min(asteroidCount, static_cast<int>(asteroids.size()));
    while (true) {
        for (int i = 0; i < usable; ++i) {
            if (const auto& asteroid = asteroids[static_cast<size_t>(i)])
                ObjectPoolManager::Instance().Acquire(asteroid->name, transform().position(), transform().rotation());
            // Both branches suspend, even after an empty entry; without the one-frame wait, a
            // spawnWait of 0 would keep the loop spinning inside a single frame.
            if (spawnWait > 0) co_await engine::WaitForSeconds(spawnWait);
            else co_await engine::NextFrame();
        }
    }
}

TARROW_REFLECT(spawnarray, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(spawnValues);
    TARROW_FIELD(asteroids);
    TARROW_FIELD(asteroidCount);
    TARROW_FIELD(spawnWait);
    TARROW_FIELD(startWait);
    TARROW_FIELD(waveWait);
});
