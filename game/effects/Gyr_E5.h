// Gyroscope aiming with a sensitivity and axis locks: each frame its object pitches by −x rate × frame time ×
// (`yax` + 1) and yaws by −y rate × frame time × (1 + `xax`) on the drift-corrected rate, as two successive
// turns; then each locked axis of its world rotation is put back to the angle it had when enabled.
#pragma once

#include "engine/core/Core.h"

class Gyr_E5 : public engine::Behaviour {
public:
    float yax = 0.0f;
    float xax = 0.0f;
    float xValues = 0.0f;
    float yValues = 0.0f;
    bool lockX = false;
    bool lockY = false;
    bool lockZ = false;
    engine::Vector3 startRotation;  // world angles 0…360, captured when enabled

    void OnEnable() override;
    void Update() override;

    void Yax();
    void Xax();
    void luckR();
    // Both gains at once, for a sensitivity slider.
    void ajustSpeed(float newSpeed);
    void freeze();
};
