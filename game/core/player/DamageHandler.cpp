/*
 * Keeps the vitality of one body part and turns hits, blasts and burns into lost vitality, injury
 * and bleeding. The damaging entry points go through ApplyDamage, which also stops a running heal
 * and pushes regeneration back, and then tell the health controller so that it can respond.
 * Without a controller the vitality still changes and only the responses are skipped. Update
 * applies regeneration and bleeding per frame, while healing runs as a coroutine that watches
 * m_Healing.
 */
#include "game/core/player/DamageHandler.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/math/Mathf.h"
#include "game/core/player/HealthController.h"

namespace Tarrow::Core::Player {

using engine::Mathf;
using engine::Time;

// Setting m_Initialised keeps Start from refilling the part, so damage taken between Init and
// Start is not lost.
void DamageHandler::Init(HealthController* healthController) {
    m_HealthController = healthController;
    m_CurrentVitality = m_Vitality;
    m_Initialised = true;
}

void DamageHandler::Start() {
    // A part without a health controller still starts whole at its configured vitality.
    if (!m_Initialised) m_CurrentVitality = m_Vitality;
}

// A part at 0 does not regenerate. Bleeding lowers the vitality directly instead of through
// ApplyDamage, so it neither delays regeneration nor stops a heal nor injures: at 0.5 per second,
// ten seconds cost 5.
void DamageHandler::Update() {
    const float deltaTime = Time::deltaTime();
    if (m_AllowRegeneration && m_CurrentVitality > 0.0f && m_CurrentVitality < m_Vitality &&
        Time::time() > m_NextRegenTime)
        m_CurrentVitality = Mathf::MoveTowards(m_CurrentVitality, m_Vitality, deltaTime * m_RegenerationRate);
    if (m_Bleeding && m_BleedRate > 0.0f)
        m_CurrentVitality = Mathf::MoveTowards(m_CurrentVitality, 0.0f, deltaTime * m_BleedRate);
}

// With a threshold of 50, a hit of 60 on a full part of 100 leaves 40 and injures it if injury is
// allowed. Regaining vitality does not clear the injury; Heal or SetInjured does.
void DamageHandler::ApplyDamage(float damage) {
    m_CurrentVitality = std::max(m_CurrentVitality - damage, 0.0f);
    m_Healing = false;
    m_NextRegenTime = Time::time() + m_StartDelay;
    if (m_AllowInjury && !m_Injured && m_CurrentVitality <= m_DamageThreshold && !m_AllowRegeneration)
        m_Injured = true;
}

void DamageHandler::ApplyBleedEffect(float damage) {
    const int draw = engine::Random::Range(0, 100);  // 0 to 99
    // A chance of 50 beats the draws 0 to 49, which is exactly half of them; 0 beats none and 100
    // beats all. The number is drawn even when the damage is too small to bleed.
    if (m_BleedChance > static_cast<float>(draw) && damage >= m_BleedThreshold && !m_AllowRegeneration)
        m_Bleeding = true;
}

void DamageHandler::Damage(float damage) {
    if (damage > 0.0f) ApplyDamage(damage);
}

void DamageHandler::Damage(float damage, engine::Vector3 targetPosition, engine::Vector3) {
    if (damage == 0.0f) return;
    ApplyDamage(damage);
    if (HealthController* health = m_HealthController.get()) {
        health->DamageEffect(targetPosition);
        health->GenericDamageResponse();
        health->BulletHitEffect();
    }
}

void DamageHandler::ProjectileDamage(float damage, engine::Vector3 targetPosition, engine::Vector3 hitPosition,
                                     float) {
    // A harmless hit still stings: no damage and no damage event, but the hit sound and one kick.
    Damage(damage, targetPosition, hitPosition);
    // A harmful hit has already reached BulletHitEffect inside Damage and reaches it again below;
    // a harmless one gets only the call below.
    ApplyBleedEffect(damage);
    if (HealthController* health = m_HealthController.get()) {
        health->HitDamageResponse();
        health->BulletHitEffect();
    }
}

void DamageHandler::Kill(float damage, engine::Vector3 targetPosition, engine::Vector3 hitPosition,
                         float penetrationPower) {
    // Does not empty the part by itself: only `damage` is taken off, so the part can survive.
    ProjectileDamage(damage, targetPosition, hitPosition, penetrationPower);
}

void DamageHandler::ExplosionDamage(float damage, engine::Vector3 targetPosition, engine::Vector3) {
    ApplyBleedEffect(damage);
    // Returning before the blast report is claimed leaves it for a part that is really hurt.
    if (damage == 0.0f) return;
    ApplyDamage(damage);
    // One blast is one damage report and one pain sound, however many parts it hurts.
    if (HealthController* health = m_HealthController.get(); health && health->FirstReportOfBlast()) {
        health->DamageEffect(targetPosition);
        health->GenericDamageResponse();
    }
}

void DamageHandler::DeafnessEffect(float intensity) {
    // An intensity of exactly 0.5 has no effect.
    if (intensity <= 0.5f) return;
    if (HealthController* health = m_HealthController.get()) health->ExplosionEffect(intensity);
}

void DamageHandler::Heal(float healthAmount, float healDuration) {
    // Must be set before the routine starts, because its first pass ends at once when the flag is
    // false. Injury and bleeding end here even if damage later cuts the heal short.
    m_Healing = true;
    m_Injured = false;
    m_Bleeding = false;
    StartCoroutine(HealProgressively(healthAmount, healDuration));
}

engine::Routine DamageHandler::HealProgressively(float healthAmount, float duration) {
    const float target = std::min(m_Vitality, m_CurrentVitality + healthAmount);
    float t = 0.0f;
    while (true) {
        if (t > duration || !m_Healing) {
            m_Healing = false;
            co_return;
        }
        // A duration of 0 closes the whole gap in the first pass and avoids the division.
        // Otherwise the share applies to what is left of the gap: halfway through, one step closes
        // half of the remainder, so most of the healing comes early.
        const float share = duration > 0.0f ? Mathf::Clamp01(t / duration) : 1.0f;
        m_CurrentVitality += share * (target - m_CurrentVitality);
        co_await engine::WaitForFixedUpdate();
        t += Time::deltaTime();
    }
}

}  // namespace Tarrow::Core::Player

// Only the configuration is registered. The current vitality is left out, as Init or Start sets it
// from m_Vitality.
TARROW_REFLECT(Tarrow::Core::Player::DamageHandler, engine::Behaviour, [](auto& c) {
    using C = Tarrow::Core::Player::DamageHandler;
    TARROW_FIELD(m_BodyPart);
    TARROW_FIELD(m_Vital);
    TARROW_FIELD(m_Vitality);
    TARROW_FIELD(m_AllowInjury);
    TARROW_FIELD(m_BleedThreshold);
    TARROW_FIELD(m_BleedChance);
    TARROW_FIELD(m_DamageThreshold);
    TARROW_FIELD(m_TraumaType);
    TARROW_FIELD(m_BleedRate);
    TARROW_FIELD(m_AllowRegeneration);
    TARROW_FIELD(m_StartDelay);
    TARROW_FIELD(m_RegenerationRate);
    c.op("ApplyDamage", &C::ApplyDamage);
    c.op("ApplyBleedEffect", &C::ApplyBleedEffect);
    c.op("DeafnessEffect", &C::DeafnessEffect);
});
