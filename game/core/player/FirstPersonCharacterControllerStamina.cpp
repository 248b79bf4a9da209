// The player's stamina and carried weight: drain while running, recovery, heavy breathing, the adrenaline
// shot, and the share of speed the weight leaves.

#include "game/core/player/FirstPersonCharacterController.h"

namespace Tarrow::Core::Player {

using engine::Mathf;
using engine::Time;
using Managers::AudioEmitter;

void FirstPersonCharacterController::UpdateStaminaAndBreathing() {
    m_StaminaAmount = NextStaminaAmount(m_RigidBody->velocity().sqrMagnitude(), Time::deltaTime());
    if (m_Fatigue && m_StaminaAmount <= m_StaminaThreshold) {
        if (AudioEmitter* breath = Breath()) {
            breath->Play(m_BreathSound.get(), m_MaximumBreathVolume);
            // Louder as stamina falls, up to the maximum.
            breath->CalculateVolumeByPercent(m_StaminaThreshold, m_StaminaAmount, m_MaximumBreathVolume);
        }
    }
}

engine::Routine FirstPersonCharacterController::AdrenalineShot(float duration) {
    if (!m_Stamina) co_return;
    m_Stamina = false;
    StartCoroutine(RegenStaminaProgressively(1.0f));
    co_await engine::WaitForSeconds(duration);
    m_Stamina = true;
}

engine::Routine FirstPersonCharacterController::RegenStaminaProgressively(float duration) {
    if (!(duration > 0.0f)) {
        // No time to spread the refill over: refill at once.
        m_StaminaAmount = m_MaxStaminaAmount;
        co_return;
    }
    for (float t = 0.0f; t <= duration; t += Time::deltaTime()) {
        m_StaminaAmount += Mathf::Clamp01(t / duration) * (m_MaxStaminaAmount - m_StaminaAmount);
        co_await engine::WaitForFixedUpdate();
    }
}

float FirstPersonCharacterController::WeightFactor() const {
    // Without a weight limit nothing can be carried (SetWeight stores 0), so nothing slows the player.
    if (!m_Stamina || !(m_MaxWeight > 0.0f)) return 1.0f;
    return Mathf::Clamp(1.0f - (1.0f - m_MaxSpeedLoss) * m_Weight / m_MaxWeight, 0.0f, 1.0f);
}

float FirstPersonCharacterController::StaminaPercent() const {
    // A player configured without stamina has none to show (and must not divide by zero).
    return m_MaxStaminaAmount > 0.0f ? m_StaminaAmount / m_MaxStaminaAmount : 0.0f;
}

void FirstPersonCharacterController::SetWeight(float value) {
    m_Weight = (!m_WeightAffectSpeed || value < 0.0f) ? 0.0f : Mathf::Max(0.0f, Mathf::Min(value, m_MaxWeight));
}

float FirstPersonCharacterController::NextStaminaAmount(float bodySpeedSqr, float deltaTime) const {
    const float ctf = CurrentTargetForce();
    const bool draining = m_Running && !m_IsCrouched && bodySpeedSqr > 0.1f * ctf * ctf;
    const float goal = draining ? 0.0f : m_MaxStaminaAmount;
    const float rate = m_Running ? m_DecrementRatio : m_IncrementRatio;
    return Mathf::MoveTowards(m_StaminaAmount, goal, deltaTime * rate);
}

}  // namespace Tarrow::Core::Player
