// The player's health on his root object: sums the body parts (damage handlers), turns their injuries into
// limping and trembling of the character controller, applies fall damage, plays the pain, cough, heal and
// blast sounds, drives the full-screen blood, deafens the player after nearby blasts and ends the game for him
// when a vital part or the whole body is spent, or at once when he touches something tagged "Crawl".
#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Core.h"

namespace Tarrow::PostProcessing {
class BloodSplashEffect;
}
namespace Tarrow::Core::Managers {
class AudioEmitter;
class AudioManager;
}  // namespace Tarrow::Core::Managers

namespace Tarrow::Core::Player {

class DamageHandler;
class FirstPersonCharacterController;

class HealthController : public engine::Behaviour {
public:

    // ---- Configuration --------------------------------------------------------------------------------------
    std::vector<engine::Ref<DamageHandler>> m_BodyParts;
    engine::Ref<engine::AudioClip> m_HealSound;
    float m_HealVolume = 0.3f;
    engine::Ref<engine::AudioClip> m_CoughSound;  // while both limping and trembling
    float m_CoughVolume = 0.5f;
    engine::Ref<engine::AudioClip> m_BreakLegsSound;
    float m_BreakLegsVolume = 0.3f;
    std::vector<engine::Ref<engine::AudioClip>> m_HitSounds;     // pain of bullets and strikes
    std::vector<engine::Ref<engine::AudioClip>> m_DamageSounds;  // pain of everything else
    float m_HitVolume = 0.3f;
    engine::Ref<engine::AudioClip> m_ExplosionNoise;  // the ringing after a nearby blast
    float m_ExplosionNoiseVolume = 0.3f;
    engine::Vector2 m_DeafnessDuration{2.0f, 5.0f};   // seconds at the weakest and at the strongest blast
    engine::Ref<engine::AudioMixerSnapshot> m_NormalSnapshot;
    engine::Ref<engine::AudioMixerSnapshot> m_StunnedSnapshot;
    engine::Ref<engine::GameObject> m_DeadCharacter;  // shown in the player's place after death

    // ---- Run-time -------------------------------------------------------------------------------------------
    float m_TotalVitality = 0.0f;    // the parts' full vitality summed
    float m_CurrentVitality = 0.0f;
    float m_TempVitality = 0.0f;
    engine::Ref<FirstPersonCharacterController> m_FPController;
    engine::Ref<PostProcessing::BloodSplashEffect> m_BloodSplashEffect;  // may be absent
    // The emitters belong to the audio manager and are reached only while it lives.
    Managers::AudioEmitter* m_PlayerHealthSource = nullptr;
    Managers::AudioEmitter* m_PlayerBreathSource = nullptr;

    // ---- Events ---------------------------------------------------------------------------------------------
    engine::Event<engine::Vector3> DamageEvent;  // where the damage came from
    engine::Event<> ExplosionEvent;              // the camera's shake
    engine::Event<> HitEvent;                    // the camera's hit kick

    // ---- Properties -----------------------------------------------------------------------------------------
    // Set only by the frame step from the parts (and by falls); only a bonus heal clears the last three.
    bool Injured() const { return m_Injured; }
    bool Bleeding() const { return m_Bleeding; }
    bool Limping() const { return m_Limping; }
    bool Trembling() const { return m_Trembling; }
    virtual bool IsAlive() const;  // true without body parts
    float HealthPercent() const;   // 1 without body parts
    void RegisterBodyPart(DamageHandler* bodyPart);

    // ---- Steps ----------------------------------------------------------------------------------------------
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;

    // ---- Operations -----------------------------------------------------------------------------------------
    // Shares `healthAmount` equally over the parts, eased in over 2 s; a bonus also stops bleeding, limping and
    // trembling and runs the controller's adrenaline shot for `bonusDuration`.
    virtual void Heal(float healthAmount, bool bonus, float bonusDuration);
    // The landing's damage reaches the legs and the whole body; broken legs limp, may bleed and crack.
    virtual void FallDamage(float damage);
    virtual void DamageEffect(engine::Vector3 targetPosition);  // raises DamageEvent
    virtual void HitDamageResponse();      // a pain sound of m_HitSounds
    virtual void GenericDamageResponse();  // a pain sound of m_DamageSounds
    virtual void BulletHitEffect();        // raises HitEvent
    // Ringing, the deafened mix for 2 to 5 s by `intensity` (0 to 1), and the camera's shake. Once a blast: its
    // body parts report it strongest first, and the first report decides.
    virtual void ExplosionEffect(float intensity);
    // Whether a body part hurt by a blast is the first of that blast to report it: the damage event and the pain
    // sound come once a blast, however many parts it hurts. Always true outside a blast.
    bool FirstReportOfBlast();
    virtual void SetNormalSnapshot();
    // The player is dead (the gameplay manager's IsDead, which the death screen waits for); he vanishes with all
    // his components and the dead character shows instead.
    virtual void Die();

private:
    void BrokenLegsResponse();
    void PlayPainSound(std::vector<engine::Ref<engine::AudioClip>>& clips);
    Managers::AudioEmitter* HealthSource() const;
    Managers::AudioEmitter* BreathSource() const;
    void Unsubscribe();

    bool m_Injured = false;
    bool m_Bleeding = false;
    bool m_Limping = false;
    bool m_Trembling = false;
    engine::Ref<Managers::AudioManager> m_AudioManager;
    engine::Ref<FirstPersonCharacterController> m_Subscribed;  // whose landings reach FallDamage
    int m_LandingToken = 0;
    int m_DeafenedBy = 0;     // the blast that deafened the player last
    int m_ReportedBlast = 0;  // the blast whose damage was reported last
};

}  // namespace Tarrow::Core::Player
