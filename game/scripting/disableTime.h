// Hides its own object `lifeTime` seconds of game time after it is enabled (an effect or a pooled copy that
// goes away by itself); enabled again, it counts again.
#pragma once

#include "engine/core/Core.h"

class disableTime : public engine::Behaviour {
public:
    float lifeTime = 5.0f;

    void OnEnable() override;

private:
    engine::Routine HideAfterLifeTime();
};
