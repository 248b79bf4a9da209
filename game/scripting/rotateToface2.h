// As rotateToface, but it turns only for 0.1 s after each press of the W key: every turning frame sets `stop`
// 0.1 s later, and only a new press clears it.
#pragma once

#include "game/scripting/rotateToface.h"

class rotateToface2 : public rotateToface {
public:
    static constexpr float k_TurnSeconds = 0.1f;
    bool stop = false;

    void lookat() override;

private:
    engine::Routine StopAfterTurnSeconds();
};
