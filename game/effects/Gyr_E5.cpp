/*
 * Turns the object in two steps per frame and then restores the locked axes. Yax() applies its
 * gain to pitch and Xax() applies its gain to yaw, while each also turns the other axis at gain 1.
 * luckR() has to come last, or the turns would move a locked axis again.
 */
#include "game/effects/Gyr_E5.h"

#include "engine/core/Reflection.h"
#include "game/effects/GyroscopeReading.h"

void Gyr_E5::OnEnable() {
    GyroscopeReading::SwitchOn();
    // Taken afresh at each enable, so the locks hold the latest enabled pose.
    startRotation = transform().eulerAngles();
}

void Gyr_E5::Update() {
    if (!GyroscopeReading::ViewMayTurn()) return;
    Yax();
    Xax();
    luckR();
}

void Gyr_E5::Yax() {
    const engine::Vector3 u = GyroscopeReading::DriftCorrectedRate();
    const float dt = engine::Time::deltaTime();
    // With yax 99, rate 0.5 and 0.02 s, this pitches -0.99 degrees and Xax() another -0.01,
    // together -1.
    transform().Rotate(engine::Vector3(dt * -u.x * yax, dt * -u.y, 0.0f));
}

void Gyr_E5::Xax() {
    const engine::Vector3 u = GyroscopeReading::DriftCorrectedRate();
    const float dt = engine::Time::deltaTime();
    transform().Rotate(engine::Vector3(dt * -u.x, dt * -u.y * xax, 0.0f));
}

void Gyr_E5::luckR() {
    // With no axis locked the rotation would be set to itself; skipping that keeps a still view from drifting by
    // the rounding of the round trip through angles, frame after frame.
    if (!lockX && !lockY && !lockZ) return;
    engine::Vector3 angles = transform().eulerAngles();
    if (lockX) angles.x = startRotation.x;
    if (lockY) angles.y = startRotation.y;
    if (lockZ) angles.z = startRotation.z;
    transform().SetEulerAngles(angles);
}

// The unit turn of the other step comes on top: a value of 2 gives a total gain of 3.
void Gyr_E5::ajustSpeed(float newSpeed) { yax = xax = newSpeed; }

void Gyr_E5::freeze() { xValues = yValues = 0.0f; }

TARROW_REFLECT(Gyr_E5, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(yax);
    TARROW_FIELD(xax);
    TARROW_FIELD(xValues);
    TARROW_FIELD(yValues);
    TARROW_FIELD(lockX);
    TARROW_FIELD(lockY);
    TARROW_FIELD(lockZ);
    c.op("Yax", &Gyr_E5::Yax);
    c.op("Xax", &Gyr_E5::Xax);
    c.op("luckR", &Gyr_E5::luckR);
    c.op("ajustSpeed", &Gyr_E5::ajustSpeed);
    c.op("freeze", &Gyr_E5::freeze);
});
