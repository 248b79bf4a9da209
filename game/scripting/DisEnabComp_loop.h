// Once, `lifeTime` seconds of game time after its first frame: flips each listed component on or off.
#pragma once

#include <vector>

#include "engine/core/Core.h"

class DisEnabComp_loop : public engine::Behaviour {
public:
    float lifeTime = 5.0f;
    std::vector<engine::Ref<engine::Behaviour>> componentsToDisable;

    void Start() override;

private:
    engine::Routine FlipAfterLifeTime();
};
