// Gyroscope aiming on the raw rate that never keeps a roll: each frame its object turns by `gSpeed` × rate ×
// frame time², or by 500 × rate × frame time² while the secondary mouse button (an on-screen aim button) is held,
// and its local roll is then set to 0.
#pragma once

#include "engine/core/Core.h"

class Gyr_E4 : public engine::Behaviour {
public:
    static constexpr float k_AimDownGain = 500.0f;
    float gSpeed = 1400.0f;

    void Start() override;
    void Update() override;

    // Turns by r × frame time, then clears the local roll.
    void RotateView(engine::Vector3 r);
    void aim();
    void aimdown();
    void aimfix();
};
