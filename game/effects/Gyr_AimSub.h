// Gyroscope aiming in the physics step: each step its object turns by the drift-corrected rate × the fixed step
// × 150 about all three axes (pitch and yaw against the rate, roll with it), plus the fixed offsets in degrees.
#pragma once

#include "engine/core/Core.h"

class Gyr_AimSub : public engine::Behaviour {
public:
    static constexpr float k_Gain = 150.0f;
    float xValues = 0.0f;
    float yValues = 0.0f;
    float zValues = 0.0f;

    void OnEnable() override;
    void FixedUpdate() override;
    void reg();
};
