// Moves the first-person camera's holder through its own motion animation: the walking and running bob,
// breathing sway, leaning, the brace, jump, landing and vault offsets of the character controller's events,
// the kick of a hit, the recoil of each shot and the shake of a nearby blast. The look itself (yaw and
// pitch) is the camera controller's.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Core.h"
#include "game/core/animation/BreathAnimationMode.h"
#include "game/core/animation/MotionAnimation.h"

namespace Tarrow::Core::Input {
class Button;
}
namespace Tarrow::Core::Managers {
class AudioEmitter;
class AudioManager;
}  // namespace Tarrow::Core::Managers

namespace Tarrow::Core::Player {

class FirstPersonCharacterController;
class HealthController;

class CameraAnimator : public engine::Behaviour {
public:
    // ---- Configuration --------------------------------------------------------------------------------------

    engine::Ref<FirstPersonCharacterController> m_FPController;  // required
    engine::Ref<HealthController> m_HealthController;            // required: its hits kick, its blasts shake
    Animation::BreathAnimationMode m_BreathAnimationMode = Animation::BreathAnimationMode::EnableWhenAim;
    Animation::MotionAnimation m_MotionAnimation;  // its target transform is the camera's holder
    engine::Ref<engine::AudioClip> m_HoldBreath;   // the breath drawn and held while aiming with "Run"
    engine::Ref<engine::AudioClip> m_Exhale;
    float m_HoldBreathVolume = 0.3f;

    // ---- Run-time -------------------------------------------------------------------------------------------
    float m_NextHoldBreathTime = 0.0f;  // game time before which the breath cannot be held again
    float m_HoldBreathDuration = 0.0f;  // seconds the breath has been held; 0 when not holding
    // "[AudioEmitter] Generic"; it belongs to the audio manager and is reached only while it lives.
    Managers::AudioEmitter* m_PlayerGenericSource = nullptr;

    // Whether the breath can be held (the gun allows it for scoped aiming): "Run" while aiming holds it.
    bool HoldBreath() const { return m_HoldBreathEnabled; }
    void SetHoldBreath(bool enabled) { m_HoldBreathEnabled = enabled; }

    // -1 leaning left, 0 upright, 1 right; the gun leans its weapon with it.
    int LeanDirection() const { return m_LeanDirection; }
    void SetLeanDirection(int direction) { m_LeanDirection = direction; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Handlers of the controller's events; each runs its out-and-back offset as a routine of this component.
    virtual void CameraBraceForJump();
    virtual void CameraJump();
    virtual void CameraLanding(float fallDamage);  // the dip is the same whether or not the landing hurt
    // Called by the gun for every round fired: takes the gun's camera recoil and starts a recoil routine.
    // Routines already running go on; the latest started writes last.
    virtual void ApplyRecoil(bool cameraRecoil, engine::Vector3 minCameraRecoilRotation,
                             engine::Vector3 maxCameraRecoilRotation, float cameraRecoilDuration,
                             float cameraReturnDuration);
    // Replaces the running explosion shake, if any, with a new one of the configured shake.
    virtual void GrenadeExplosion();
    virtual void Hit();
    virtual void Vault();  // also when getting up after a slide

    // Whether the character can lean to the side (-1 left, 1 right): nothing within twice the lean amount
    // there, swept with a sphere of the lean amount from the body's centre.
    bool CanLean(int direction) const;

private:
    void Unsubscribe();
    void UpdateLeanDirection();
    void UpdateHoldBreath();
    float HoldBreathLength() const;  // seconds of the hold-breath clip; 0 without one
    Managers::AudioEmitter* GenericSource() const;

    int m_LeanDirection = 0;
    bool m_HoldBreathEnabled = false;
    std::shared_ptr<Input::Button> m_LeanLeft, m_LeanRight, m_RunButton;
    engine::Ref<Managers::AudioManager> m_AudioManager;
    engine::Ref<HealthController> m_SubscribedHealth;  // the health controller whose events are attached
    int m_ExplosionToken = 0, m_HitToken = 0;
    engine::Coroutine m_CurrentShakeRoutine;
    engine::Ref<FirstPersonCharacterController> m_Subscribed;  // the controller whose events are attached
    int m_PreJumpToken = 0, m_JumpToken = 0, m_LandingToken = 0, m_VaultToken = 0, m_GettingUpToken = 0;
};

}  // namespace Tarrow::Core::Player
