/*
 * Picks a gain each frame by the aim button, builds a turn from the raw rate and passes it to
 * RotateView, which does the pause check, the rotation and the roll reset for all three
 * operations.
 */
#include "game/effects/Gyr_E4.h"

#include "engine/core/Reflection.h"
#include "game/effects/GyroscopeReading.h"

void Gyr_E4::Start() { GyroscopeReading::SwitchOn(); }

void Gyr_E4::Update() {
    if (engine::Input::GetMouseButton(1)) aimdown();
    else aim();
}

void Gyr_E4::RotateView(engine::Vector3 r) {
    if (!GyroscopeReading::ViewMayTurn()) return;
    transform().Rotate(r * engine::Time::deltaTime());
    // Successive pitch and yaw turns build up roll, so it is cleared after each one.
    engine::Vector3 angles = transform().localEulerAngles();
    angles.z = 0.0f;
    transform().SetLocalEulerAngles(angles);
}

void Gyr_E4::aim() {
    const engine::Vector3 w = GyroscopeReading::Rate();
    const float dt = engine::Time::deltaTime();
    // RotateView multiplies by frame time again: rate 1 at 0.02 s gives 1400 × 0.02 = 28, then
    // 0.56 degrees.
    RotateView(engine::Vector3(gSpeed * -w.x * dt, gSpeed * -w.y * dt, 0.0f));
}

void Gyr_E4::aimdown() {
    const engine::Vector3 w = GyroscopeReading::Rate();
    const float dt = engine::Time::deltaTime();
    RotateView(engine::Vector3(dt * w.x * -k_AimDownGain, w.y * -k_AimDownGain * dt, 0.0f));
}

// A zero turn still clears the roll.
void Gyr_E4::aimfix() { RotateView(engine::Vector3::zero()); }

TARROW_REFLECT(Gyr_E4, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(gSpeed);
    c.op("aim", &Gyr_E4::aim);
    c.op("aimdown", &Gyr_E4::aimdown);
    c.op("aimfix", &Gyr_E4::aimfix);
});
