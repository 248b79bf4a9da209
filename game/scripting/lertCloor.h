// While `changeColors` is set, eases the scene's ambient light from `startColor` toward `endColor`: each frame
// the stored colour moves by the share pingpong(game time, `colorSpeed`) of the way that is left.
#pragma once

#include "engine/core/Core.h"

class lertCloor : public engine::Behaviour {
public:
    bool changeColors = false;
    float colorSpeed = 0.01f;
    engine::Color startColor;
    engine::Color endColor;

    void Update() override;
};
