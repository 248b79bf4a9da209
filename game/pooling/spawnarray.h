// Takes the listed templates from the object pool at its own pose one after another, `spawnWait` seconds apart,
// starting over after the last, for as long as it runs.
#pragma once

#include <vector>

#include "engine/core/Core.h"

class spawnarray : public engine::Behaviour {
public:
    engine::Vector3 spawnValues;  // not read
    std::vector<engine::Ref<engine::GameObject>> asteroids;
    int asteroidCount = 0;
    float spawnWait = 0;
    float startWait = 0;  // not read
    float waveWait = 0;   // not read

    void Start() override;

private:
    engine::Routine SpawnWaves();
};
