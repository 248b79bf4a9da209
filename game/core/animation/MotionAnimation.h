// Procedural offsets of one first-person transform (the camera's holder, a weapon model): a bob chosen by
// the motion state, breathing sway, leaning, out-and-back animations (brace, jump, landing, vault), a random
// kick when hit, shot recoil and an explosion shake, summed into one target pose the transform follows
// smoothly. Owned by its owner (camera animator, gun, arms), which calls the steps each frame and runs the
// routines on itself; the owner must outlive the routines it runs.
#pragma once

#include "engine/core/Core.h"
#include "game/core/animation/ExplosionShakeProperties.h"
#include "game/core/animation/LerpAnimation.h"
#include "game/core/animation/MotionData.h"

namespace Tarrow::Core::Player {
class FirstPersonCharacterController;
}

namespace Tarrow::Core::Animation {

class MotionAnimation {
public:
    static constexpr const char* kReflectedStruct = "MotionAnimation";
    static constexpr float k_MaxAngle = 90.0f;  // largest shake rotation, degrees
    static constexpr float k_MaxLeanAmount = 0.2f;

    // ---- Configuration --------------------------------------------------------------------------------------
    float m_ScaleFactor = 1.0f;    // multiplies every position offset
    float m_OverallSpeed = 1.0f;   // multiplies the follow speed; see SetOverallSpeed
    engine::Ref<MotionData> m_WalkingMotionData;
    engine::Ref<MotionData> m_RunningMotionData;
    engine::Ref<MotionData> m_BrokenLegsMotionData;
    engine::Ref<engine::Transform> m_TargetTransform;  // the transform moved; none leaves everything still
    LerpAnimation m_BraceForJumpAnimation{{0, -0.2f, 0}, {5, 0, 0}, 0.25f, 0.2f};
    LerpAnimation m_JumpAnimation{{0, 0.05f, 0}, {10, 0, 0}, 0.15f, 0.25f};
    LerpAnimation m_LandingAnimation{{0, -0.075f, 0}, {0, 0, 0}, 0.15f, 0.15f};
    LerpAnimation m_VaultAnimation{{0, 0, 0}, {-10, 0, 10}, 0.3f, 0.3f};
    engine::Vector3 m_MinHitRotation{5, -5, 0};  // degrees
    engine::Vector3 m_MaxHitRotation{5, 5, 0};
    float m_HitDuration = 0.1f;                  // hold time and return time of the hit kick
    bool m_BreathAnimation = true;
    float m_BreathingSpeed = 2.0f;               // radians per second
    float m_BreathingAmplitude = 1.0f;           // degrees
    bool m_WeaponRecoil = false;
    engine::Vector3 m_WeaponRecoilPosition;
    engine::Vector3 m_WeaponRecoilRotation;
    float m_WeaponRecoilDuration = 0.1f;         // hold time and return time
    bool m_CameraRecoil = false;
    engine::Vector3 m_MinCameraRecoilRotation;
    engine::Vector3 m_MaxCameraRecoilRotation;
    float m_CameraRecoilDuration = 0.05f;
    float m_CameraReturnDuration = 0.1f;
    ExplosionShakeProperties m_ExplosionShake;
    bool m_Lean = true;
    float m_LeanAmount = 0.2f;                   // sideways offset; see SetLeanAmount
    float m_LeanAngle = 10.0f;                   // degrees of roll
    float m_LeanSpeed = 20.0f;                   // approach rate

    // ---- Run-time offsets (zero at start) -------------------------------------------------------------------
    engine::Vector3 m_CurrentPos;
    engine::Vector3 m_CurrentRot;                // Euler degrees
    engine::Vector3 m_TargetPos;
    engine::Quaternion m_TargetRot;
    float m_Angle = 0.0f;                        // bob phase, radians
    float m_VerticalInfluence = 0.0f;
    engine::Vector3 m_DamageRot;
    engine::Vector3 m_RecoilPos;
    engine::Vector3 m_RecoilRot;
    engine::Vector3 m_LeanPos;
    engine::Vector3 m_LeanRot;
    engine::Vector3 m_BreathingRot;
    float m_BreathingProgress = 0.0f;            // breathing phase, radians
    engine::Vector3 m_ExplosionPos;
    engine::Vector3 m_ExplosionRot;

    // ---- Properties -----------------------------------------------------------------------------------------
    float OverallSpeed() const { return m_OverallSpeed; }
    void SetOverallSpeed(float value) { m_OverallSpeed = value > 0.0f ? value : 0.0f; }  // NaN stores 0 too
    bool CameraRecoil() const { return m_CameraRecoil; }
    void SetCameraRecoil(bool value) { m_CameraRecoil = value; }
    engine::Vector3 MinCameraRecoilRotation() const { return m_MinCameraRecoilRotation; }
    void SetMinCameraRecoilRotation(engine::Vector3 value) { m_MinCameraRecoilRotation = value; }
    engine::Vector3 MaxCameraRecoilRotation() const { return m_MaxCameraRecoilRotation; }
    void SetMaxCameraRecoilRotation(engine::Vector3 value) { m_MaxCameraRecoilRotation = value; }
    float CameraRecoilDuration() const { return m_CameraRecoilDuration; }
    void SetCameraRecoilDuration(float value) { m_CameraRecoilDuration = value; }
    float CameraReturnDuration() const { return m_CameraReturnDuration; }
    void SetCameraReturnDuration(float value) { m_CameraReturnDuration = value; }
    const ExplosionShakeProperties& ExplosionShake() const { return m_ExplosionShake; }
    bool Lean() const { return m_Lean; }
    void SetLean(bool value) { m_Lean = value; }
    float LeanAmount() const { return m_LeanAmount; }
    void SetLeanAmount(float value);  // clamped to [0, k_MaxLeanAmount]

    // ---- Frame steps, called by the owner -------------------------------------------------------------------
    // The bob of the controller's gait (or the rest pose), then the target transform takes the target pose.
    void MovementAnimation(const Player::FirstPersonCharacterController& controller);
    // The gait's bob toward `velocityInfluence`'s tilt at `speed`; the rest pose without a gait or speed.
    void PerformMovementAnimation(const MotionData* motionData, engine::Vector3 velocityInfluence, float speed);
    // The figure-of-eight sway at `speed` (0 fades it out).
    void BreathingAnimation(float speed);
    // -1 leans left, 1 right, anything else returns upright.
    void LeanAnimation(int direction);

    // ---- Routines, run by the owner -------------------------------------------------------------------------
    engine::Routine HitAnimation();
    // The camera's random recoil (camera) or the weapon's fixed one.
    engine::Routine RecoilAnimation(bool camera);
    engine::Routine Shake(ExplosionShakeProperties prop);

    // ---- Helpers --------------------------------------------------------------------------------------------
    // Wraps `angle` at 2π, then advances it by the frame time × both speeds.
    static void CalculateAngle(float& angle, float animationSpeed, float overallSpeed);
    // (1 − clamp(x, 0, 1)^e)³ with e = 2 − 1.75 × clamp(dampingPercent, 0, 1): 1 at x = 0, 0 at x = 1.
    static float DampingCurve(float x, float dampingPercent);

private:
    engine::Vector3 LerpPositions() const;  // brace + jump + landing + vault
    engine::Vector3 LerpRotations() const;
};

}  // namespace Tarrow::Core::Animation
