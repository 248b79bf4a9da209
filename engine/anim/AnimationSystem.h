// The animation phase of the frame: the world's animators, stepped together once a frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Subsystem.h"

namespace engine {

// Steps every enabled animator of its world once a frame, in the animation phase (after routines, before
// LateUpdate), with the frame's game time.
class AnimationSystem : public Subsystem {
public:
    static constexpr SubsystemOrder kFrameOrder = SubsystemOrder::Animation;
    void Animate() override;
    void Add(Animator& animator);
    void Remove(Animator& animator);
    std::size_t count() const { return m_Animators.size(); }
    void OnObjectDestroyed(GameObject& object) override;
    // Counts the objects destroyed in this world: an animator checks its bones are alive only when it moved on.
    std::uint64_t destroyedCount() const { return m_DestroyedCount; }

private:
    std::vector<Ref<Animator>> m_Animators;
    std::uint64_t m_DestroyedCount = 0;
};

}  // namespace engine
