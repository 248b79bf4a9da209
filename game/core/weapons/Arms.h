// The player's bare hands, the weapon drawn when he carries no gun: fire punches with the left hand, aim with
// the right; a punch strikes what lies straight ahead within reach a tenth of a second later, at most one
// punch per attack rate. The arms sway and bob like a gun, and say when they may be switched away from.
#pragma once

#include <memory>

#include "engine/core/Core.h"
#include "engine/math/Vector.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/core/animation/MotionAnimation.h"
#include "game/core/weapons/ArmsAnimator.h"
#include "game/core/weapons/CarriedWeapons.h"
#include "game/core/weapons/ControllerEventLinks.h"
#include "game/core/weapons/WeaponSwing.h"
#include "game/interfaces/Interfaces.h"


namespace Tarrow::Core::Input {
class Button;
}
namespace Tarrow::Core::Player {
class FirstPersonCharacterController;
}

namespace Tarrow::Core::Weapons {

class Arms : public engine::Behaviour,
             public Interfaces::IWeapon,
             public Interfaces::IEquipable,
             public IDefaultWeaponStatus {
public:
    static constexpr float k_StrikeDelay = 0.1f;  // from the press to the strike

    engine::Ref<engine::Transform> m_CameraTransformReference;         // required: origin and aim of punches
    engine::Ref<Player::FirstPersonCharacterController> m_FPController;  // required
    float m_Range = 1.5f;
    float m_AttackRate = 0.35f;  // seconds from one punch to the next
    float m_Force = 20;          // impulse on a struck body
    engine::Vector2 m_Damage{15, 30};  // (minimum, maximum) of one punch
    engine::LayerMask m_AffectedLayers{1};
    WeaponSwing m_WeaponSwing;
    Animation::MotionAnimation m_MotionAnimation;
    ArmsAnimator m_ArmsAnimator;

    // ---- IWeapon / IEquipable -------------------------------------------------------------------------------
    int Identifier() const override { return GetInstanceID(); }
    engine::GameObject* Viewmodel() const override { return &gameObject(); }
    bool CanSwitch() const override;
    bool CanUseItems() const override { return CanSwitch(); }
    bool CanVault() const override;
    float HideAnimationLength() const override { return m_ArmsAnimator.HideAnimationLength(); }
    float InteractAnimationLength() const override { return m_ArmsAnimator.InteractAnimationLength(); }
    float InteractDelay() const override { return m_ArmsAnimator.InteractDelay(); }
    void Interact() override;
    void Select() override;
    void Deselect() override;
    // Drawn at once, without the draw's motion or rustle: the arms a level starts with are up in its first frame.
    void SelectInHand();

    float Size() const { return m_Range; }
    bool ArmsActive() const { return m_ArmsActive; }
    bool MeleeAttacking() const override;
    bool Interacting() const override;
    bool Idle() const override { return !MeleeAttacking() && !Interacting(); }

    // ---- Steps ----------------------------------------------------------------------------------------------
    void Awake() override;  // fails with "... was not assigned" for a missing required reference
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void HandleInput();
    engine::Routine Attack();
    engine::Routine Draw();

    // Raised when a punch lands: the point struck and the object struck.
    engine::Event<engine::Vector3, engine::GameObject*> PunchHitEvent;

private:
    bool Running() const;
    void Subscribe();

    bool m_Failed = false;
    bool m_ArmsActive = false;
    double m_NexAttackTime = 0;
    double m_NextInteractTime = 0;
    engine::Ref<engine::Camera> m_Camera;  // the camera on the camera object, if any
    engine::Ref<engine::Transform> m_Pivot;
    std::shared_ptr<Input::Button> m_FireButton;
    std::shared_ptr<Input::Button> m_AimButton;
    ControllerEventLinks m_ControllerEvents;
};

}  // namespace Tarrow::Core::Weapons
