/*
 * Counts the active objects carrying one tag and, when they are too few and the interval has
 * passed, gives a randomly drawn template to Spawn, which a subclass can replace. The tag comes
 * from CountedTag, which also tells Update whether there is any template to work with.
 */
#include "game/pooling/SpawnerAray.h"

#include "engine/core/Reflection.h"
#include "game/pooling/PoolManager.h"
#include "game/pooling/SpawnerSupport.h"

void SpawnerAray::Start() { timetemp = engine::Time::time(); }

std::string SpawnerAray::CountedTag() const {
    const int templates = static_cast<int>(Objectman.size());
    // With three templates, an enemyCount of 2 takes the tag of index 2, while 5 is out of range
    // and falls through to the first assigned template.
    if (enemyCount >= 0 && enemyCount < templates && Objectman[static_cast<size_t>(enemyCount)])
        return Objectman[static_cast<size_t>(enemyCount)]->tag();
    for (const auto& candidate : Objectman)
        if (candidate) return candidate->tag();
    return "";
}

void SpawnerAray::Update() {
    const std::string tag = CountedTag();
    if (tag.empty()) {
        SpawnerSupport::WarnOnce(m_WarnedEmpty, *this, ClassName(), "Objectman holds no template; it spawns nothing");
        return;
    }
    // Drawn before the count and the clock are checked, so rand changes even on frames that spawn
    // nothing.
    rand = SpawnerSupport::RandomIndex(static_cast<int>(Objectman.size()));
    if (SpawnerSupport::CountActiveWithTag(tag) >= enemyCount) return;
    const float now = engine::Time::time();
    if (now <= timetemp + timeSpawn) return;
    // The clock restarts before the drawn entry is checked, so an empty entry uses up the turn.
    timetemp = now;
    if (auto& chosen = Objectman[static_cast<size_t>(rand)]) Spawn(*chosen);
}

void SpawnerAray::Spawn(engine::GameObject& chosen) {
    if (PoolManager* pool = PoolManager::instance())
        pool->ReuseObject(&chosen, transform().position(), transform().rotation());
}

TARROW_REFLECT(SpawnerAray, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(Objectman);
    TARROW_FIELD(rand);
    TARROW_FIELD(timetemp);
    TARROW_FIELD(timeSpawn);
    TARROW_FIELD(enemyCount);
});
