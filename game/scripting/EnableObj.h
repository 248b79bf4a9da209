// Shows one object when something in the scene calls enab().
#pragma once

#include "engine/core/Core.h"

class EnableObj : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> turnOn;

    void enab();
};
