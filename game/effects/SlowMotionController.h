// The slow-motion queue: requests play one after another, each holding its time scale for a real-time duration
// (which the slow time does not stretch) after an optional delay of game time, then restoring its end time scale
// unless someone else changed the time scale meanwhile, and calling its callback. The physics step is left alone.
// The scene's controller holds the queue; a request made where there is none makes one. A request that comes
// due while the game is paused (time scale 0) waits for it to run again rather than writing over the pause.
#pragma once

#include <functional>
#include <list>
#include <string>

#include "game/core/LazySingleton.h"
#include "engine/core/Core.h"

class SlowMotionController : public LazySingleton<SlowMotionController> {
public:
    // One queued request.
    class SlowMotionClass {
    public:
        std::string identifier;           // stored only
        float delay = 0.0f;               // game seconds before it starts
        float desiredFreezeDuration = 0;  // real seconds it holds
        float desiredTimeScale = 1.0f;
        float desiredEndTimeScale = 1.0f;  // restored afterwards
        std::function<void()> callback;    // or none
    };

    // The scene's queue, its instance and whether it is idle live with the scene's controller, so a scene that
    // goes (with a request under way) takes its queue along and the next scene's starts idle.
    bool canSlowMotion = true;
    std::list<SlowMotionClass> slowMotionList;

    // The scene's controller, made if there is none.
    static SlowMotionController* that();

    void Awake() override;
    void OnDestroy() override;

    static void AddSlowMotion(float pDesiredFreezeDuration, float pDesiredTimeScale);
    static void AddSlowMotion(float pDesiredFreezeDuration, float pDesiredTimeScale, std::string pIdentifier);
    static void AddSlowMotion(float pDesiredFreezeDuration, float pDesiredTimeScale, float pDelay);
    static void AddSlowMotion(float pDesiredFreezeDuration, float pDesiredTimeScale, std::function<void()> pCallback);
    static void AddSlowMotion(float pDesiredFreezeDuration, float pDesiredTimeScale, std::function<void()> pCallback,
                              float pDelay);
    static void AddSlowMotion(float pDesiredFreezeDuration, float pDesiredTimeScale, std::function<void()> pCallback,
                              float pDelay, float pDesiredEndTimeScale);

    // Starts the first request when the queue is idle: at once, or after its delay.
    static void TestNextSlowMotion();
    // Calls the first request's callback, drops it, and goes on with the next.
    static void FinishSlowMotion();
    void InitSlowMotion();
    // The first request's slow motion, from its start to its end time scale.
    engine::Routine SlowMotion();

private:
    static void Add(SlowMotionClass request);
};
