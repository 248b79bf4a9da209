/*
 * Builds one pose from several independent offsets and eases a transform's local position and
 * rotation towards it. The breathing and lean steps and the hit, recoil and shake routines write
 * only their own offset fields. PerformMovementAnimation reads those fields and moves the smoothed
 * pose m_TargetPos and m_TargetRot, which MovementAnimation then copies to the transform. An
 * offset written after MovementAnimation has run therefore shows only at its next call.
 */
#include "game/core/animation/MotionAnimation.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/math/Mathf.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/core/utility/MathfUtilities.h"

namespace Tarrow::Core::Animation {

using engine::Mathf;
using engine::Quaternion;
using engine::Time;
using engine::Vector3;
using Player::MotionState;

namespace {
constexpr float k_TwoPi = 2.0f * Mathf::PI;
constexpr float k_RunningBobSpeed = 6.5f;   // the least stride speed of the running bob...
constexpr float k_WalkingBobSpeed = 2.75f;  // ...and of the walking and crouched bob
constexpr float k_RestRate = 5.0f;          // how fast the pose settles at rest and the sway fades

// A follow fraction: clamped to [0, 1], and 0 for what is not a number (0 × infinity, say).
float Fraction(float value) { return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; }
}  // namespace

// Clamps through the ratio to the limit, so NaN ends as 0: 0.5 / 0.2 = 2.5 becomes 1 and stores
// 0.2, while -0.1 stores 0.
void MotionAnimation::SetLeanAmount(float value) { m_LeanAmount = Fraction(value / k_MaxLeanAmount) * k_MaxLeanAmount; }

Vector3 MotionAnimation::LerpPositions() const {
    return m_BraceForJumpAnimation.Position() + m_JumpAnimation.Position() + m_LandingAnimation.Position() +
           m_VaultAnimation.Position();
}

// Adds Euler degrees axis by axis for the gait pose; the rest pose combines the same four
// rotations as quaternions instead.
Vector3 MotionAnimation::LerpRotations() const {
    return m_BraceForJumpAnimation.Rotation() + m_JumpAnimation.Rotation() + m_LandingAnimation.Rotation() +
           m_VaultAnimation.Rotation();
}

// Without a target it returns before anything advances, so the bob phase and the smoothed pose
// keep their values.
void MotionAnimation::MovementAnimation(const Player::FirstPersonCharacterController& controller) {
    engine::Transform* target = m_TargetTransform.get();
    if (!target) return;
    const MotionState state = controller.State();
    // Sliding is tested beside the state, so it forces the rest pose even while the state is
    // Running.
    if (state == MotionState::Idle || state == MotionState::Climbing || state == MotionState::Flying ||
        controller.IsSliding()) {
        PerformMovementAnimation(nullptr, Vector3::zero(), 0.0f);
    } else {
        const bool running = state == MotionState::Running;
        // Damaged legs override running and walking except while aiming. The speed floor below
        // still follows the state, so damaged legs in the Running state use 6.5. A null choice
        // here ends in the rest pose.
        const MotionData* gait = controller.LowerBodyDamaged() && !controller.IsAiming() ? m_BrokenLegsMotionData.get()
                                 : running                                                ? m_RunningMotionData.get()
                                                                                          : m_WalkingMotionData.get();
        // In the air the velocity counts as zero, so a jump or fall fades the vertical tilt out
        // instead of feeding it.
        const Vector3 velocity = controller.Grounded() ? controller.Velocity() : Vector3::zero();
        const float speed = std::max(running ? k_RunningBobSpeed : k_WalkingBobSpeed, controller.CurrentTargetForce());
        PerformMovementAnimation(gait, velocity, speed);
    }
    target->SetLocalPosition(m_TargetPos);
    target->SetLocalRotation(m_TargetRot);
}

void MotionAnimation::PerformMovementAnimation(const MotionData* motionData, Vector3 velocityInfluence, float speed) {
    const float dt = Time::deltaTime();
    if (motionData && speed > 0.0f) {
        const MotionData& gait = *motionData;
        // Wrapping keeps the phase small, where float steps stay precise. One turn is subtracted
        // per call, which suffices as long as a frame advances it by less than 2π.
        if (m_Angle >= k_TwoPi) m_Angle -= k_TwoPi;
        m_Angle += gait.m_Speed * dt * speed;
        const float s = std::sin(m_Angle), c = std::cos(m_Angle);

        m_VerticalInfluence = Mathf::Lerp(m_VerticalInfluence,
                                          velocityInfluence.y * gait.m_VerticalAmplitude * gait.m_VelocityInfluence,
                                          Fraction(dt * speed));
        m_CurrentPos = gait.m_PositionOffset + LerpPositions() + m_RecoilPos + m_ExplosionPos + m_LeanPos;
        const Vector3 r = gait.m_RotationOffset + LerpRotations() + m_RecoilRot + m_ExplosionRot + m_DamageRot + m_LeanRot;
        // Pitch uses |sin| and |cos| and so repeats twice per cycle, while yaw and roll swing
        // once. At phase 0 yaw is +amplitude and roll -amplitude, at π/2 the bob terms of all
        // three axes are zero, and at π yaw and roll are reversed with the same pitch as at 0.
        m_CurrentRot = Vector3(
            gait.m_VerticalAmplitude * (1.0f - std::fabs(s)) * gait.m_VerticalAnimationCurve.Evaluate(std::fabs(c)) +
                m_VerticalInfluence + r.x,
            gait.m_HorizontalAmplitude * c + r.y, -gait.m_RotationAmplitude * c + r.z);

        // A gait without smoothing follows at once.
        const float k = gait.m_Smoothness > 0.0f
                            ? Fraction(dt * m_OverallSpeed * gait.m_Speed * speed / gait.m_Smoothness)
                            : 1.0f;
        // One fraction drives position and rotation, keeping them in step: dt 0.02, both speed
        // factors 1, speed 2.75 and smoothness 0.5 give 0.11 of the remaining way. The scale
        // applies to positions only.
        m_TargetPos = Vector3::Lerp(m_TargetPos, m_CurrentPos * m_ScaleFactor, k);
        m_TargetRot = Quaternion::Slerp(m_TargetRot, Quaternion::Euler(m_CurrentRot), k);
        return;
    }

    // With dt 0.02 and overall speed 1 this covers 0.1 of the remaining way per call; an overall
    // speed of 0 freezes the pose.
    const float k = Fraction(dt * m_OverallSpeed * k_RestRate);
    m_TargetPos = Vector3::Lerp(m_TargetPos, (LerpPositions() + m_RecoilPos + m_LeanPos) * m_ScaleFactor, k);
    // Quaternion products depend on order, so reordering these changes the pose whenever several
    // offsets are active. Breathing enters the pose only here, not in the gait branch.
    const Quaternion rest = Quaternion::Euler(m_BraceForJumpAnimation.Rotation()) *
                            Quaternion::Euler(m_JumpAnimation.Rotation()) *
                            Quaternion::Euler(m_LandingAnimation.Rotation()) * Quaternion::Euler(m_BreathingRot) *
                            Quaternion::Euler(m_RecoilRot) * Quaternion::Euler(m_ExplosionRot) *
                            Quaternion::Euler(m_DamageRot) * Quaternion::Euler(m_VaultAnimation.Rotation()) *
                            Quaternion::Euler(m_LeanRot);
    m_TargetRot = Quaternion::Slerp(m_TargetRot, rest, k);
    // Clears the tilt so that the next gait starts without the old one. The phase below is drawn
    // again on each rest call, and the last draw before walking decides the side.
    m_VerticalInfluence = 0.0f;
    // The first stride after standing still swings to a random side.
    m_Angle = engine::Random::Range(0, 10) % 2 == 1 ? Mathf::PI : 0.0f;
}

void MotionAnimation::BreathingAnimation(float speed) {
    const float dt = Time::deltaTime();
    if (m_BreathAnimation) {
        // At speed 0 the phase stands still, so breathing later resumes where it stopped.
        CalculateAngle(m_BreathingProgress, m_BreathingSpeed, speed);
        if (speed > 0.0f) {
            const float p = m_BreathingProgress;
            // sin·cos is half of sin 2p, so pitch runs two cycles for each yaw cycle, tracing the
            // eight. At p = π/4 and amplitude 1, pitch is 0.5 and yaw about 0.71.
            const Vector3 sway = Vector3(std::sin(p) * std::cos(p), std::sin(p), 0.0f) * m_BreathingAmplitude;
            m_BreathingRot = Vector3::Lerp(m_BreathingRot, sway, Fraction(dt * k_RestRate * m_BreathingSpeed * speed));
            return;
        }
    }
    // Leaves out the breathing speed, so the sway still fades when that is 0.
    m_BreathingRot = Vector3::Lerp(m_BreathingRot, Vector3::zero(), Fraction(dt * k_RestRate));
}

void MotionAnimation::LeanAnimation(int direction) {
    // Switching leaning off drops the offset at once instead of easing it back.
    if (!m_Lean) {
        m_LeanPos = Vector3::zero();
        m_LeanRot = Vector3::zero();
        return;
    }
    // With dt 0.02 and speed 20 this is 0.4: a lean towards 0.2 reaches 0.08, then 0.128.
    const float k = Fraction(Time::deltaTime() * m_LeanSpeed);
    Vector3 position, rotation;
    if (direction == -1) {
        position = Vector3(-m_LeanAmount, 0, 0);
        rotation = Vector3(0, 0, m_LeanAngle);
    } else if (direction == 1) {
        position = Vector3(m_LeanAmount, 0, 0);
        rotation = Vector3(0, 0, -m_LeanAngle);
    }
    m_LeanPos = Vector3::Lerp(m_LeanPos, position, k);
    m_LeanRot = Vector3::Lerp(m_LeanRot, rotation, k);
}

engine::Routine MotionAnimation::HitAnimation() {
    // Drawn once per hit, so the hold and the return share the same kick.
    const Vector3 kick = MathfUtilities::RandomInsideBounds(m_MinHitRotation, m_MaxHitRotation);
    for (float t = 0; t < m_HitDuration; t += Time::deltaTime()) {
        m_DamageRot = kick;
        co_await engine::WaitForFixedUpdate();
    }
    for (float t = 0; t < m_HitDuration; t += Time::deltaTime()) {
        m_DamageRot = Vector3::Lerp(kick, Vector3::zero(), t / m_HitDuration);
        co_await engine::WaitForFixedUpdate();
    }
    // The loop stops before t reaches the duration, leaving a remainder of the kick that this
    // clears. A duration of 0 skips both loops, so nothing divides by it.
    m_DamageRot = Vector3::zero();
}

engine::Routine MotionAnimation::RecoilAnimation(bool camera) {
    if (camera ? !m_CameraRecoil : !m_WeaponRecoil) {
        m_RecoilPos = Vector3::zero();
        m_RecoilRot = Vector3::zero();
        co_return;
    }
    // The camera kicks by a random rotation and returns from wherever its offset stood; the weapon kicks by
    // its fixed offsets and returns from them.
    const Vector3 startPos = camera ? m_RecoilPos : m_WeaponRecoilPosition;
    const Vector3 kick = camera ? MathfUtilities::RandomInsideBounds(m_MinCameraRecoilRotation, m_MaxCameraRecoilRotation)
                                : m_WeaponRecoilRotation;
    const float hold = camera ? m_CameraRecoilDuration : m_WeaponRecoilDuration;
    const float back = camera ? m_CameraReturnDuration : m_WeaponRecoilDuration;
    for (float t = 0; t < hold; t += Time::deltaTime()) {
        // The camera's position is left alone during the hold; only the weapon snaps to its
        // offset.
        if (!camera) m_RecoilPos = startPos;
        m_RecoilRot = kick;
        co_await engine::WaitForFixedUpdate();
    }
    for (float t = 0; t < back; t += Time::deltaTime()) {
        m_RecoilPos = Vector3::Lerp(startPos, Vector3::zero(), t / back);
        m_RecoilRot = Vector3::Lerp(kick, Vector3::zero(), t / back);
        co_await engine::WaitForFixedUpdate();
    }
    m_RecoilPos = Vector3::zero();
    m_RecoilRot = Vector3::zero();
}

// Taking the properties by value gives the coroutine its own copy, which stays valid across its
// suspensions.
engine::Routine MotionAnimation::Shake(ExplosionShakeProperties prop) {
    float completion = 0.0f, move = 0.0f, distance = 0.0f, speed = 0.0f;
    // Starts half a turn behind, because each waypoint adds π: an angle of 90° starts at -90° and
    // first swings to 90°, before noise.
    float heading = prop.m_Angle * Mathf::Deg2Rad - Mathf::PI;
    Vector3 waypoint, from, targetRotation, fromRotation;
    bool first = true;
    while (true) {
        if (first || move >= 1.0f) {
            first = false;
            const float d = DampingCurve(completion, prop.m_DampingPercent);
            // The first swing heads along the angle, each later one roughly back, give or take the noise.
            heading += (engine::Random::value() - 0.5f) * Mathf::PI * prop.m_NoisePercent + Mathf::PI;
            waypoint = Vector3(std::cos(heading), std::sin(heading), 0.0f) * prop.m_Strength * d;
            from = m_ExplosionPos;
            distance = Vector3::Distance(waypoint, from);
            // The axes are swapped so that a vertical swing pitches the view and a sideways one
            // yaws it.
            const Vector3 tilt(waypoint.y, waypoint.x, 0.0f);
            targetRotation = tilt == Vector3::zero() ? Vector3::zero()
                                                     : tilt.normalized() * d * prop.m_RotationPercent * k_MaxAngle;
            fromRotation = m_ExplosionRot;
            speed = prop.m_MinSpeed + (prop.m_MaxSpeed - prop.m_MinSpeed) * Mathf::Clamp01(d);
            move = 0.0f;
            // This is how the shake ends. Once completion reaches 1 the damping is 0, so the next
            // waypoint is the origin; after arriving there, the following one is the origin too
            // and the distance is 0. It also keeps the division by distance below from meeting
            // zero.
            if (distance == 0.0f) {
                m_ExplosionPos = waypoint;
                m_ExplosionRot = targetRotation;
                co_return;
            }
        }
        const float dt = Time::deltaTime();
        // A shake of no duration is over at once, and one without speed jumps between its waypoints: either
        // would otherwise never end.
        completion = prop.m_Duration > 0.0f ? completion + dt / prop.m_Duration : 2.0f;
        // Progress along the current leg: dt 0.02, distance 0.5 and speed 5 add 0.2 per frame, so
        // a leg takes about five frames.
        move = speed > 0.0f ? move + dt / distance * speed : 1.0f;
        m_ExplosionPos = Vector3::Lerp(from, waypoint, Mathf::Clamp01(move));
        m_ExplosionRot = Vector3::Lerp(fromRotation, targetRotation, Mathf::Clamp01(move));
        co_await engine::NextFrame();
    }
}

void MotionAnimation::CalculateAngle(float& angle, float animationSpeed, float overallSpeed) {
    if (angle >= k_TwoPi) angle -= k_TwoPi;
    angle += Time::deltaTime() * animationSpeed * overallSpeed;
}

// More damping lowers the exponent and shrinks the swings earlier: at x = 0.5, damping 0 gives (1
// - 0.25)³ ≈ 0.42 and damping 1 gives about 0.004.
float MotionAnimation::DampingCurve(float x, float dampingPercent) {
    const float e = 2.0f - 1.75f * Mathf::Clamp01(dampingPercent);
    const float fall = 1.0f - std::pow(Mathf::Clamp01(x), e);
    return fall * fall * fall;
}

}  // namespace Tarrow::Core::Animation

