// Once, `lifeTime` seconds of game time after its first frame: flips each listed component on or off, then
// calls its event list.
#pragma once

#include <vector>

#include "engine/core/Core.h"

class DisableEnableComponents_ByTime : public engine::Behaviour {
public:
    float lifeTime = 5.0f;
    std::vector<engine::Ref<engine::Behaviour>> componentsToDisable;
    engine::EventList myEvent;

    void Start() override;

private:
    engine::Routine FlipAfterLifeTime();
};
