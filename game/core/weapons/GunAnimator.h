// The first-person look and sound of a gun: plays the model's draw, hide, fire, reload, melee, fire-mode
// switch, interaction and vault states, blends the model between its hip, aim, running and sliding poses,
// zooms the camera while aiming, plays the gun's sounds on three named emitters and reports how long each
// animation lasts. A plain sub-object owned by the gun, which calls it.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/render/Camera.h"
#include "game/interfaces/Interfaces.h"
#include "game/core/weapons/AnimatorExtension.h"

namespace Tarrow::Core::Weapons {

class GunAnimator : public Interfaces::IWeaponComponent {
public:
    static constexpr const char* kReflectedStruct = "GunAnimator";
    enum class AnimationType : int { Sequential = 0, Random = 1 };

    static constexpr float k_CrossFadeSeconds = 0.1f;

    // ---- Poses ----------------------------------------------------------------------------------------------
    bool m_RunAnimation = false;
    engine::Vector3 m_RunningPosition;
    engine::Vector3 m_RunningRotation;  // Euler degrees
    float m_RunningSpeed = 10.0f;
    bool m_SlidingAnimation = false;
    engine::Vector3 m_SlidingPosition;
    engine::Vector3 m_SlidingRotation;
    float m_SlidingSpeed = 10.0f;
    bool m_AimAnimation = false;
    engine::Vector3 m_AimingPosition;
    engine::Vector3 m_AimingRotation;
    engine::Ref<engine::AudioClip> m_AimInSound;
    engine::Ref<engine::AudioClip> m_AimOutSound;
    bool m_ZoomAnimation = false;
    float m_AimFOV = 50.0f;
    float m_AimingSpeed = 10.0f;
    bool m_HoldBreath = false;

    // ---- Controller -----------------------------------------------------------------------------------------
    // The model's Animator (or a component implementing IAnimationController); found under the gun at Init
    // when unset.
    engine::Ref<engine::Component> m_Animator;
    std::string m_SpeedParameter = "Speed";

    // ---- Animation groups -----------------------------------------------------------------------------------
    bool m_Draw = false;
    std::string m_DrawAnimation = "Draw";
    float m_DrawSpeed = 1.0f;
    engine::Ref<engine::AudioClip> m_DrawSound;
    float m_DrawVolume = 0.25f;

    bool m_Hide = false;
    std::string m_HideAnimation = "Hide";
    float m_HideSpeed = 1.0f;
    engine::Ref<engine::AudioClip> m_HideSound;
    float m_HideVolume = 0.25f;

    bool m_Fire = false;
    std::vector<std::string> m_FireAnimationList;
    std::vector<std::string> m_AimedFireAnimationList;
    AnimationType m_FireAnimationType = AnimationType::Sequential;
    std::vector<engine::Ref<engine::AudioClip>> m_FireSoundList;
    bool m_OverrideLastFire = false;
    std::string m_LastFireAnimation = "Last Fire";
    float m_FireSpeed = 1.0f;
    float m_AimedFireSpeed = 1.0f;
    engine::Ref<engine::AudioClip> m_OutOfAmmoSound;
    float m_FireVolume = 0.5f;
    bool m_AdditiveSound = true;

    bool m_Reload = false;
    std::string m_ReloadAnimation = "Reload";
    float m_ReloadSpeed = 1.0f;
    engine::Ref<engine::AudioClip> m_ReloadSound;
    std::string m_ReloadEmptyAnimation = "FullReload";
    float m_ReloadEmptySpeed = 1.0f;
    engine::Ref<engine::AudioClip> m_ReloadEmptySound;
    float m_ReloadVolume = 0.25f;
    std::string m_StartReloadAnimation = "Start Reload";
    float m_StartReloadSpeed = 1.0f;
    engine::Ref<engine::AudioClip> m_StartReloadSound;
    float m_StartReloadVolume = 0.25f;
    std::string m_InsertInChamberAnimation = "Insert Chamber";
    float m_InsertInChamberSpeed = 1.0f;
    engine::Ref<engine::AudioClip> m_InsertInChamberSound;
    float m_InsertInChamberVolume = 0.25f;
    std::string m_InsertAnimation = "Insert Reload";
    float m_InsertSpeed = 1.0f;
    engine::Ref<engine::AudioClip> m_InsertSound;
    float m_InsertVolume = 0.25f;
    std::string m_StopReloadAnimation = "Stop Reload";
    float m_StopReloadSpeed = 1.0f;
    engine::Ref<engine::AudioClip> m_StopReloadSound;
    float m_StopReloadVolume = 0.25f;

    bool m_Melee = false;
    std::string m_MeleeAnimation = "Melee";
    float m_MeleeSpeed = 1.0f;
    float m_MeleeDelay = 0.1f;  // when the strike's ray is cast
    engine::Ref<engine::AudioClip> m_MeleeSound;
    float m_MeleeVolume = 0.2f;
    std::vector<engine::Ref<engine::AudioClip>> m_HitSoundList;
    float m_HitVolume = 0.3f;

    bool m_SwitchMode = false;
    std::string m_SwitchModeAnimation = "SwitchMode";
    float m_SwitchModeSpeed = 1.0f;
    engine::Ref<engine::AudioClip> m_SwitchModeSound;
    float m_SwitchModeVolume = 0.2f;

