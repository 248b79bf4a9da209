/*
 * Plays time-scale requests strictly one at a time. The public overloads fill in a request and
 * pass it to Add, which queues it on the scene's controller and calls TestNextSlowMotion. That
 * starts the front request only while canSlowMotion is true, and clears the flag. The SlowMotion
 * routine then holds the time scale and ends in FinishSlowMotion, which removes the request, sets
 * the flag again and tries the next. The front of the list is thus the request under way until it
 * finishes.
 */
#include "game/effects/SlowMotionController.h"

#include "engine/core/Reflection.h"

SlowMotionController* SlowMotionController::that() {
    if (SlowMotionController* known = Registered()) return known;
    engine::Log::Info("SlowMotionController: none in the scene; one is made for the slow-motion requests");
    return Instance();
}

void SlowMotionController::Awake() {
    // The first controller of a scene is its queue; a later one is idle and leaves it alone.
    if (!Registered()) Register(*this);
    slowMotionList.clear();
}

void SlowMotionController::OnDestroy() { Unregister(*this); }

void SlowMotionController::AddSlowMotion(float pDesiredFreezeDuration, float pDesiredTimeScale) {
    // The braces follow the member order of SlowMotionClass: identifier, delay, duration, time
    // scale, end time scale, callback. AddSlowMotion(0.5f, 0.2f) thus holds 0.2 for half a real
    // second, without delay, and ends at 1.
    Add({"", 0.0f, pDesiredFreezeDuration, pDesiredTimeScale, 1.0f, {}});
}

void SlowMotionController::AddSlowMotion(float pDesiredFreezeDuration, float pDesiredTimeScale,
                                         std::string pIdentifier) {
    Add({std::move(pIdentifier), 0.0f, pDesiredFreezeDuration, pDesiredTimeScale, 1.0f, {}});
}

void SlowMotionController::AddSlowMotion(float pDesiredFreezeDuration, float pDesiredTimeScale, float pDelay) {
    Add({"", pDelay, pDesiredFreezeDuration, pDesiredTimeScale, 1.0f, {}});
}

void SlowMotionController::AddSlowMotion(float pDesiredFreezeDuration, float pDesiredTimeScale,
                                         std::function<void()> pCallback) {
    Add({"", 0.0f, pDesiredFreezeDuration, pDesiredTimeScale, 1.0f, std::move(pCallback)});
}

void SlowMotionController::AddSlowMotion(float pDesiredFreezeDuration, float pDesiredTimeScale,
                                         std::function<void()> pCallback, float pDelay) {
    Add({"", pDelay, pDesiredFreezeDuration, pDesiredTimeScale, 1.0f, std::move(pCallback)});
}

void SlowMotionController::AddSlowMotion(float pDesiredFreezeDuration, float pDesiredTimeScale,
                                         std::function<void()> pCallback, float pDelay, float pDesiredEndTimeScale) {
    Add({"", pDelay, pDesiredFreezeDuration, pDesiredTimeScale, pDesiredEndTimeScale, std::move(pCallback)});
}

void SlowMotionController::Add(SlowMotionClass request) {
    that()->slowMotionList.push_back(std::move(request));
    TestNextSlowMotion();
}

void SlowMotionController::TestNextSlowMotion() {
    SlowMotionController* controller = that();
    if (!controller->canSlowMotion || controller->slowMotionList.empty()) return;
    // Cleared before the delay runs, so requests added during it only queue up. A delay counts
    // from when its request is tried at the front, not from when it was added.
    controller->canSlowMotion = false;
    const float delay = controller->slowMotionList.front().delay;
    if (delay == 0.0f) controller->InitSlowMotion();
    else controller->Invoke(&SlowMotionController::InitSlowMotion, delay);
}

void SlowMotionController::InitSlowMotion() { StartCoroutine("SlowMotion"); }

engine::Routine SlowMotionController::SlowMotion() {
    if (slowMotionList.empty()) co_return;
    // A copy, so that the values outlast changes to the list while the routine is suspended.
    const SlowMotionClass first = slowMotionList.front();
    // A request due during a pause starts when the game runs again, so that it never lifts the pause.
    while (engine::Time::timeScale() == 0.0f) co_await engine::NextFrame();
    // Taken after the pause wait, which therefore costs none of the duration: from 12 s with a
    // duration of 0.5 s it holds until real time has passed 12.5 s.
    const double end = static_cast<double>(engine::Time::realtimeSinceStartup()) + first.desiredFreezeDuration;
    engine::Time::SetTimeScale(first.desiredTimeScale);
    while (end >= engine::Time::realtimeSinceStartup()) co_await engine::NextFrame();
    // Someone else (the pause menu) may have set the time scale meanwhile: theirs stays.
    if (engine::Time::timeScale() == first.desiredTimeScale) engine::Time::SetTimeScale(first.desiredEndTimeScale);
    FinishSlowMotion();
}

void SlowMotionController::FinishSlowMotion() {
    SlowMotionController* controller = that();
    if (!controller->slowMotionList.empty()) {
        SlowMotionClass first = std::move(controller->slowMotionList.front());
        controller->slowMotionList.pop_front();
        // The request is already off the list and the flag still down: a request the callback adds
        // is queued, and started by the call below rather than inside the callback.
        if (first.callback) first.callback();
    }
    controller->canSlowMotion = true;
    TestNextSlowMotion();
}

TARROW_REFLECT(SlowMotionController, engine::Behaviour, [](auto& c) {
    c.op("InitSlowMotion", &SlowMotionController::InitSlowMotion);
    c.routine("SlowMotion", &SlowMotionController::SlowMotion);
});
