/*
 * Moves a held gun between its hip, aimed, running and sliding poses, and plays the animation and
 * sound for each weapon action. Aim and Sprint ease a working pose and the camera's field of view
 * toward a goal, and PerformAnimation then writes that pose to the target transform, so it has to
 * run after them in a frame. IsAiming works the other way: it reads the transform and camera back
 * to tell whether the aimed pose has been reached. The action methods share one pattern: with an
 * animator, an enabled action and a named state, they set the speed parameter, start the state and
 * play a clip on a named audio emitter. Init must come first, as it records the hip pose that the
 * blends return to.
 */
#include "game/core/weapons/GunAnimator.h"

#include <utility>

#include "engine/core/Reflection.h"
#include "engine/math/Mathf.h"
#include "game/core/managers/AudioManager.h"
#include "game/core/managers/GameplayManager.h"
#include "game/core/SceneNames.h"

namespace Tarrow::Core::Weapons {

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;
using Managers::AudioCategory;
using Managers::AudioManager;

namespace {

// The settings' field of view, or the settings' default without a gameplay manager.
float SettingsFieldOfView() {
    const Managers::GameplayManager* manager = Managers::GameplayManager::Instance();
    return manager && manager->m_GameplaySettings ? manager->m_GameplaySettings->FieldOfView() : 75.0f;
}

// Each angle wrapped into [0, 360).
Vector3 WrapDegrees(Vector3 degrees) {
    // One orientation can read as -5 or 355 degrees; wrapping gives both as 355, so angles can be
    // compared component by component.
    return {Mathf::Repeat(degrees.x, 360.0f), Mathf::Repeat(degrees.y, 360.0f), Mathf::Repeat(degrees.z, 360.0f)};
}

}  // namespace

// Each call with a target records its current local pose as the hip pose, so the target has to be
// at rest at that moment. The working pose is seeded only before the first initialization, which
// leaves a blend in progress undisturbed by later calls.
void GunAnimator::Init(engine::Transform* targetTransform, engine::Camera* camera) {
    m_TargetTransform = targetTransform;
    m_Camera = camera;
    if (targetTransform) {
        m_HIPPosition = targetTransform->localPosition();
        m_HIPRotation = WrapDegrees(targetTransform->localEulerAngles());
        // The working pose starts at rest, so the first blends do not pull the gun in from its pivot.
        if (!m_Initialized) {
            m_TargetPos = m_HIPPosition;
            m_TargetRot = targetTransform->localRotation();
        }
        // An animator that is already assigned is kept. Otherwise an engine animator in the
        // target's hierarchy is preferred, then a component that implements the controller
        // interface itself.
        if (!m_Animator) m_Animator = targetTransform->gameObject().GetComponentInChildren<engine::Animator>(true);
        if (!m_Animator)
            if (auto* found = targetTransform->gameObject().GetComponentInChildren<IAnimationController>(true))
                m_Animator = dynamic_cast<engine::Component*>(found);
    }
    if (!m_HasSpeedParameterHash) {
        m_SpeedParameterHash = IAnimationController::StringToHash(m_SpeedParameter);
        m_HasSpeedParameterHash = true;
    }
    if (AudioManager* audio = AudioManager::Instance(); audio && targetTransform) {
        audio->RegisterSource(Emitters::k_CharacterBody, &targetTransform->root(), AudioCategory::SFx, 1, 3, 0);
        // The weapon emitters hang from the target's parent where there is one, so they do not
        // follow the pose blends applied to the target itself.
        engine::Transform* pivot = targetTransform->parent() ? targetTransform->parent() : targetTransform;
        audio->RegisterSource(Emitters::k_WeaponGeneric, pivot, AudioCategory::SFx, 1, 3, 0);
        audio->RegisterSource(Emitters::k_Weapon, pivot, AudioCategory::SFx, 10, 25, 0);
    }
    m_Initialized = true;
}

// Returns the assigned component itself if it implements the controller interface, or binds an
// engine animator to the member adapter and returns that. The adapter belongs to this object, so
// the pointer must not outlive it. Null means there is nothing to animate, and callers check for
// it.
IAnimationController* GunAnimator::Animator() const {
    engine::Component* component = m_Animator.get();
    if (auto* controller = dynamic_cast<IAnimationController*>(component)) return controller;
    if (auto* animator = dynamic_cast<engine::Animator*>(component)) {
        m_EngineAnimator.Bind(animator);
        return &m_EngineAnimator;
    }
    return nullptr;
}

// Playing time in seconds of a clip at the given speed: a 3 second clip at speed 2 takes 1.5. A
// disabled action, an empty name or a clip that is not found gives 0, and a speed of zero or below
// gives the unscaled length instead of dividing by it.
float GunAnimator::Length(bool enabled, const std::string& name, float speed) const {
    if (!enabled || name.empty()) return 0.0f;
    const std::optional<AnimationClipInfo> clip = AnimatorExtension::GetAnimationClip(Animator(), name);
    if (!clip) return 0.0f;
    return speed > 0.0f ? clip->m_Length / speed : clip->m_Length;
}

float GunAnimator::MeleeDelay() const {
    if (!m_Melee) return 0.0f;
    return Mathf::Min(m_MeleeDelay, MeleeAnimationLength());
}

// Only stores the new aim; the next Aim call starts blending to it. IsAiming compares the rotation
// with angles wrapped into [0, 360), so it should be given in that range.
void GunAnimator::UpdateAiming(Vector3 aimingPosition, Vector3 aimingRotation, bool zoomAnimation, float aimFOV) {
    m_AimingPosition = aimingPosition;
    m_AimingRotation = aimingRotation;
    m_ZoomAnimation = zoomAnimation;
    m_AimFOV = aimFOV;
}

void GunAnimator::UpdateFireSound(const std::vector<engine::Ref<engine::AudioClip>>& fireSoundList) {
    m_FireSoundList = fireSoundList;
}

// True once the gun has visibly arrived at the aim, not when aiming is requested. Either the pose
// or the field of view being close enough is sufficient. The blends cover only a fraction of the
// remaining distance per frame, so the tests use tolerances instead of equality.
bool GunAnimator::IsAiming() const {
    if (!m_AimAnimation) return false;
    const float normalFov = SettingsFieldOfView();
    // The limits apply to squared lengths: 0.001 means about 0.03 units here, and the 0.0001 used
    // below means 0.01 units.
    const bool samePosition = (m_AimingPosition - m_HIPPosition).sqrMagnitude() < 0.001f;
    const bool sameRotation = (m_AimingRotation - m_HIPRotation).sqrMagnitude() < 0.001f;
    const bool sameFov = !m_ZoomAnimation || Mathf::Abs(m_AimFOV - normalFov) < 0.001f;
    if (samePosition && sameRotation && sameFov) return false;  // aiming would look like the hip pose
    if (m_TargetTransform) {
        const Vector3 rotation = WrapDegrees(m_TargetTransform->localEulerAngles());
        if ((m_TargetTransform->localPosition() - m_AimingPosition).sqrMagnitude() < 0.0001f &&
            (rotation - m_AimingRotation).sqrMagnitude() < 0.001f)
            return true;
    }
    // The second condition matters when the aimed and normal fields of view are equal: at 75 for
    // both, a camera resting at the hip would otherwise count as aiming.
    if (const engine::Camera* camera = m_Camera.get())
        if (Mathf::Abs(camera->fieldOfView - m_AimFOV) < 0.1f && Mathf::Abs(m_AimFOV - normalFov) > 0.001f)
            return true;
    return false;
}

// Covers a share of the remaining distance per call, so motion starts fast and eases out. At speed
// 10 and a 0.02 second frame, t is 0.2, a fifth of the way; the clamp stops a long frame from
// overshooting. Only the working pose changes, and each further call in the same frame moves it
// again.
void GunAnimator::BlendToward(Vector3 position, Vector3 eulerRotation, float speed) {
    const float t = Mathf::Clamp01(engine::Time::deltaTime() * speed);
    m_TargetPos = Vector3::Lerp(m_TargetPos, position, t);
    m_TargetRot = Quaternion::Slerp(m_TargetRot, Quaternion::Euler(eulerRotation), t);
}

void GunAnimator::MoveFieldOfViewToward(float fieldOfView, float speed) {
    engine::Camera* camera = m_Camera.get();
    if (!camera) return;
    const float t = Mathf::Clamp01(engine::Time::deltaTime() * speed);
    camera->fieldOfView = Mathf::Lerp(camera->fieldOfView, fieldOfView, t);
}

// Blends toward the aimed pose, or back to the hip when not aiming or when the aim animation is
// off. The aim-in sound plays once per aim: its flag stays set until the last branch of Sprint
// plays the aim-out sound and clears it.
void GunAnimator::Aim(bool isAiming) {
    if (isAiming && m_AimAnimation) {
        if (!IsAiming() && !m_HasPlayedAimIn) {
            PlaySound(Emitters::k_CharacterBody, m_AimInSound.get(), 0.1f);
            m_HasPlayedAimIn = true;
            m_HasPlayedAimOut = false;
        }
        BlendToward(m_AimingPosition, m_AimingRotation, m_AimingSpeed);
        if (m_ZoomAnimation) MoveFieldOfViewToward(m_AimFOV, m_AimingSpeed);
    } else {
        BlendToward(m_HIPPosition, m_HIPRotation, m_AimingSpeed);
        MoveFieldOfViewToward(SettingsFieldOfView(), m_AimingSpeed);
    }
}

// Chooses the pose for a gun that is not being aimed: running wins over sliding, and with neither
// the gun returns to the hip. The field of view goes back to the settings' value in all three
// cases, at the aiming speed and not the pose's own.
void GunAnimator::Sprint(bool isRunning, bool isSliding) {
    if (m_RunAnimation && isRunning) {
        MoveFieldOfViewToward(SettingsFieldOfView(), m_AimingSpeed);
        BlendToward(m_RunningPosition, m_RunningRotation, m_RunningSpeed);
    } else if (m_SlidingAnimation && isSliding) {
        MoveFieldOfViewToward(SettingsFieldOfView(), m_AimingSpeed);
        BlendToward(m_SlidingPosition, m_SlidingRotation, m_SlidingSpeed);
    } else {
        // Has to be read before the field of view moves, because IsAiming looks at the live
        // camera. Going from 40 toward 75 with t at 0.2 sets 47 at once, which is already outside
        // the 0.1 tolerance.
        const bool wasAiming = IsAiming();
        BlendToward(m_HIPPosition, m_HIPRotation, m_RunningSpeed);
        MoveFieldOfViewToward(SettingsFieldOfView(), m_AimingSpeed);
        if (wasAiming && m_AimAnimation && !m_HasPlayedAimOut) {
            PlaySound(Emitters::k_CharacterBody, m_AimOutSound.get(), 0.1f);
            m_HasPlayedAimOut = true;
            m_HasPlayedAimIn = false;
        }
    }
}

// The one place where the blended pose reaches the transform. Until it runs, IsAiming still sees
// the pose written before.
void GunAnimator::PerformAnimation() {
    if (!m_TargetTransform) return;
    m_TargetTransform->SetLocalPosition(m_TargetPos);
    m_TargetTransform->SetLocalRotation(m_TargetRot);
}

// Starts a state, cross-fading unless told otherwise. All states share one speed parameter, so it
// is set just before each start and the latest action decides its value.
void GunAnimator::PlayState(bool enabled, const std::string& name, float speed, bool crossFade) {
    IAnimationController* animator = Animator();
    if (!animator || !enabled || name.empty()) return;
    // Covers a state played before Init. The name is hashed once, so changing m_SpeedParameter
    // afterwards has no effect while the flag is set.
    if (!m_HasSpeedParameterHash) {
        m_SpeedParameterHash = IAnimationController::StringToHash(m_SpeedParameter);
        m_HasSpeedParameterHash = true;
    }
    animator->SetFloat(m_SpeedParameterHash, speed);
    if (crossFade)
        animator->CrossFadeInFixedTime(name, k_CrossFadeSeconds);
    else
        animator->Play(name);
}

void GunAnimator::PlaySound(const char* emitter, engine::AudioClip* clip, float volume) {
    if (!clip) return;
    if (AudioManager* audio = AudioManager::Instance()) audio->ForcePlay(emitter, clip, volume);
}

void GunAnimator::StopEmitter(const char* emitter) {
    if (AudioManager* audio = AudioManager::Instance(); audio && audio->ContainsSource(emitter)) audio->Stop(emitter);
}

// Starts the state directly, without a cross-fade. As in most of the actions below, a missing
// animator or state name also leaves out the sound.
void GunAnimator::Draw() {
    if (!Animator() || !m_Draw || m_DrawAnimation.empty()) return;
    PlayState(m_Draw, m_DrawAnimation, m_DrawSpeed, false);
    AudioManager* audio = AudioManager::Instance();
    // Init registers this emitter only if the audio manager exists by then, so it is registered
    // here when still absent.
    if (audio && !audio->ContainsSource(Emitters::k_CharacterBody) && m_TargetTransform)
        audio->RegisterSource(Emitters::k_CharacterBody, &m_TargetTransform->root(), AudioCategory::SFx, 1, 3, 0);
    PlaySound(Emitters::k_CharacterBody, m_DrawSound.get(), m_DrawVolume);
}

// Stops both weapon emitters so that a shot or reload sound does not carry on while the gun is put
// away. The hide sound uses the body emitter, which is not stopped.
void GunAnimator::Hide() {
    if (!Animator() || !m_Hide || m_HideAnimation.empty()) return;
    PlayState(m_Hide, m_HideAnimation, m_HideSpeed);
    StopEmitter(Emitters::k_Weapon);
    StopEmitter(Emitters::k_WeaponGeneric);
    PlaySound(Emitters::k_CharacterBody, m_HideSound.get(), m_HideVolume);
}

// Picks a fire state and a fire sound independently: an empty animation list or an unnamed
// last-round state still lets the sound play. The caller decides what counts as the last round,
// and that state replaces the lists only when the override is on.
void GunAnimator::Shot(bool lastRound) {
    if (!Animator() || !m_Fire) return;
    std::string state;
    float speed = m_FireSpeed;
    if (m_OverrideLastFire && lastRound) {
        state = m_LastFireAnimation;
    } else {
        const bool aimed = IsAiming();
        const std::vector<std::string>& list = aimed ? m_AimedFireAnimationList : m_FireAnimationList;
        speed = aimed ? m_AimedFireSpeed : m_FireSpeed;
        if (!list.empty()) {
            int index = 0;
            if (m_FireAnimationType == AnimationType::Random) {
                index = engine::Random::Range(0, static_cast<int>(list.size()));
            } else {
                // m_LastIndex holds the next index to play, so three entries run 0, 1, 2 and then
                // 0 again. The hip and aimed lists share the counter, and the bounds test also
                // covers switching to a shorter list.
                index = m_LastIndex < static_cast<int>(list.size()) ? m_LastIndex : 0;
                m_LastIndex = index + 1;
            }
            state = list[static_cast<std::size_t>(index)];
        }
    }
    if (!state.empty()) PlayState(true, state, speed);

    if (m_FireSoundList.empty()) return;
    engine::AudioClip* clip = m_FireSoundList[0].get();
    if (m_FireSoundList.size() > 1) {
        // Never the clip just played: it waits at index 0.
        const int i = engine::Random::Range(1, static_cast<int>(m_FireSoundList.size()));
        clip = m_FireSoundList[static_cast<std::size_t>(i)].get();
        // Reorders the member list itself. From A, B, C with i = 2, C plays and the list becomes
        // C, B, A, so the next shot chooses between B and A. The first shot likewise cannot pick
        // the clip that was listed first.
        std::swap(m_FireSoundList[0], m_FireSoundList[static_cast<std::size_t>(i)]);
    }
    if (!clip) return;
    AudioManager* audio = AudioManager::Instance();
    if (!audio) return;
    if (m_AdditiveSound) {
        // Without a camera the sound is placed at the gun's target, and without either at the
        // world origin.
        const engine::Transform* camera = m_Camera ? &m_Camera->transform() : m_TargetTransform.get();
        audio->PlayClipAtPoint(clip, camera ? camera->position() : Vector3{}, 10, 25, m_FireVolume, 0);
    } else {
        audio->ForcePlay(Emitters::k_Weapon, clip, m_FireVolume);
    }
}

// Needs no animator, unlike the actions around it, and shares the fire volume.
void GunAnimator::OutOfAmmo() { PlaySound(Emitters::k_CharacterBody, m_OutOfAmmoSound.get(), m_FireVolume); }

// Plays the whole reload as one state, with a separate state, speed and sound for an empty
// chamber. Both variants share one volume.
void GunAnimator::Reload(bool roundInChamber) {
    if (!Animator() || !m_Reload) return;
    if (roundInChamber) {
        if (m_ReloadAnimation.empty()) return;
        PlayState(true, m_ReloadAnimation, m_ReloadSpeed);
        PlaySound(Emitters::k_WeaponGeneric, m_ReloadSound.get(), m_ReloadVolume);
    } else {
        if (m_ReloadEmptyAnimation.empty()) return;
        PlayState(true, m_ReloadEmptyAnimation, m_ReloadEmptySpeed);
        PlaySound(Emitters::k_WeaponGeneric, m_ReloadEmptySound.get(), m_ReloadVolume);
    }
}

// Opening step of a round-by-round reload. With an empty chamber, the state that inserts a round
// into the chamber takes the place of the normal start.
void GunAnimator::StartReload(bool roundInChamber) {
    if (!Animator() || !m_Reload) return;
    const std::string& name = roundInChamber ? m_StartReloadAnimation : m_InsertInChamberAnimation;
    if (name.empty()) return;
    // Cuts off a fire sound still playing on the gun's emitter. It comes after the name check, so
    // a step with no state leaves that sound alone.
    StopEmitter(Emitters::k_Weapon);
    if (roundInChamber) {
        PlayState(true, name, m_StartReloadSpeed);
        PlaySound(Emitters::k_WeaponGeneric, m_StartReloadSound.get(), m_StartReloadVolume);
    } else {
        PlayState(true, name, m_InsertInChamberSpeed);
        PlaySound(Emitters::k_WeaponGeneric, m_InsertInChamberSound.get(), m_InsertInChamberVolume);
    }
}

// Plays the insertion of a single round, so it is meant to be called once for each round loaded.
void GunAnimator::Insert() {
    if (!Animator() || !m_Reload || m_InsertAnimation.empty()) return;
    PlayState(true, m_InsertAnimation, m_InsertSpeed);
    PlaySound(Emitters::k_WeaponGeneric, m_InsertSound.get(), m_InsertVolume);
}

void GunAnimator::StopReload() {
    if (!Animator() || !m_Reload || m_StopReloadAnimation.empty()) return;
    PlayState(true, m_StopReloadAnimation, m_StopReloadSpeed);
    PlaySound(Emitters::k_WeaponGeneric, m_StopReloadSound.get(), m_StopReloadVolume);
}

void GunAnimator::Melee() {
    if (!Animator() || !m_Melee || m_MeleeAnimation.empty()) return;
    PlayState(true, m_MeleeAnimation, m_MeleeSpeed);
    PlaySound(Emitters::k_CharacterBody, m_MeleeSound.get(), m_MeleeVolume);
}

// The impact sound is separate from the swing in Melee: it plays at the struck position and needs
// no animator. Clips are drawn from the whole list, so the same one can come up twice in a row.
void GunAnimator::Hit(Vector3 position) {
    if (m_HitSoundList.empty()) return;
    const int i = engine::Random::Range(0, static_cast<int>(m_HitSoundList.size()));
    engine::AudioClip* clip = m_HitSoundList[static_cast<std::size_t>(i)].get();
    if (AudioManager* audio = AudioManager::Instance(); audio && clip)
        audio->PlayClipAtPoint(clip, position, 3, 10, m_HitVolume, 1);
}

// This and the two actions below sound from the body emitter, so stopping the weapon emitters does
// not cut them off.
void GunAnimator::SwitchMode() {
    if (!Animator() || !m_SwitchMode || m_SwitchModeAnimation.empty()) return;
    PlayState(true, m_SwitchModeAnimation, m_SwitchModeSpeed);
    PlaySound(Emitters::k_CharacterBody, m_SwitchModeSound.get(), m_SwitchModeVolume);
}

void GunAnimator::Interact() {
    if (!Animator() || !m_Interact || m_InteractAnimation.empty()) return;
    PlayState(true, m_InteractAnimation, m_InteractSpeed);
    PlaySound(Emitters::k_CharacterBody, m_InteractSound.get(), m_InteractVolume);
}

void GunAnimator::Vault() {
    if (!Animator() || !m_Vault || m_VaultAnimation.empty()) return;
    PlayState(true, m_VaultAnimation, m_VaultSpeed);
    PlaySound(Emitters::k_CharacterBody, m_VaultSound.get(), m_VaultVolume);
}

}  // namespace Tarrow::Core::Weapons

