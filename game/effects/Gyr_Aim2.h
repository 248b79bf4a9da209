// Gyroscope aiming at a high gain: each frame its object turns by the drift-corrected rate × frame time × 200
// (pitch from the x rate, yaw from the y rate, against the rate so the view follows the device), plus the
// fixed offsets `xValues` and `yValues` in degrees a frame. aim() is the same at gain 40, for the level to call.
#pragma once

#include "engine/core/Core.h"

class Gyr_Aim2 : public engine::Behaviour {
public:
    static constexpr float k_Gain = 200.0f;
    static constexpr float k_AimGain = 40.0f;
    float xValues = 0.0f;
    float yValues = 0.0f;

    void OnEnable() override;
    void Update() override;
    void reg();
    void aim();

private:
    void Turn(float gain);
};
