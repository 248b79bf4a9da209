// A sudden slow motion that wears off: DoSlowmotion drops the time scale to `slowdownFactor` (5 %), and it climbs
// back to 1 over `slowdownLength` seconds of real time, with the physics step given back at the end.
// It climbs only out of its own drop: a pause (time scale 0) holds the climb, and a time scale someone else
// wrote meanwhile ends it; a drop asked for during a pause waits for the game to run again.
#pragma once

#include "engine/core/Core.h"

class TimeManager : public engine::Behaviour {
public:
    float slowdownFactor = 0.05f;
    float slowdownLength = 2.0f;  // real seconds from the drop back to full speed
    static constexpr float k_BaseFixedDeltaTime = 0.02f;  // the physics step at full speed the drop scales

    void Update() override;
    void DoSlowmotion();

    // Whether the time scale is still climbing out of this component's drop.
    bool Recovering() const { return m_Recovering; }

private:
    void EndRecovery();

    bool m_Recovering = false;
    bool m_DropWaiting = false;         // asked for during a pause
    float m_WrittenTimeScale = 1.0f;    // what it last wrote, to see whether someone else wrote since
    float m_FixedDeltaTimeBefore = 0.02f;  // the physics step before the drop, given back after the climb
};
