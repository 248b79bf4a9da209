/*
 * Runs a cycle of three states: COUNTING lowers waveCountdown, SPAWNING belongs to the SpawnWave
 * coroutine, and WAITING looks for living enemies. Update starts the coroutine, which hands
 * control back by setting WAITING; WaveCompleted then rearms the countdown and picks the next
 * wave. The countdown stays run out while a wave spawns, so the state alone keeps a second
 * coroutine from starting.
 */
#include "game/pooling/WaveSpawnerpool_jAray.h"

#include "engine/core/Reflection.h"
#include "game/core/SceneNames.h"
#include "game/pooling/ObjectPoolManager.h"

namespace {
constexpr float k_SearchInterval = 1.0f;
}  // namespace

void WaveSpawnerpool_jAray::Start() {
    if (spawnPoints.empty()) engine::Log::Error("No spawn points referenced.");
    waveCountdown = timeBetweenWaves;
}

void WaveSpawnerpool_jAray::Update() {
    if (state == SpawnState::WAITING) {
        if (EnemyIsAlive()) return;
        // The countdown is rearmed here and control falls through, so it already starts to run
        // down in this frame.
        WaveCompleted();
    }
    if (waveCountdown <= 0) {
        if (state != SpawnState::SPAWNING) {
            if (waves.empty()) return;  // nothing to spawn; the countdown stays run out
            // The remainder keeps a nextWave beyond the list usable: 5 with 3 waves picks index 2.
            StartCoroutine(SpawnWave(waves[static_cast<size_t>(nextWave) % waves.size()]));
        }
    } else {
        waveCountdown -= engine::Time::deltaTime();
    }
}

bool WaveSpawnerpool_jAray::EnemyIsAlive() {
    // Runs down only while WAITING. Between searches the answer is simply true, so the end of a
    // wave can be noticed about a second late.
    searchCountdown -= engine::Time::deltaTime();
    if (searchCountdown <= 0) {
        searchCountdown = k_SearchInterval;
        if (!engine::GameObject::FindWithTag(Tarrow::Core::Tags::k_Enemy)) return false;
    }
    return true;
}

void WaveSpawnerpool_jAray::WaveCompleted() {
    engine::Log::Info("Wave Completed!");
    state = SpawnState::COUNTING;
    waveCountdown = timeBetweenWaves;
    // With 3 waves, a nextWave of 2 gives 3 > 2 and goes back to 0; a nextWave of 1 gives 2 and
    // moves on.
    if (nextWave + 1 > static_cast<int>(waves.size()) - 1) {
        nextWave = 0;
        engine::Log::Info("ALL WAVES COMPLETE! Looping...");
    } else {
        ++nextWave;
    }
}

std::string WaveSpawnerpool_jAray::WaveFault(const Wave& wave) const {
    if (spawnPoints.empty()) return "it has no spawn points";
    if (wave.enemy.empty()) return "its enemy list is empty";
    for (const auto& enemy : wave.enemy)
        if (!enemy) return "an entry of its enemy list is empty";
    return "";
}

// The wave is taken by value because the coroutine outlives the call: a reference into waves could
// dangle if the list changed during a wait.
engine::Routine WaveSpawnerpool_jAray::SpawnWave(Wave wave) {
    engine::Log::Info("Spawning Wave: " + wave.name);
    state = SpawnState::SPAWNING;
    const std::string fault = WaveFault(wave);
    if (!fault.empty()) {
        // Nothing can be placed: the wave is over at once, so the cycle goes on instead of stalling.
        engine::Log::Error("WaveSpawnerpool_jAray on \"{}\": wave \"{}\" spawns nothing: {}", gameObject().name,
                           wave.name, fault);
        state = SpawnState::WAITING;
        co_return;
    }
    if (wave.rate <= 0)
        engine::Log::Warning("WaveSpawnerpool_jAray on \"{}\": wave \"{}\" has rate {}; its enemies come all at once",
                             gameObject().name, wave.name, wave.rate);
    for (int i = 0; i < wave.count; ++i) {
        SpawnEnemy(*wave.enemy[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(wave.enemy.size())))]);
        // A rate of 2 waits half a second after each enemy, the last one included, so WAITING
        // begins half a second after the final spawn. The test also keeps a rate of 0 out of the
        // division.
        if (wave.rate > 0) co_await engine::WaitForSeconds(1.0f / wave.rate);
    }
    state = SpawnState::WAITING;
}

void WaveSpawnerpool_jAray::SpawnEnemy(const engine::GameObject& enemy) {
    engine::Log::Info("Spawning Enemy: " + enemy.name);
    const auto& point = spawnPoints[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(spawnPoints.size())))];
    // WaveFault checks only that the list has entries, so a single one may still be null; that
    // enemy is skipped but still counts towards the wave.
    if (!point) return;
    ObjectPoolManager::Instance().Acquire(enemy.name, point->position(), point->rotation());
}

TARROW_REFLECT_STRUCT(WaveSpawnerpool_jAray::Wave, [](auto& c) {
    TARROW_FIELD(name);
    TARROW_FIELD(enemy);
    TARROW_FIELD(count);
    TARROW_FIELD(rate);
});

TARROW_REFLECT(WaveSpawnerpool_jAray, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(waves);
    TARROW_FIELD(nextWave);
    TARROW_FIELD(spawnPoints);
    TARROW_FIELD(timeBetweenWaves);
    TARROW_FIELD(waveCountdown);
    TARROW_FIELD(searchCountdown);
    TARROW_FIELD(state);
});
