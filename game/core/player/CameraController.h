// The first-person look: turns the body left and right (yaw) and the camera up and down (pitch) from the look
// axes, with sensitivity, inversion, pitch limits and smoothing. Owned and driven by the character controller.
#pragma once

#include "engine/core/Core.h"

namespace Tarrow::Core::Player {

class CameraController {
public:
    static constexpr const char* kReflectedStruct = "CameraController";

    // Configuration, per instance.
    float m_YawSensitivity = 3.0f;            // degrees per unit of look input
    float m_PitchSensitivity = 3.0f;
    float m_AimingYawSensitivity = 1.0f;      // the same while aiming
    float m_AimingPitchSensitivity = 1.0f;
    bool m_LimitPitchRotation = true;
    engine::Vector2 m_PitchLimit{-75.0f, 80.0f};  // (minimum, maximum): down at most 75°, up at most 80°
    float m_Smoothness = 0.3f;                // 0 or less turns without smoothing

    // State.
    float m_MinPitch = -75.0f, m_MaxPitch = 80.0f;  // the limits in force
    engine::Quaternion m_CharacterTargetRot;        // yaw only
    engine::Quaternion m_CameraTargetRot;           // pitch only; a positive angle about x looks down
    engine::Ref<engine::Transform> m_CharacterReference;
    engine::Ref<engine::Transform> m_CameraReference;

    bool Controllable() const { return m_Controllable; }
    void SetControllable(bool value) { m_Controllable = value; }
    float CurrentYaw() const { return m_CurrentYaw; }                     // degrees turned in the latest update
    engine::Vector2 CurrentSensitivity() const { return m_CurrentSensitivity; }  // (yaw, pitch) in use
    float CurrentPitch() const { return m_CameraTargetRot.x; }

    // Stores the body and the camera; the targets start as their local rotations, the limits as m_PitchLimit.
    void Init(engine::Transform& character, engine::Transform& camera);
    // One frame of look input; nothing while not controllable or while the game is paused.
    void UpdateRotation(bool isAiming);
    // The slide's limits while `overridePitchLimit`, else m_PitchLimit again.
    void OverrideCameraPitchLimit(bool overridePitchLimit, float minPitch, float maxPitch);
    // Turns the body toward a world point in the horizontal plane, a step per call.
    void LookAt(engine::Vector3 position);

private:
    bool m_Controllable = false;
    float m_CurrentYaw = 0.0f;
    engine::Vector2 m_CurrentSensitivity{3.0f, 3.0f};
};

}  // namespace Tarrow::Core::Player
