/*
 * Update turns the object through reg() every frame, and reg() and aim() differ only in the gain
 * they give Turn. A call to aim() therefore adds to that frame's turn.
 */
#include "game/effects/Gyr_Aim2.h"

#include "engine/core/Reflection.h"
#include "game/effects/GyroscopeReading.h"

void Gyr_Aim2::OnEnable() { GyroscopeReading::SwitchOn(); }
void Gyr_Aim2::Update() { reg(); }
void Gyr_Aim2::reg() { Turn(k_Gain); }
void Gyr_Aim2::aim() { Turn(k_AimGain); }

void Gyr_Aim2::Turn(float gain) {
    if (!GyroscopeReading::ViewMayTurn()) return;
    const engine::Vector3 u = GyroscopeReading::DriftCorrectedRate();
    const float dt = engine::Time::deltaTime();
    // A rate of 0.5 over 0.02 s at gain 200 turns 2 degrees.
    transform().Rotate(engine::Vector3(xValues - u.x * dt * gain, yValues - u.y * dt * gain, 0.0f));
}

TARROW_REFLECT(Gyr_Aim2, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(xValues);
    TARROW_FIELD(yValues);
    c.op("reg", &Gyr_Aim2::reg);
    c.op("aim", &Gyr_Aim2::aim);
});
