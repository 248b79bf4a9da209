// How a nearby blast shakes the view: the direction of the first swing, its size, the travel speeds between
// waypoints, how long until it dies out, and how noisy, how fast-damped and how rotational it is.
#pragma once

namespace Tarrow::Core::Animation {

class ExplosionShakeProperties {
public:
    static constexpr const char* kReflectedStruct = "ExplosionShakeProperties";

    float m_Angle = 0.0f;            // degrees: the direction of the first swing
    float m_Strength = 0.0f;         // largest offset
    float m_MinSpeed = 0.0f;         // travel speed between waypoints as the shake dies out...
    float m_MaxSpeed = 0.0f;         // ...and at its strongest
    float m_Duration = 0.0f;         // seconds until the swings have died out
    float m_NoisePercent = 0.0f;     // [0, 1]: how far each swing strays from the reverse of the last
    float m_DampingPercent = 0.0f;   // [0, 1]: how early the swings shrink
    float m_RotationPercent = 0.0f;  // [0, 1]: share of the largest rotation the swings tilt the view

    float Angle() const { return m_Angle; }
    float Strength() const { return m_Strength; }
    float MinSpeed() const { return m_MinSpeed; }
    float MaxSpeed() const { return m_MaxSpeed; }
    float Duration() const { return m_Duration; }
    float NoisePercent() const { return m_NoisePercent; }
    float DampingPercent() const { return m_DampingPercent; }
    float RotationPercent() const { return m_RotationPercent; }
};

}  // namespace Tarrow::Core::Animation
