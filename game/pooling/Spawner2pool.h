// Keeps a level topped up with one kind of enemy: while fewer than `enemyCount` active objects carry its template's
// tag, it takes one from the object pool at its own pose every `timeSpawn` seconds. Invisible in play.
#pragma once

#include "engine/core/Core.h"

class Spawner2pool : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> Objectman;
    float timetemp = 0;  // game time of the last spawn
    float timeSpawn = 3;
    int enemyCount = 0;  // the most alive at once
    int radiun = 0;      // not read

    void Start() override;
    void Update() override;

private:
    bool m_WarnedUnassigned = false;
};
