// The animation phase of the frame: the world's animators, stepped together once a frame.
#pragma once

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"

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

private:
    std::vector<Ref<Animator>> m_Animators;
};

}  // namespace engine