    bool m_Interact = false;
    std::string m_InteractAnimation = "Interact";
    float m_InteractSpeed = 1.0f;
    float m_InteractDelay = 0.25f;  // when the operated object is triggered
    engine::Ref<engine::AudioClip> m_InteractSound;
    float m_InteractVolume = 0.2f;

    bool m_Vault = false;
    std::string m_VaultAnimation = "Vault";
    float m_VaultSpeed = 1.0f;
    engine::Ref<engine::AudioClip> m_VaultSound;
    float m_VaultVolume = 0.2f;

    // ---- Run-time state -------------------------------------------------------------------------------------
    int m_SpeedParameterHash = 0;
    bool m_HasSpeedParameterHash = false;
    int m_LastIndex = 0;  // next index of sequential fire animations, shared by both lists
    engine::Ref<engine::Camera> m_Camera;  // zoomed while aiming; none leaves the view alone
    engine::Ref<engine::Transform> m_TargetTransform;
    engine::Vector3 m_TargetPos;
    engine::Quaternion m_TargetRot = engine::Quaternion::identity();
    engine::Vector3 m_HIPPosition;
    engine::Vector3 m_HIPRotation;  // Euler degrees, each in [0, 360)
    bool m_HasPlayedAimIn = false;
    bool m_HasPlayedAimOut = false;
    bool m_Initialized = false;

    // ---- Set-up ---------------------------------------------------------------------------------------------
    // Takes the gun's rest pose and registers the three emitters. `camera` may be none (no zoom).
    void Init(engine::Transform* targetTransform, engine::Camera* camera);
    bool Initialized() const { return m_Initialized; }
    // What the animations are played through; none without an animator.
    IAnimationController* Animator() const;

    // ---- Lengths (seconds; 0 when the group is off, unnamed or has no clip) ----------------------------------
    float DrawAnimationLength() const { return Length(m_Draw, m_DrawAnimation, m_DrawSpeed); }
    float HideAnimationLength() const { return Length(m_Hide, m_HideAnimation, m_HideSpeed); }
    float ReloadAnimationLength() const { return Length(m_Reload, m_ReloadAnimation, m_ReloadSpeed); }
    float FullReloadAnimationLength() const { return Length(m_Reload, m_ReloadEmptyAnimation, m_ReloadEmptySpeed); }
    float StartReloadAnimationLength() const { return Length(m_Reload, m_StartReloadAnimation, m_StartReloadSpeed); }
    float InsertInChamberAnimationLength() const {
        return Length(m_Reload, m_InsertInChamberAnimation, m_InsertInChamberSpeed);
    }
    float InsertAnimationLength() const { return Length(m_Reload, m_InsertAnimation, m_InsertSpeed); }
    float StopReloadAnimationLength() const { return Length(m_Reload, m_StopReloadAnimation, m_StopReloadSpeed); }
    float MeleeAnimationLength() const { return Length(m_Melee, m_MeleeAnimation, m_MeleeSpeed); }
    float SwitchModeAnimationLength() const { return Length(m_SwitchMode, m_SwitchModeAnimation, m_SwitchModeSpeed); }
    float InteractAnimationLength() const { return Length(m_Interact, m_InteractAnimation, m_InteractSpeed); }
    float MeleeDelay() const;
    float InteractDelay() const { return m_Interact ? m_InteractDelay : 0.0f; }
    bool CanHoldBreath() const { return m_HoldBreath; }
    bool CanMeleeAttack() const { return m_Melee; }

    // Whether the model has reached the aim pose (or the camera the aim zoom).
    bool IsAiming() const;

    void UpdateAiming(engine::Vector3 aimingPosition, engine::Vector3 aimingRotation, bool zoomAnimation, float aimFOV);
    void UpdateFireSound(const std::vector<engine::Ref<engine::AudioClip>>& fireSoundList);

    // ---- Pose blending, each frame --------------------------------------------------------------------------
    void Aim(bool isAiming);
    void Sprint(bool isRunning, bool isSliding);
    void PerformAnimation();

    // ---- Animations and sounds ------------------------------------------------------------------------------
    void Draw() override;
    void Hide() override;
    void Shot(bool lastRound);
    void OutOfAmmo();
    void Reload(bool roundInChamber);
    void StartReload(bool roundInChamber);
    void Insert();
    void StopReload();
    void Melee();
    void Hit(engine::Vector3 position) override;
    void SwitchMode();
    void Interact() override;
    void Vault() override;

private:
    mutable EngineAnimatorController m_EngineAnimator;
    float Length(bool enabled, const std::string& name, float speed) const;
    // Sets the speed parameter and cross-fades (or plays, without a fade) to the state.
    void PlayState(bool enabled, const std::string& name, float speed, bool crossFade = true);
    void PlaySound(const char* emitter, engine::AudioClip* clip, float volume);
    void StopEmitter(const char* emitter);
    void MoveFieldOfViewToward(float fieldOfView, float speed);
    void BlendToward(engine::Vector3 position, engine::Vector3 eulerRotation, float speed);
};

}  // namespace Tarrow::Core::Weapons

TARROW_ENUM(Tarrow::Core::Weapons::GunAnimator::AnimationType,
            {{"Sequential", Tarrow::Core::Weapons::GunAnimator::AnimationType::Sequential},
             {"Random", Tarrow::Core::Weapons::GunAnimator::AnimationType::Random}});