// Lists the configuration fields only; the run-time offsets stay out. A new configuration field
// needs its own line here to be reflected.
TARROW_REFLECT_STRUCT(Tarrow::Core::Animation::MotionAnimation, [](auto& c) {
    TARROW_FIELD(m_ScaleFactor);
    TARROW_FIELD(m_OverallSpeed);
    TARROW_FIELD(m_WalkingMotionData);
    TARROW_FIELD(m_RunningMotionData);
    TARROW_FIELD(m_BrokenLegsMotionData);
    TARROW_FIELD(m_TargetTransform);
    TARROW_FIELD(m_BraceForJumpAnimation);
    TARROW_FIELD(m_JumpAnimation);
    TARROW_FIELD(m_LandingAnimation);
    TARROW_FIELD(m_VaultAnimation);
    TARROW_FIELD(m_MinHitRotation);
    TARROW_FIELD(m_MaxHitRotation);
    TARROW_FIELD(m_HitDuration);
    TARROW_FIELD(m_BreathAnimation);
    TARROW_FIELD(m_BreathingSpeed);
    TARROW_FIELD(m_BreathingAmplitude);
    TARROW_FIELD(m_WeaponRecoil);
    TARROW_FIELD(m_WeaponRecoilPosition);
    TARROW_FIELD(m_WeaponRecoilRotation);
    TARROW_FIELD(m_WeaponRecoilDuration);
    TARROW_FIELD(m_CameraRecoil);
    TARROW_FIELD(m_MinCameraRecoilRotation);
    TARROW_FIELD(m_MaxCameraRecoilRotation);
    TARROW_FIELD(m_CameraRecoilDuration);
    TARROW_FIELD(m_CameraReturnDuration);
    TARROW_FIELD(m_ExplosionShake);
    TARROW_FIELD(m_Lean);
    TARROW_FIELD(m_LeanAmount);
    TARROW_FIELD(m_LeanAngle);
    TARROW_FIELD(m_LeanSpeed);
});
