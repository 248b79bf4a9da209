// Keeps a level topped up from a list of templates: while fewer than `enemyCount` of their kind are active, it
// places a randomly drawn one through the simple pool at its own pose every `timeSpawn` seconds.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Core.h"

class SpawnerAray : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> Objectman;
    int rand = 0;        // the index drawn last
    float timetemp = 0;  // game time of the last spawn
    float timeSpawn = 3;
    int enemyCount = 0;  // the most alive at once

    void Start() override;
    void Update() override;

protected:
    // The tag the living are counted by: that of the template at index `enemyCount` where there is one, else the
    // first template's (the templates of one spawner share one tag). Empty without templates.
    std::string CountedTag() const;
    virtual void Spawn(engine::GameObject& chosen);
    virtual const char* ClassName() const { return "SpawnerAray"; }
    bool m_WarnedEmpty = false;
};