// Lists the configurable settings for reflection. Run-time state such as the hip pose, the working
// pose, the sound flags and the cached hash is left out, because Init and the blends produce it.
TARROW_REFLECT_STRUCT(Tarrow::Core::Weapons::GunAnimator, [](auto& c) {
    TARROW_FIELD(m_RunAnimation); TARROW_FIELD(m_RunningPosition); TARROW_FIELD(m_RunningRotation);
    TARROW_FIELD(m_RunningSpeed);
    TARROW_FIELD(m_SlidingAnimation); TARROW_FIELD(m_SlidingPosition); TARROW_FIELD(m_SlidingRotation);
    TARROW_FIELD(m_SlidingSpeed);
    TARROW_FIELD(m_AimAnimation); TARROW_FIELD(m_AimingPosition); TARROW_FIELD(m_AimingRotation);
    TARROW_FIELD(m_AimInSound); TARROW_FIELD(m_AimOutSound); TARROW_FIELD(m_ZoomAnimation); TARROW_FIELD(m_AimFOV);
    TARROW_FIELD(m_AimingSpeed); TARROW_FIELD(m_HoldBreath);
    TARROW_FIELD(m_Animator); TARROW_FIELD(m_SpeedParameter);
    TARROW_FIELD(m_Draw); TARROW_FIELD(m_DrawAnimation); TARROW_FIELD(m_DrawSpeed); TARROW_FIELD(m_DrawSound);
    TARROW_FIELD(m_DrawVolume);
    TARROW_FIELD(m_Hide); TARROW_FIELD(m_HideAnimation); TARROW_FIELD(m_HideSpeed); TARROW_FIELD(m_HideSound);
    TARROW_FIELD(m_HideVolume);
    TARROW_FIELD(m_Fire); TARROW_FIELD(m_FireAnimationList); TARROW_FIELD(m_AimedFireAnimationList);
    TARROW_FIELD(m_FireAnimationType); TARROW_FIELD(m_FireSoundList); TARROW_FIELD(m_OverrideLastFire);
    TARROW_FIELD(m_LastFireAnimation); TARROW_FIELD(m_FireSpeed); TARROW_FIELD(m_AimedFireSpeed);
    TARROW_FIELD(m_OutOfAmmoSound); TARROW_FIELD(m_FireVolume); TARROW_FIELD(m_AdditiveSound);
    TARROW_FIELD(m_Reload); TARROW_FIELD(m_ReloadAnimation); TARROW_FIELD(m_ReloadSpeed); TARROW_FIELD(m_ReloadSound);
    TARROW_FIELD(m_ReloadEmptyAnimation); TARROW_FIELD(m_ReloadEmptySpeed); TARROW_FIELD(m_ReloadEmptySound);
    TARROW_FIELD(m_ReloadVolume); TARROW_FIELD(m_StartReloadAnimation); TARROW_FIELD(m_StartReloadSpeed);
    TARROW_FIELD(m_StartReloadSound); TARROW_FIELD(m_StartReloadVolume); TARROW_FIELD(m_InsertInChamberAnimation);
    TARROW_FIELD(m_InsertInChamberSpeed); TARROW_FIELD(m_InsertInChamberSound); TARROW_FIELD(m_InsertInChamberVolume);
    TARROW_FIELD(m_InsertAnimation); TARROW_FIELD(m_InsertSpeed); TARROW_FIELD(m_InsertSound);
    TARROW_FIELD(m_InsertVolume); TARROW_FIELD(m_StopReloadAnimation); TARROW_FIELD(m_StopReloadSpeed);
    TARROW_FIELD(m_StopReloadSound); TARROW_FIELD(m_StopReloadVolume);
    TARROW_FIELD(m_Melee); TARROW_FIELD(m_MeleeAnimation); TARROW_FIELD(m_MeleeSpeed); TARROW_FIELD(m_MeleeDelay);
    TARROW_FIELD(m_MeleeSound); TARROW_FIELD(m_MeleeVolume); TARROW_FIELD(m_HitSoundList); TARROW_FIELD(m_HitVolume);
    TARROW_FIELD(m_SwitchMode); TARROW_FIELD(m_SwitchModeAnimation); TARROW_FIELD(m_SwitchModeSpeed);
    TARROW_FIELD(m_SwitchModeSound); TARROW_FIELD(m_SwitchModeVolume);
    TARROW_FIELD(m_Interact); TARROW_FIELD(m_InteractAnimation); TARROW_FIELD(m_InteractSpeed);
    TARROW_FIELD(m_InteractDelay); TARROW_FIELD(m_InteractSound); TARROW_FIELD(m_InteractVolume);
    TARROW_FIELD(m_Vault); TARROW_FIELD(m_VaultAnimation); TARROW_FIELD(m_VaultSpeed); TARROW_FIELD(m_VaultSound);
    TARROW_FIELD(m_VaultVolume);
});
