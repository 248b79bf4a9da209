/*
 * Turns the object once per physics step, so the fixed step length is used rather than the frame
 * time. While paused, reg() applies neither the rates nor the offsets.
 */
#include "game/effects/Gyr_AimSub.h"

#include "engine/core/Reflection.h"
#include "game/effects/GyroscopeReading.h"

void Gyr_AimSub::OnEnable() { GyroscopeReading::SwitchOn(); }
void Gyr_AimSub::FixedUpdate() { reg(); }

void Gyr_AimSub::reg() {
    if (!GyroscopeReading::ViewMayTurn()) return;
    const engine::Vector3 u = GyroscopeReading::DriftCorrectedRate();
    const float dt = engine::Time::fixedDeltaTime();
    // A rate of 0.5 over a 0.02 s step gives 1.5 degrees.
    transform().Rotate(engine::Vector3(xValues - u.x * dt * k_Gain, yValues - u.y * dt * k_Gain,
                                       zValues + u.z * dt * k_Gain));
}

TARROW_REFLECT(Gyr_AimSub, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(xValues);
    TARROW_FIELD(yValues);
    TARROW_FIELD(zValues);
    c.op("reg", &Gyr_AimSub::reg);
});
