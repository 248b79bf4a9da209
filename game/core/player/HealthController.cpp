/*
 * Keeps the player's health as a sum over body parts: damage and healing go into the parts, and
 * Update reads them back each frame into one vitality. Start has to run first, because it
 * initializes the parts, sums their full vitality and hooks the controller's landings to
 * FallDamage. Injury flags travel from the parts through Update to the controller, and they stay
 * up once raised, until a bonus Heal lowers those for bleeding, limping and trembling. Blast
 * reports are told apart by the blast's number, so one explosion that hurts several parts is
 * answered once.
 */
#include "game/core/player/HealthController.h"

#include <limits>
#include <utility>

#include "engine/core/Reflection.h"
#include "engine/physics/Physics.h"
#include "game/core/managers/AudioManager.h"
#include "game/core/managers/GameplayManager.h"
#include "game/core/player/DamageHandler.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/core/weapons/Explosion.h"
#include "game/postprocessing/BloodSplashEffect.h"
#include "game/core/SceneNames.h"

namespace Tarrow::Core::Player {

using Managers::AudioCategory;
using Managers::AudioEmitter;
using Managers::AudioManager;
using Managers::GameplayManager;

namespace {
constexpr float k_HealDuration = 2.0f;             // every part's share of a heal eases in over this
constexpr float k_BrokenLegsThreshold = 0.7f;      // share of a whole body's vitality a fall must exceed
constexpr float k_NormalTransition = 0.3f;         // seconds back to the normal mix
constexpr float k_StunnedTransition = 0.1f;        // seconds into the deafened mix
}  // namespace

// With parts listed, this is false until Start has summed them, because the vitality begins at 0.
bool HealthController::IsAlive() const { return m_BodyParts.empty() || m_CurrentVitality > 0.0f; }

// Gives a share, not a number out of 100: 150 left of 200 gives 0.75. A total of 0 cannot be
// divided by and counts as full health.
float HealthController::HealthPercent() const {
    if (m_BodyParts.empty() || m_TotalVitality <= 0.0f) return 1.0f;
    return m_CurrentVitality / m_TotalVitality;
}

// Register parts before Start, which initializes them and adds them to the total. There is no
// check for duplicates: a part added twice is summed twice.
void HealthController::RegisterBodyPart(DamageHandler* bodyPart) { m_BodyParts.emplace_back(bodyPart); }

void HealthController::Start() {
    m_FPController = GetComponent<FirstPersonCharacterController>();
    m_BloodSplashEffect = gameObject().GetComponentInChildren<PostProcessing::BloodSplashEffect>();
    // The start step may run again on a reused object; the landing is attached once per controller.
    if (m_Subscribed.get() != m_FPController.get()) {
        // The old landing hook has to go before m_LandingToken is overwritten, since the token is
        // what removes it.
        Unsubscribe();
        if (FirstPersonCharacterController* controller = m_FPController.get()) {
            m_Subscribed = controller;
            // The handler holds a bare `this`, so it must be removed before this object goes;
            // OnDestroy does that.
            m_LandingToken = controller->LandingEvent.Subscribe([this](float damage) { FallDamage(damage); });
        }
    }
    if (!m_FPController)
        engine::Log::Warning("HealthController on '{}': no character controller on the same object; falls do "
                             "not hurt and injuries do not slow the player",
                             gameObject().name);

    // Without an audio manager both source getters return null, and the callers skip their sounds.
    if (AudioManager* audio = AudioManager::Instance()) {
        m_AudioManager = audio;
        engine::Transform* root = &transform().root();
        m_PlayerHealthSource = audio->RegisterSource(Emitters::k_CharacterHealth, root, AudioCategory::SFx, 1, 3, 0.3f);
        m_PlayerBreathSource = audio->RegisterSource(Emitters::k_CharacterGeneric, root, AudioCategory::SFx, 1, 3, 0.3f);
    }

    // Reset first, because a repeated Start would otherwise add the parts on top of the earlier
    // total.
    m_TotalVitality = 0.0f;
    for (size_t i = 0; i < m_BodyParts.size(); ++i) {
        const engine::Ref<DamageHandler>& part = m_BodyParts[i];
        if (!part) {
            engine::Log::Warning("HealthController on '{}': body part {} of m_BodyParts is missing; the health is "
                                 "the sum of the others",
                                 gameObject().name, i);
            continue;
        }
        part->Init(this);
        m_TotalVitality += part->m_Vitality;
    }
    // Full health until the first Update replaces it with what the parts report.
    m_CurrentVitality = m_TotalVitality;
}

void HealthController::Update() {
    if (m_BodyParts.empty()) return;
    GameplayManager* manager = GameplayManager::Instance();
    // Begins with the manager's flag, so a death decided elsewhere also reaches Die below.
    bool dead = manager && manager->IsDead();
    // Only marks the death. Die waits for the end of the step, so the sum, the controller and the
    // blood are still brought up to date.
    auto kill = [&] {
        dead = true;
        if (manager) manager->SetIsDead(true);
    };

    m_TempVitality = 0.0f;
    // Bleeding spreads in list order within this one pass. With parts A, B and C and only B
    // bleeding, C starts in this frame and A in the next, because m_Bleeding stays up between
    // frames.
    for (const engine::Ref<DamageHandler>& reference : m_BodyParts) {
        DamageHandler* part = reference.get();
        if (!part) continue;
        // The limit is the smallest positive float, so this means 0 or less. One spent vital part
        // kills, however much the others have left.
        if (part->Vital() && part->CurrentVitality() < std::numeric_limits<float>::denorm_min()) kill();
        if (part->Injured()) {
            m_Injured = true;
            if (part->TraumaType() == TraumaType::Limp) m_Limping = true;
            if (part->TraumaType() == TraumaType::Tremor) m_Trembling = true;
        }
        // Bleeding spreads from one part to the whole body.
        if (part->Bleeding()) m_Bleeding = true;
        else if (m_Bleeding) part->SetBleeding(true);
        m_TempVitality += part->CurrentVitality();
    }
    // Published only once complete, so code called from the loop never reads a half-built sum.
    m_CurrentVitality = m_TempVitality;
    // Death by the sum needs no vital part. A list holding only missing parts also sums to 0 and
    // ends here.
    if (m_CurrentVitality <= 0.0f) kill();

    // Sent every frame, so flags lowered by a bonus heal reach the controller here too.
    if (FirstPersonCharacterController* controller = m_FPController.get()) {
        controller->SetLowerBodyDamaged(m_Limping);
        controller->SetTremorTrauma(m_Trembling);
    }
    // The amount is the share lost: 50 left of 200 gives 0.75. A total of 0 shows no blood.
    if (PostProcessing::BloodSplashEffect* blood = m_BloodSplashEffect.get())
        blood->SetBloodAmount(m_TotalVitality > 0.0f ? 1.0f - m_CurrentVitality / m_TotalVitality : 0.0f);
    // Comes last because Die switches this object off. Without a dead character the death shows
    // only in the manager's flag.
    if (dead && m_DeadCharacter) Die();
}

// Runs after Update has refreshed the flags. The IsPlaying test lets a pain or heal clip finish
// first and keeps the cough from restarting each frame.
void HealthController::LateUpdate() {
    AudioEmitter* health = HealthSource();
    if (m_Trembling && m_Limping && health && m_CoughSound && !health->IsPlaying())
        health->Play(m_CoughSound.get(), m_CoughVolume);
}

void HealthController::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag(Tags::k_Crawl)) Die();
}

