// A first-person gun the player holds: reads the fire, aim, reload, melee and fire-mode buttons while drawn,
// keeps its rounds and reserve, runs the fire modes (automatic, single, burst, the two shotgun modes), the
// magazine and round-by-round reloads, the melee strike and the accuracy model, and resolves each bullet as an
// instant ray from the camera with spread, damage fall-off, impulse, mark, penetration and delivery.
#pragma once

#include <memory>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "game/core/animation/MotionAnimation.h"
#include "game/core/surface/SurfaceIdentifier.h"
#include "game/core/weapons/CarriedWeapons.h"
#include "game/core/weapons/ControllerEventLinks.h"
#include "game/core/weapons/GunAnimator.h"
#include "game/core/weapons/GunData.h"
#include "game/core/weapons/GunEffects.h"
#include "game/core/weapons/WeaponSwing.h"
#include "game/interfaces/Interfaces.h"

namespace Tarrow::Core::Input {
class Button;
}
namespace Tarrow::Core::Player {
class CameraAnimator;
class FirstPersonCharacterController;
}  // namespace Tarrow::Core::Player

namespace Tarrow::Core::Weapons {

class Gun : public engine::Behaviour,
            public Interfaces::IWeapon,
            public Interfaces::IEquipable,
            public IGunStatus {
public:
    static constexpr float k_ShootingRecency = 0.1f;  // seconds a round counts as "shooting"
    static constexpr float k_EmptyClickInterval = 0.25f;
    static constexpr float k_MinTracerDuration = 0.05f;

    // ---- Configuration --------------------------------------------------------------------------------------
    engine::Ref<GunData> m_GunData;                                    // required
    engine::Ref<engine::Transform> m_CameraTransformReference;         // required: origin of shots and strikes
    engine::Ref<Player::FirstPersonCharacterController> m_FPController;  // required
    engine::Ref<Player::CameraAnimator> m_CameraAnimationsController;  // optional: camera recoil and lean
    WeaponSwing m_WeaponSwing;
    Animation::MotionAnimation m_MotionAnimation;  // moves its own target (the model under the gun)
    GunAnimator m_GunAnimator;
    GunEffects m_GunEffects;

    // ---- Run-time state -------------------------------------------------------------------------------------
    bool m_GunActive = false;
    bool m_Aiming = false;
    bool m_IsReloading = false;
    bool m_Attacking = false;
    float m_ReloadDuration = 0, m_CompleteReloadDuration = 0, m_StartReloadDuration = 0,
          m_InsertInChamberDuration = 0, m_InsertDuration = 0, m_StopReloadDuration = 0;
    float m_FireInterval = 0.1f;
    float m_NextFireTime = 0, m_NextReloadTime = 0, m_NextSwitchModeTime = 0, m_NextInteractTime = 0;
    float m_Accuracy = 0;
    engine::Ref<engine::Camera> m_Camera;  // found on the camera object at the first draw
    float m_IsShooting = 0;
    engine::Vector3 m_NextShootDirection;
    std::shared_ptr<Input::Button> m_FireButton, m_AimButton, m_ReloadButton, m_Melee, m_FireMode;
    int RoundsPerMagazine = 0;
    int CurrentRounds = 0;
    int Magazines = 0;  // reserve rounds
    GunData::FireMode FireMode = GunData::FireMode::FullAuto;

    // ---- Engine steps ---------------------------------------------------------------------------------------
    void Awake() override;  // fails with "... was not assigned" for a missing required reference
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // ---- IWeapon / IEquipable -------------------------------------------------------------------------------
    int Identifier() const override { return GunData::IdentifierOf(m_GunData.get()); }
    engine::GameObject* Viewmodel() const override { return const_cast<engine::GameObject*>(&gameObject()); }
    bool CanSwitch() const override;
    bool CanUseItems() const override;
    bool CanVault() const override;
    float HideAnimationLength() const override { return m_GunAnimator.HideAnimationLength(); }
    float InteractAnimationLength() const override { return m_GunAnimator.InteractAnimationLength(); }
    float InteractDelay() const override { return m_GunAnimator.m_Interact ? m_GunAnimator.InteractDelay() : 0.0f; }
    void Interact() override;
    void Select() override;
    void Deselect() override;

    // ---- Read-only state ------------------------------------------------------------------------------------
    bool IsAiming() const { return m_GunAnimator.IsAiming(); }
    std::string GunName() const override { return m_GunData ? m_GunData->GunName() : "No Name"; }
    std::string InspectorName() const { return GunName(); }
    GunData::ReloadMode ReloadType() const { return m_GunData ? m_GunData->ReloadType() : GunData::ReloadMode::Magazines; }
    bool HasChamber() const { return m_GunData && m_GunData->HasChamber(); }
    bool HasSecondaryMode() const override { return m_GunData && m_GunData->SecondaryFireMode() != GunData::FireMode::None; }
    float Accuracy() const override { return m_Accuracy; }
    engine::GameObject* DroppableTemplate() const override { return m_GunData ? m_GunData->DroppableTemplate() : nullptr; }
    GunData* Definition() const override { return m_GunData.get(); }
    float Weight() const override { return m_GunData ? m_GunData->Weight() : 0.0f; }
    float Size() const { return m_GunData ? m_GunData->Size() : 0.0f; }
    bool Reloading() const override { return m_IsReloading || Future(m_NextReloadTime); }
    bool Firing() const override { return Future(m_NextFireTime); }
    bool MeleeAttacking() const override { return m_Attacking; }
    bool Interacting() const override { return Future(m_NextInteractTime); }
    bool Idle() const override { return !Reloading() && !Firing() && !MeleeAttacking() && !Interacting(); }
    int Capacity() const { return RoundsPerMagazine + (HasChamber() ? 1 : 0); }
    bool CanRefill() const;
    bool OutOfAmmo() const { return CurrentRounds + Magazines == 0; }
    // What the weapon manager reads (IGunStatus; the rest of it are the members above of the same names).
    int LoadedRounds() const override { return CurrentRounds; }
    int ReserveRounds() const override { return Magazines; }
    GunData::FireMode FireModeInForce() const override { return FireMode; }

    // ---- Operations -----------------------------------------------------------------------------------------
    virtual float GetCurrentAccuracy() const;
    virtual void HandleInput();
    virtual void PullTheTrigger();
    virtual engine::Routine Burst();
    // One bullet along m_NextShootDirection (camera space).
    virtual void Shot();
    // The continuation behind a penetrable object struck by `lastHitInfo`.
    virtual void Penetrate(const engine::RaycastHit& lastHitInfo, engine::Vector3 direction,
                           Surface::SurfaceIdentifier* surf, float range, float damage);
    // The camera-space direction of the next bullet: a random point of the accuracy's square cone.
    virtual engine::Vector3 GetBulletSpread() const;
    virtual engine::Routine MeleeAttack();
    virtual void Reload();
    virtual engine::Routine ReloadMagazines();
    virtual engine::Routine ReloadBulletByBullet();
    virtual engine::Routine StopReload();
    virtual void DropMagazineTemplate();
    void Refill() override;
    virtual void SetAmmo(int currentRounds, int magazines);
    virtual void Vault();
    virtual void GettingUp();
    virtual void UpdateAiming(engine::Vector3 aimingPosition, engine::Vector3 aimingRotation, bool zoomAnimation,
                              float aimFOV);
    virtual void UpdateFireSound(const std::vector<engine::Ref<engine::AudioClip>>& fireSoundList);
    virtual void UpdateMuzzleFlash(engine::ParticleSystem* muzzleParticle);
    virtual void UpdateRecoil(engine::Vector3 minCameraRecoilRotation, engine::Vector3 maxCameraRecoilRotation);
    virtual void UpdateRoundsPerMagazine(int roundsPerMagazine);
    void WeaponJump();
    void WeaponLanding(float fallDamage);

    // The sway pivot the gun hangs from (made under the gun's parent at the first frame when missing).
    engine::Transform* SwayPivot() const { return m_Pivot.get(); }

private:
    static bool Elapsed(float timestamp) { return timestamp < engine::Time::time(); }
    static bool Future(float timestamp) { return !Elapsed(timestamp); }
    bool Running() const;
    bool Sliding() const;
    void FireOneBullet();
    void RoundFeedback();
    engine::Routine DrawRoutine();
    void Subscribe();

    bool m_Failed = false;
    bool m_FirstDraw = true;
    engine::Ref<engine::Transform> m_Pivot;
    ControllerEventLinks m_ControllerEvents;
};

}  // namespace Tarrow::Core::Weapons
