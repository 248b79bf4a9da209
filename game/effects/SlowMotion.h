// Held-key slow motion: while the space key is down the game runs at `slowMotionTimescale`, its physics step
// shortened by the same factor; letting go brings back the time scale and step it found before its first frame.
// A press or release while the game is paused (time scale 0) never writes over the pause: a press waits until
// the game runs again, a release only gives back the physics step.
#pragma once

#include "engine/core/Core.h"

class SlowMotion : public engine::Behaviour {
public:
    float slowMotionTimescale = 0.5f;  // editor value; a new instance slows to half speed
    float startTimescale = 1.0f;       // captured before the first frame
    float startFixedDeltaTime = 0.02f;  // captured before the first frame

    void Start() override;
    void Update() override;

    virtual void StartSlowMotion();
    virtual void StopSlowMotion();

protected:
    // The key or button that holds the slow motion went down / up this frame.
    virtual bool Pressed() const;
    virtual bool Released() const;
    // Applies a press that waited for the pause to end.
    void ApplyWaitingStart();

private:
    bool m_StartWaiting = false;  // pressed while paused
};
