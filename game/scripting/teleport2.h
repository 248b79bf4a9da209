// A level's moves and switches, each a call for its event lists: telep() moves the three objects and the
// ammunition display to their places, telepCroud() the two crowds, changeSpawnTime() sets the spawner
// `spawna`'s time between spawns to `spawnTime`, and turnOf(), spawnOff(), spawnOn() hide or show objects.
#pragma once

#include "engine/core/Core.h"

class teleport2 : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> telep1To;
    engine::Ref<engine::Transform> telep2To;
    engine::Ref<engine::Transform> telep3To;
    engine::Ref<engine::Transform> teleObj1;
    engine::Ref<engine::Transform> teleObj2;
    engine::Ref<engine::Transform> teleObj3;
    engine::Ref<engine::Transform> ammoUi;
    engine::Ref<engine::Transform> teleAmmoUi;
    engine::Ref<engine::Transform> telepCroudTo;
    engine::Ref<engine::Transform> telepCroudTo2;
    engine::Ref<engine::Transform> teleObjCroud;
    engine::Ref<engine::Transform> teleObjCroud2;
    // An area spawner (any component that registers a number "timeSpawn").
    engine::Ref<engine::Behaviour> spawna;
    float spawnTime = 3.0f;
    engine::Ref<engine::GameObject> turnOff;
    engine::Ref<engine::GameObject> turnOffSpawn;
    engine::Ref<engine::GameObject> turnOnSpawn;

    void telep();
    void telepCroud();
    void changeSpawnTime();
    void turnOf();
    void spawnOff();
    void spawnOn();
};
