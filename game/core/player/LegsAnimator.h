// The player's own legs: feeds the full-body model under the camera from the character controller, so that
// looking down shows them walking, running, crouching, turning on the spot, jumping, landing, sliding and
// vaulting. Blend values ease toward the motion, the playback speed follows the target speed, the controller's
// events cross-fade to their states, and the model is hidden while the player is on a ladder.
#pragma once

#include <cstdint>

#include "engine/anim/Anim.h"
#include "engine/core/Core.h"
#include "game/core/player/MotionState.h"

namespace Tarrow::Core::Player {

class FirstPersonCharacterController;

class LegsAnimator : public engine::Behaviour {
public:
    // The animator's float parameters and states, named as the model's controller names them.
    static constexpr const char* k_Turn = "Turn";
    static constexpr const char* k_Running = "Running";
    static constexpr const char* k_Crouch = "Crouch";
    static constexpr const char* k_Horizontal = "Horizontal";
    static constexpr const char* k_Vertical = "Vertical";
    static constexpr const char* k_FlyingState = "Flying";
    static constexpr const char* k_LandingState = "Landing";
    static constexpr const char* k_JumpingState = "Jumping";
    static constexpr const char* k_SlidingState = "Sliding";
    static constexpr const char* k_VaultingState = "Vaulting";
    static constexpr float k_FadeSeconds = 0.1f;
    static constexpr float k_VaultFadeSeconds = 0.3f;

    // ---- Configuration (both required) ----------------------------------------------------------------------
    engine::Ref<FirstPersonCharacterController> m_FPController;
    engine::Ref<engine::Animator> m_Animator;  // the legs model's, on its own object

    // ---- Run-time -------------------------------------------------------------------------------------------
    float m_Yaw = 0.0f;
    float m_Crouch = 0.0f;
    float m_Running = 0.0f;
    float m_HorizontalVelocity = 0.0f;
    float m_VerticalVelocity = 0.0f;
    bool m_IsFlying = false;  // the falling animation has been started

    // What one frame of the legs reads from the controller.
    struct Motion {
        MotionState m_State = MotionState::Idle;
        bool m_IsCrouched = false;
        float m_Yaw = 0.0f;          // the camera controller's yaw turn this frame, degrees
        float m_TargetForce = 0.0f;  // the controller's current target speed
        engine::Vector2 m_Input;     // the movement input this frame (x strafe, y forward)
    };

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // One frame of the legs for that motion over `deltaTime` seconds: the model shown or hidden, the blend
    // values eased, the falling and landing cross-fades, the playback speed and the parameters written.
    void Animate(const Motion& motion, float deltaTime);

    // The controller's events. Nothing while climbing or while the model is hidden.
    void JumpEvent();
    void LandingEvent(float fallDamage);  // the damage does not matter to the legs
    void VaultingEvent();
    void SlidingEvent();

private:
    bool Ready() const;
    void CrossFade(std::int32_t state, float seconds);
    void Unsubscribe();

    engine::Ref<FirstPersonCharacterController> m_Subscribed;
    int m_PreJumpToken = 0;
    int m_LandingToken = 0;
    int m_VaultToken = 0;
    int m_SlidingToken = 0;
};

}  // namespace Tarrow::Core::Player
