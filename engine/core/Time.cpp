/*
 * Reads and changes the clock of the current world. The state is looked up on every call, so the
 * answers follow whichever world is current, and the setters leave the old value in place when
 * they refuse a new one.
 */
#include "engine/core/Time.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace {
TimeState& State() { return World::Current().time(); }
}  // namespace

float Time::time() { return static_cast<float>(State().time); }
// Skips the cast to float, whose neighbouring values are already 1/64 s apart at 131072 s.
double Time::timeAsDouble() { return State().time; }
float Time::deltaTime() { return State().deltaTime; }
float Time::unscaledDeltaTime() { return State().unscaledDeltaTime; }
float Time::unscaledTime() { return static_cast<float>(State().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(State().realtimeSinceStartup); }
float Time::fixedDeltaTime() { return State().fixedDeltaTime; }
float Time::fixedTime() { return static_cast<float>(State().fixedTime); }
float Time::timeScale() { return State().timeScale; }
float Time::maximumDeltaTime() { return State().maximumDeltaTime; }
int Time::frameCount() { return State().frameCount; }
bool Time::inFixedTimeStep() { return State().inFixedTimeStep; }

void Time::SetFixedDeltaTime(float seconds) {
    // The negated comparison refuses NaN too, which compares false with everything.
    if (!(seconds >= 0.0001f)) {
        Log::Error("The physics step must be at least 0.0001 s; it stays {} s", State().fixedDeltaTime);
        return;
    }
    State().fixedDeltaTime = seconds;
}

void Time::SetTimeScale(float scale) {
    if (!(scale >= 0.0f) || scale > 100.0f) {
        Log::Error("Time scale must be between 0 and 100; it stays {}", State().timeScale);
        return;
    }
    State().timeScale = scale;
}

void Time::SetMaximumDeltaTime(float seconds) {
    // Zero, negative values and NaN are ignored without a message.
    if (seconds > 0.0f) State().maximumDeltaTime = seconds;
}

}  // namespace engine