void HealthController::OnDestroy() { Unsubscribe(); }

// Asks m_Subscribed rather than m_FPController, because the token belongs to the controller that
// issued it. A second call finds null and does nothing.
void HealthController::Unsubscribe() {
    if (FirstPersonCharacterController* controller = m_Subscribed.get())
        controller->LandingEvent.Unsubscribe(m_LandingToken);
    m_Subscribed = nullptr;
    m_LandingToken = 0;
}

void HealthController::Heal(float healthAmount, bool bonus, float bonusDuration) {
    // Written as a negation so that NaN is refused along with zero and negative amounts. The empty
    // list must be refused too, as its size is the divisor below.
    if (!(healthAmount > 0.0f) || m_BodyParts.empty()) return;
    // Missing parts count in the divisor: 90 over three entries is 30 each, and the share of a
    // missing one is not handed to the others.
    const float share = healthAmount / static_cast<float>(m_BodyParts.size());
    for (const engine::Ref<DamageHandler>& part : m_BodyParts)
        if (part) part->Heal(share, k_HealDuration);

    // A heal also ends a blast's deafness early, ahead of the delay ExplosionEffect set.
    Invoke(&HealthController::SetNormalSnapshot, 0.0f);
    if (AudioEmitter* breath = BreathSource()) breath->Stop();
    AudioEmitter* health = HealthSource();
    if (health && m_HealSound) health->ForcePlay(m_HealSound.get(), m_HealVolume);

    // Lowers only the flags kept here; Update raises them again if a part still reports the
    // matching injury.
    if (bonus) {
        m_Trembling = false;
        m_Bleeding = false;
        m_Limping = false;
        // The shot switches stamina off for its duration while refilling it. A second shot during
        // the first finds stamina off and ends at once.
        if (m_FPController) StartCoroutine(m_FPController->AdrenalineShot(bonusDuration));
    }
}

