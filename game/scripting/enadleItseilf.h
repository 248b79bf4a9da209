// Switches its own object off and on by itself every 20 s of game time (the first time after 20 s), and says so
// in the log each time it switches it on.
#pragma once

#include "engine/core/Core.h"

class enadleItseilf : public engine::Behaviour {
public:
    static constexpr float k_Interval = 20.0f;

    void Start() override;
    void reEnableSelf();
};
