/*
 * Passes a level's slow-motion request to the static queue call, duration first and time scale
 * second; slow() is registered by name beside the fields.
 */
#include "game/effects/ApplyingSlowMotion.h"

#include "engine/core/Reflection.h"
#include "game/effects/SlowMotionController.h"

void ApplyingSlowMotion::slow() { SlowMotionController::AddSlowMotion(desiredFreezeDuration, desiredTimeScale); }

TARROW_REFLECT(ApplyingSlowMotion, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(identifier);
    TARROW_FIELD(delay);
    TARROW_FIELD(desiredFreezeDuration);
    TARROW_FIELD(desiredTimeScale);
    TARROW_FIELD(desiredEndTimeScale);
    TARROW_FIELD(callback);
    c.op("slow", &ApplyingSlowMotion::slow);
});