// Legs that can regenerate are passed over. A full-body part takes the damage either way, but
// regeneration spares it the broken legs.
void HealthController::FallDamage(float damage) {
    for (const engine::Ref<DamageHandler>& reference : m_BodyParts) {
        DamageHandler* part = reference.get();
        if (!part) continue;
        if (part->BodyPart() == BodyPart::Leg && !part->CanRegenerate()) {
            if (damage > 0.0f) part->ApplyDamage(damage);
            // Read after the damage, so the landing that injures the leg causes the limp at once.
            if (part->Injured()) {
                m_Limping = true;
                part->ApplyBleedEffect(damage);
                BrokenLegsResponse();
            }
        } else if (part->BodyPart() == BodyPart::FullBody) {
            if (damage > 0.0f) part->ApplyDamage(damage);
            // Compared with the full vitality, not with what is left: at 100, a fall of 80 breaks
            // the legs and one of 60 only hurts.
            if (damage > k_BrokenLegsThreshold * part->m_Vitality && !part->CanRegenerate()) {
                m_Limping = true;
                part->ApplyBleedEffect(damage);
                BrokenLegsResponse();
            }
        }
    }
}

// Silences the health emitter first so that a cough or cry does not cover the crack, which plays
// at a point in the world instead.
void HealthController::BrokenLegsResponse() {
    if (AudioEmitter* health = HealthSource()) health->Stop();
    if (AudioManager* audio = m_AudioManager.get(); audio && m_BreakLegsSound)
        audio->PlayClipAtPoint(m_BreakLegsSound.get(), transform().position(), 5, 10, m_BreakLegsVolume, 1);
}

void HealthController::DamageEffect(engine::Vector3 targetPosition) { DamageEvent.Invoke(targetPosition); }

void HealthController::HitDamageResponse() { PlayPainSound(m_HitSounds); }

void HealthController::GenericDamageResponse() { PlayPainSound(m_DamageSounds); }

// Reorders the caller's list, hence the non-const reference. From A, B, C a draw of index 2 plays
// C and leaves C, B, A, so the next draw is between B and A. A single clip simply repeats.
void HealthController::PlayPainSound(std::vector<engine::Ref<engine::AudioClip>>& clips) {
    if (clips.empty()) return;
    engine::AudioClip* clip = clips[0].get();
    if (clips.size() >= 2) {
        // Never the clip just played: it waits at index 0.
        const int index = engine::Random::Range(1, static_cast<int>(clips.size()));
        clip = clips[static_cast<size_t>(index)].get();
        std::swap(clips[static_cast<size_t>(index)], clips[0]);
    }
    AudioEmitter* health = HealthSource();
    if (health && clip) health->Play(clip, m_HitVolume);
}

