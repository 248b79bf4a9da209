/*
 * Gives injections from a limited or endless supply of syringes. Use starts a coroutine that plays
 * the animation and sound, waits out the delay, then heals and takes one syringe. The pending flag
 * and due time are shared with OnDisable, which completes an injection that is just falling due
 * and abandons an earlier one.
 */
#include "game/core/items/Adrenaline.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "game/core/managers/AudioEmitter.h"

namespace Tarrow::Core::Items {

TARROW_REFLECT(Tarrow::Core::Items::Adrenaline, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_HealthController);
    TARROW_FIELD(m_HealAmount);
    TARROW_FIELD(m_DelayToInject);
    TARROW_FIELD(m_StaminaBonusDuration);
    TARROW_FIELD(m_Amount);
    TARROW_FIELD(m_InfiniteShots);
    TARROW_FIELD(m_MaxAmount);
    TARROW_FIELD(m_Animator);
    TARROW_FIELD(m_ShotAnimation);
    TARROW_FIELD(m_ShotSound);
    TARROW_FIELD(m_ShotVolume);
    c.op("Use", &Adrenaline::Use);
    c.op("Refill", &Adrenaline::Refill);
    c.op("DisableShadowCasting", &Adrenaline::DisableShadowCasting);
});

namespace {
// An injection due within this of the hiding still takes effect: both may fall in one frame.
constexpr double k_InjectionTolerance = 1e-4;
}  // namespace

engine::Animator* Adrenaline::AnimatorOrNull() const {
    return m_Animator.get();
}

// The longer of clip and delay, so the injection fits inside: a 1.2 s clip with a 1.5 s delay
// gives 1.5. Without an animator or animation name it is 0, whatever the delay.
float Adrenaline::ShotLength() const {
    engine::Animator* animator = AnimatorOrNull();
    if (!animator || m_ShotAnimation.empty()) return 0.0f;
    return std::max(ClipLength(animator, m_ShotAnimation), std::max(m_DelayToInject, 0.0f));
}

// Fixes the delay used by the shots; a later change to m_DelayToInject has no effect on them until
// this runs again.
void Adrenaline::Init() {
    m_ShotDuration = std::max(m_DelayToInject, 0.0f);
    m_Initialized = true;
}

void Adrenaline::DisableShadowCasting() { DisableShadowCastingUnder(gameObject()); }

void Adrenaline::Use() {
    // The supply is only tested here and reduced in Inject, so a shot broken off early costs no
    // syringe.
    if (!m_InfiniteShots && m_Amount <= 0) {
        engine::Log::Info("Adrenaline on \"{}\": no syringe left", gameObject().name);
        return;
    }
    if (!m_Initialized) {
        Init();
        DisableShadowCasting();
    }
    StartCoroutine(AdrenalineShot());
}

engine::Routine Adrenaline::AdrenalineShot() {
    CrossFadeTo(AnimatorOrNull(), m_ShotAnimation, 0.1f);
    // Looked up on first need and kept; while none is found, each shot tries again and plays no
    // sound.
    if (!m_PlayerBodySource) m_PlayerBodySource = CharacterBodyEmitter(transform().root());
    if (m_PlayerBodySource) m_PlayerBodySource->ForcePlay(m_ShotSound.get(), m_ShotVolume);
    // Set before the wait, so that OnDisable can tell a shot is under way and when it is due.
    m_InjectionPending = true;
    m_InjectionTime = engine::Time::time() + m_ShotDuration;
    co_await engine::WaitForSeconds(m_ShotDuration);
    Inject();
}

void Adrenaline::OnDisable() {
    // Hidden at the moment the injection falls due: it still takes effect.
    if (m_InjectionPending && engine::Time::time() + k_InjectionTolerance >= m_InjectionTime) Inject();
    // An injection due at 10.0 is dropped when hidden at 9.5, but at 9.99995 the tolerance lets it
    // through.
    m_InjectionPending = false;
}

void Adrenaline::Inject() {
    // Cleared first, so that a later OnDisable does not deliver the same injection again.
    m_InjectionPending = false;
    // Negative settings count as 0, and the bonus is requested only for a duration above 0.
    Heal(std::max(m_HealAmount, 0.0f), m_StaminaBonusDuration > 0, std::max(m_StaminaBonusDuration, 0.0f));
    if (!m_InfiniteShots) m_Amount = std::max(m_Amount - 1, 0);
}

void Adrenaline::Heal(float healthAmount, bool bonus, float bonusDuration) {
    if (m_HealthController) {
        m_HealthController->Heal(healthAmount, bonus, bonusDuration);
        return;
    }
    engine::Log::Error("Adrenaline on \"{}\": m_HealthController was not assigned; the injection heals nobody",
                       gameObject().name);
}

}  // namespace Tarrow::Core::Items
