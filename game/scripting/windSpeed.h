// Calls for a level's weather: the terrain's grass waves hard (tWindOn) or gently (tWindOff); aGwindOn and
// aGwindOff also set the vegetation's own grass wind speed (a component of the scene's vegetation set that
// registers a number "grassWindSpeed"); enabPart and disabPart show and hide `part` (blowing leaves, dust).
#pragma once

#include "engine/core/Core.h"
#include "engine/geometry/Terrain.h"

class windSpeed : public engine::Behaviour {
public:
    engine::Ref<engine::Terrain> wind;
    engine::Ref<engine::Behaviour> cWind;
    engine::Ref<engine::GameObject> part;

    void tWindOn();
    void tWindOff();
    void aGwindOn();
    void aGwindOff();
    void enabPart();
    void disabPart();

private:
    void SetGrassWaving(float strength, float speed, float amount);
    void SetVegetationWindSpeed(float speed);
};
