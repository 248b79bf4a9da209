// A short slow motion with its sound on the secondary mouse button: a press plays the sound and slows the game
// for 2 s of game time (longer in real time), a release ends it at once; the sound stops with the slow motion.
#pragma once

#include "game/effects/SlowMotionTq2.h"

class SlowMotionTq3 : public SlowMotionTq2 {
public:
    static constexpr float k_SlowSeconds = 2.0f;  // game time; each press's own timer ends in a stop

    void Update() override;
    void StopSlowMotion() override;

private:
    engine::Routine StopAfterSlowSeconds();
};
