// The animation phase: the world's enabled animators, stepped one after another with the frame's game time.
#include "engine/anim/AnimationSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

void AnimationSystem::Add(Animator& animator) {
    for (const auto& existing : m_Animators)
        if (existing.get() == &animator) return;
    m_Animators.emplace_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
    std::erase_if(m_Animators, [&](const Ref<Animator>& a) { return !a || a.get() == &animator; });
}

void AnimationSystem::Add(BakedMeshAnimator& animator) {
    if (animator.m_SystemIndex >= 0) return;
    animator.m_SystemIndex = static_cast<int>(m_Baked.size());
    m_Baked.push_back(&animator);
}

void AnimationSystem::Remove(BakedMeshAnimator& animator) {
    const int index = animator.m_SystemIndex;
    if (index < 0 || index >= static_cast<int>(m_Baked.size()) || m_Baked[static_cast<std::size_t>(index)] != &animator) return;
    m_Baked[static_cast<std::size_t>(index)] = m_Baked.back();
    m_Baked[static_cast<std::size_t>(index)]->m_SystemIndex = index;
    m_Baked.pop_back();
    animator.m_SystemIndex = -1;
}

bool AnimationSystem::FirstWarningAbout(const BakedAnimation& baked, const std::string& name) {
    return m_Warned.emplace(baked.GetInstanceID(), name).second;
}

void AnimationSystem::OnObjectDestroyed(GameObject&) { ++m_DestroyedCount; }

void AnimationSystem::Animate() {
    const float deltaTime = Time::deltaTime();
    std::erase_if(m_Animators, [](const Ref<Animator>& a) { return !a; });
    // By index: an event may enable or disable animators.
    for (std::size_t i = 0; i < m_Animators.size(); ++i)
        if (Animator* animator = m_Animators[i].get()) animator->Update(deltaTime);
    // Baked ones only move their clip time (the renderer reads it); the events they pass go out once all have
    // moved, since a receiver may enable or disable copies.
    m_BakedEvents.clear();
    m_BakedEventSenders.clear();
    for (BakedMeshAnimator* baked : m_Baked) {
        const std::size_t before = m_BakedEvents.size();
        baked->Step(deltaTime, &m_BakedEvents);
        if (m_BakedEvents.size() != before) m_BakedEventSenders.emplace_back(baked, m_BakedEvents.size());
    }
    std::size_t first = 0;
    for (std::size_t s = 0; s < m_BakedEventSenders.size(); ++s) {
        const auto& [sender, end] = m_BakedEventSenders[s];
        for (std::size_t e = first; e < end && sender && sender->isActiveAndEnabled(); ++e)
            sender->gameObject().SendMessage(m_BakedEvents[e]->functionName, m_BakedEvents[e]->argument,
                                             SendMessageOptions::DontRequireReceiver);
        first = end;
    }
}

}  // namespace engine
