// The animation phase: the world's enabled animators, stepped one after another with the frame's game time.
#include "engine/anim/AnimationSystem.h"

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

void AnimationSystem::OnObjectDestroyed(GameObject&) { ++m_DestroyedCount; }

void AnimationSystem::Animate() {
    const float deltaTime = Time::deltaTime();
    std::erase_if(m_Animators, [](const Ref<Animator>& a) { return !a; });
    // By index: an event may enable or disable animators.
    for (std::size_t i = 0; i < m_Animators.size(); ++i)
        if (Animator* animator = m_Animators[i].get()) animator->Update(deltaTime);
}

}  // namespace engine
