/*
 * Plays the arms' animation states and the sounds that go with them. Init comes first: it stores
 * the controller, hashes the velocity parameter's name and finds the emitter on the player's body.
 * Draw, hide, interact and vault share one pattern: give up if the action is unavailable, set the
 * animator's speed, start the state, then sound the clip through PlayOnBody. Hit differs, as it
 * sounds at the struck point through the audio manager. SetSpeed is meant for every frame and
 * blends the running motion in and out.
 */
#include "game/core/weapons/ArmsAnimator.h"

#include <algorithm>
#include <utility>

#include "engine/core/Reflection.h"
#include "game/core/managers/AudioEmitter.h"
#include "game/core/managers/AudioManager.h"
#include "game/core/player/FirstPersonCharacterController.h"

namespace Tarrow::Core::Weapons {

using Items::ClipLength;
using Items::CrossFadeTo;

TARROW_REFLECT_STRUCT(Tarrow::Core::Weapons::ArmsAnimator, [](auto& c) {
    TARROW_FIELD(m_Animator);
    TARROW_FIELD(m_VelocityParameter);
    TARROW_FIELD(m_Draw);
    TARROW_FIELD(m_DrawAnimation);
    TARROW_FIELD(m_DrawSound);
    TARROW_FIELD(m_DrawVolume);
    TARROW_FIELD(m_Hide);
    TARROW_FIELD(m_HideAnimation);
    TARROW_FIELD(m_HideSound);
    TARROW_FIELD(m_HideVolume);
    TARROW_FIELD(m_Attack);
    TARROW_FIELD(m_RightAttackAnimationList);
    TARROW_FIELD(m_LeftAttackAnimationList);
    TARROW_FIELD(m_AttackAnimationType);
    TARROW_FIELD(m_AttackSoundList);
    TARROW_FIELD(m_AttackVolume);
    TARROW_FIELD(m_HitSoundList);
    TARROW_FIELD(m_HitVolume);
    TARROW_FIELD(m_Interact);
    TARROW_FIELD(m_InteractAnimation);
    TARROW_FIELD(m_InteractDelay);
    TARROW_FIELD(m_InteractSound);
    TARROW_FIELD(m_InteractVolume);
    TARROW_FIELD(m_Vault);
    TARROW_FIELD(m_VaultAnimation);
    TARROW_FIELD(m_VaultSound);
    TARROW_FIELD(m_VaultVolume);
});

engine::Animator* ArmsAnimator::Animator() const {
    return m_Animator.get();
}

void ArmsAnimator::Init(Player::FirstPersonCharacterController* controller) {
    m_FPController = controller;
    // Hashed once, so a parameter name changed later has no effect until Init runs again.
    m_VelocityParameterHash = Items::AnimatorParameterHash(m_VelocityParameter);
    // A null controller is accepted: the arms still count as initialised, and the emitter is
    // simply not looked up.
    if (controller) m_PlayerBodySource = Items::CharacterBodyEmitter(controller->transform().root());
    m_Initialized = true;
}

void ArmsAnimator::PlayOnBody(engine::AudioClip* clip, float volume, bool stopFirst) {
    if (!clip && !stopFirst) return;  // a sound left unassigned is silence, as for the gun
    // An emitter not found during Init is sought again whenever a sound needs it, provided there
    // is a controller.
    if (!m_PlayerBodySource && m_FPController)
        m_PlayerBodySource = Items::CharacterBodyEmitter(m_FPController->transform().root());
    if (!m_PlayerBodySource) return;
    // Stopping comes first and does not depend on the sound: hiding the arms hushes a punch still sounding.
    if (stopFirst) m_PlayerBodySource->Stop();
    if (clip) m_PlayerBodySource->ForcePlay(clip, volume);
}

void ArmsAnimator::SetSpeed(bool running) {
    // Sliding counts as not running, so the running motion fades out during a slide.
    const bool sliding = m_FPController && m_FPController->IsSliding();
    const float target = running && !sliding ? 1.0f : 0.0f;
    const float step = 5.0f * engine::Time::deltaTime();
    // Moves by at most 5 per second and stops at the target, so a full change between 0 and 1
    // takes 0.2 s. With a step of 0.1, 0.95 becomes 1, not 1.05.
    m_Velocity = m_Velocity < target ? std::min(m_Velocity + step, target) : std::max(m_Velocity - step, target);
    engine::Animator* animator = Animator();
    Items::SetAnimatorFloat(animator, m_VelocityParameterHash, m_Velocity);
    // Without a controller, the velocity parameter is still set but the playback speed is left as
    // it was.
    if (!m_FPController) return;
    // While running, a force of 12 gives speed 1.2, and a force of 5 gives the floor of 0.8
    // instead of 0.5.
    const float force = m_FPController->CurrentTargetForce();
    // Running: the clip keeps pace with the target force; otherwise full speed, or 0.8 while standing still.
    const float speed = m_FPController->State() == Player::MotionState::Running ? std::max(force / 10.0f, 0.8f)
                        : force > 0                                      ? 1.0f
                                                                         : 0.8f;
    Items::SetAnimatorSpeed(animator, speed);
}

void ArmsAnimator::LeftAttack() { Attack(m_LeftAttackAnimationList); }
void ArmsAnimator::RightAttack() { Attack(m_RightAttackAnimationList); }

void ArmsAnimator::Attack(const std::vector<std::string>& animations) {
    engine::Animator* animator = Animator();
    // Without an animator, or with attacks switched off, the swing sound is skipped as well. An
    // empty animation list skips only the motion.
    if (!animator || !m_Attack) return;
    Items::SetAnimatorSpeed(animator, 1.0f);
    if (!animations.empty()) {
        const int count = static_cast<int>(animations.size());
        int index = 0;
        if (m_AttackAnimationType == AnimationType::Random) {
            index = engine::Random::Range(0, count);
        } else {
            // Holds the index to play next, not the one last played. From 0, a list of three plays
            // 0, 1, 2 and then 0 again. Left and right attacks share the counter: a left punch at
            // 0 makes the next right punch use 1, or 0 if its list has one entry.
            index = m_LastIndex < count ? m_LastIndex : 0;
            m_LastIndex = index + 1;
        }
        CrossFadeTo(animator, animations[static_cast<size_t>(index)], k_CrossFadeSeconds);
    }
    if (m_AttackSoundList.empty()) return;
    // Never the same swing twice in a row: a clip other than the last is drawn and moved to the front.
    if (m_AttackSoundList.size() > 1) {
        // Slot 0 holds the sound played last, so the draw starts at 1. If 2 is drawn from A, B, C,
        // the list becomes C, B, A and C plays; the next draw is between B and A. The stored list
        // itself is reordered.
        const int index = engine::Random::Range(1, static_cast<int>(m_AttackSoundList.size()));
        std::swap(m_AttackSoundList[0], m_AttackSoundList[static_cast<size_t>(index)]);
    }
    PlayOnBody(m_AttackSoundList[0].get(), m_AttackVolume);
}

void ArmsAnimator::Hit(engine::Vector3 position) {
    if (m_HitSoundList.empty()) return;
    // Without an audio manager the hit is silent, but the rest of the punch in Arms::Attack goes
    // on.
    auto* audio = Managers::AudioManager::Instance();
    if (!audio) return;
    const int index = engine::Random::Range(0, static_cast<int>(m_HitSoundList.size()));
    audio->PlayClipAtPoint(m_HitSoundList[static_cast<size_t>(index)].get(), position, 3.0f, 10.0f, m_HitVolume, 1.0f);
}

void ArmsAnimator::Draw() {
    engine::Animator* animator = Animator();
    if (!animator || !m_Draw || m_DrawAnimation.empty()) return;
    // SetSpeed may have left another speed, such as 0.8, and Arms does not call it again until the
    // arms are active.
    Items::SetAnimatorSpeed(animator, 1.0f);
    Items::PlayState(animator, m_DrawAnimation);
    PlayOnBody(m_DrawSound.get(), m_DrawVolume);
}

void ArmsAnimator::Hide() {
    engine::Animator* animator = Animator();
    if (!animator || !m_Hide || m_HideAnimation.empty()) return;
    // Deselect clears the active flag before calling this, so SetSpeed no longer runs and the
    // speed set here holds for the hide.
    Items::SetAnimatorSpeed(animator, 1.0f);
    CrossFadeTo(animator, m_HideAnimation, k_CrossFadeSeconds);
    // The last argument stops the emitter even when no hide sound is assigned. The early return
    // above skips this too.
    PlayOnBody(m_HideSound.get(), m_HideVolume, true);
}

void ArmsAnimator::Interact() {
    engine::Animator* animator = Animator();
    // Arms::Interact sets its waiting time by itself, so the wait applies even when nothing plays
    // here.
    if (!animator || !m_Interact || m_InteractAnimation.empty()) return;
    Items::SetAnimatorSpeed(animator, 1.0f);
    CrossFadeTo(animator, m_InteractAnimation, k_CrossFadeSeconds);
    PlayOnBody(m_InteractSound.get(), m_InteractVolume);
}

void ArmsAnimator::Vault() {
    engine::Animator* animator = Animator();
    // Leaving here affects only the arms' motion and sound; the controller's vault does not depend
    // on it.
    if (!animator || !m_Vault || m_VaultAnimation.empty()) return;
    Items::SetAnimatorSpeed(animator, 1.0f);
    CrossFadeTo(animator, m_VaultAnimation, k_CrossFadeSeconds);
    PlayOnBody(m_VaultSound.get(), m_VaultVolume);
}

// A switched-off action reports zero, so callers that wait for these lengths do not wait for a
// motion that never plays.
float ArmsAnimator::DrawAnimationLength() const { return m_Draw ? ClipLength(Animator(), m_DrawAnimation) : 0.0f; }
float ArmsAnimator::HideAnimationLength() const { return m_Hide ? ClipLength(Animator(), m_HideAnimation) : 0.0f; }
float ArmsAnimator::InteractAnimationLength() const {
    return m_Interact ? ClipLength(Animator(), m_InteractAnimation) : 0.0f;
}

}  // namespace Tarrow::Core::Weapons
