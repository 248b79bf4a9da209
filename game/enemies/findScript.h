// A level's sensing ranges: sets the class-wide ranges of the chasing enemies before its first frame, and on the
// events its operations are bound to.
#pragma once

#include "engine/core/Core.h"

namespace Tarrow::Interfaces {

class findScript : public engine::Behaviour {
public:
    bool onStart = false;  // also set EnemyAirandom's range before the first frame
    float aiRange = 3;
    float cRange = 3;
    float shootRange = 3;
    float shootSightRange = 3;

    void changeRange();
    void changeCroudRange();
    void changeShootingRange();
    void changeAllRange();

    void Start() override;
};

}  // namespace Tarrow::Interfaces
