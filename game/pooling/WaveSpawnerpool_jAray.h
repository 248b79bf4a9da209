// The wave spawner: an endless cycle of waves taken from the object pool. It counts down, spawns a wave's enemies
// one by one at random spawn points, waits until no active object tagged "ai" is left (looking once a second),
// and counts down to the next wave, starting over after the last.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/EnumNames.h"

class WaveSpawnerpool_jAray : public engine::Behaviour {
public:
    enum class SpawnState { SPAWNING = 0, WAITING = 1, COUNTING = 2 };

    struct Wave {
        static constexpr const char* kReflectedStruct = "Wave";
        std::string name;
        std::vector<engine::Ref<engine::GameObject>> enemy;  // each template's name is an object pool entry's
        int count = 0;
        float rate = 0;  // enemies per second
    };

    std::vector<Wave> waves;
    int nextWave = 0;
    std::vector<engine::Ref<engine::Transform>> spawnPoints;
    float timeBetweenWaves = 5;
    float waveCountdown = 0;
    float searchCountdown = 1;
    SpawnState state = SpawnState::COUNTING;

    // The wave number counted from 1.
    int NextWave() const { return nextWave + 1; }
    float WaveCountdown() const { return waveCountdown; }
    SpawnState State() const { return state; }

    void Start() override;
    void Update() override;

private:
    bool EnemyIsAlive();
    void WaveCompleted();
    engine::Routine SpawnWave(Wave wave);
    void SpawnEnemy(const engine::GameObject& enemy);
    // Why the wave cannot be spawned, or "" when it can.
    std::string WaveFault(const Wave& wave) const;
};

TARROW_ENUM(WaveSpawnerpool_jAray::SpawnState, {{"SPAWNING", WaveSpawnerpool_jAray::SpawnState::SPAWNING},
                                                {"WAITING", WaveSpawnerpool_jAray::SpawnState::WAITING},
                                                {"COUNTING", WaveSpawnerpool_jAray::SpawnState::COUNTING}});
