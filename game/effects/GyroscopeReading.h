// What the four gyroscope aiming components share: switching the device's gyroscope on, its rates, and
// whether the view may turn at all (it does not while the game is paused, time scale 0).
#pragma once

#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace GyroscopeReading {

inline void SwitchOn() { engine::Input::gyro().SetEnabled(true); }
// Radians per second about the device's x, y and z axes.
inline engine::Vector3 Rate() { return engine::Input::gyro().rotationRate(); }
inline engine::Vector3 DriftCorrectedRate() { return engine::Input::gyro().rotationRateUnbiased(); }
inline bool ViewMayTurn() { return engine::Time::timeScale() != 0.0f; }

}  // namespace GyroscopeReading
