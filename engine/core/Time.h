// Game time, frame times, time scale and the physics step of the current world.
#pragma once

namespace engine {

struct TimeState {
    double time = 0.0;              // game time at the start of this frame (or of the physics step)
    double unscaledTime = 0.0;
    double realtimeSinceStartup = 0.0;
    double fixedTime = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float frameDeltaTime = 0.0f;     // the frame's scaled delta, kept while a physics step reads the fixed one
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int frameCount = 0;
    bool inFixedTimeStep = false;
};

class Time {
public:
    static float time();
    static float deltaTime();                 // the fixed step inside a physics step
    static float unscaledDeltaTime();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float fixedTime();
    static float timeScale();
    static void SetTimeScale(float scale);    // negative values are refused
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static int frameCount();
    static bool inFixedTimeStep();
    static double timeAsDouble();
};

}  // namespace engine
