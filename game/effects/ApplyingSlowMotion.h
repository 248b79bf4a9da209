// A slow-motion request a level binds to a trigger, a button or an animation event: slow() queues
// `desiredFreezeDuration` real seconds at `desiredTimeScale` with the scene's SlowMotionController. The other
// fields are kept for the level's own use; the request takes the queue's defaults for them.
#pragma once

#include <string>

#include "engine/core/Core.h"

class ApplyingSlowMotion : public engine::Behaviour {
public:
    std::string identifier;
    float delay = 1.0f;
    float desiredFreezeDuration = 5.0f;
    float desiredTimeScale = 0.5f;
    float desiredEndTimeScale = 1.0f;
    engine::EventList callback;

    void slow();
};