void HealthController::BulletHitEffect() { HitEvent.Invoke(); }

// Asking uses up the answer: the first call in a blast gets true and later ones false, so call it
// once per report. Number 0 means no blast and leaves the memory untouched.
bool HealthController::FirstReportOfBlast() {
    const int blast = Weapons::Explosion::CurrentBlast();
    if (blast == 0) return true;
    if (blast == m_ReportedBlast) return false;
    m_ReportedBlast = blast;
    return true;
}

void HealthController::ExplosionEffect(float intensity) {
    const int blast = Weapons::Explosion::CurrentBlast();
    // Has its own memory, apart from m_ReportedBlast, so neither once-a-blast test uses up the
    // other's first report.
    if (blast != 0) {
        if (blast == m_DeafenedBy) return;  // a weaker part of the same blast
        m_DeafenedBy = blast;
    }
    AudioEmitter* health = HealthSource();
    if (health && m_ExplosionNoise) health->ForcePlay(m_ExplosionNoise.get(), m_ExplosionNoiseVolume);
    if (m_StunnedSnapshot) m_StunnedSnapshot->TransitionTo(k_StunnedTransition);
    // Linear between the two ends: with 2 and 5 seconds, an intensity of 0.5 deafens for 3.5
    // seconds.
    const float deafFor = m_DeafnessDuration.x + (m_DeafnessDuration.y - m_DeafnessDuration.x) * intensity;
    Invoke(&HealthController::SetNormalSnapshot, deafFor);
    ExplosionEvent.Invoke();
}

void HealthController::SetNormalSnapshot() {
    if (m_NormalSnapshot) m_NormalSnapshot->TransitionTo(k_NormalTransition);
}

void HealthController::Die() {
    // Whatever waits for the death (the death screen) hears of it, whichever way it came.
    if (GameplayManager* manager = GameplayManager::Instance()) manager->SetIsDead(true);
    // Restores the mix now, so a death while deafened does not leave it muffled until the delay
    // runs out.
    SetNormalSnapshot();
    gameObject().SetActive(false);
    if (engine::GameObject* dead = m_DeadCharacter.get()) dead->SetActive(true);
}

// Use these getters instead of the raw pointers, and test the result for null.
AudioEmitter* HealthController::HealthSource() const { return m_AudioManager ? m_PlayerHealthSource : nullptr; }
AudioEmitter* HealthController::BreathSource() const { return m_AudioManager ? m_PlayerBreathSource : nullptr; }

}  // namespace Tarrow::Core::Player

TARROW_REFLECT(Tarrow::Core::Player::HealthController, engine::Behaviour, [](auto& c) {
    using C = Tarrow::Core::Player::HealthController;
    TARROW_FIELD(m_BodyParts);
    TARROW_FIELD(m_HealSound);
    TARROW_FIELD(m_HealVolume);
    TARROW_FIELD(m_CoughSound);
    TARROW_FIELD(m_CoughVolume);
    TARROW_FIELD(m_BreakLegsSound);
    TARROW_FIELD(m_BreakLegsVolume);
    TARROW_FIELD(m_HitSounds);
    TARROW_FIELD(m_DamageSounds);
    TARROW_FIELD(m_HitVolume);
    TARROW_FIELD(m_ExplosionNoise);
    TARROW_FIELD(m_ExplosionNoiseVolume);
    TARROW_FIELD(m_DeafnessDuration);
    TARROW_FIELD(m_NormalSnapshot);
    TARROW_FIELD(m_StunnedSnapshot);
    TARROW_FIELD(m_DeadCharacter);
    // These names are plain text and do not follow when a method is renamed.
    c.op("FallDamage", &C::FallDamage);
    c.op("HitDamageResponse", &C::HitDamageResponse);
    c.op("GenericDamageResponse", &C::GenericDamageResponse);
    c.op("BulletHitEffect", &C::BulletHitEffect);
    c.op("ExplosionEffect", &C::ExplosionEffect);
    c.op("SetNormalSnapshot", &C::SetNormalSnapshot);
    c.op("Die", &C::Die);
});
