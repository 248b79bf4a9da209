// The animation phase of the frame: the world's animators and baked mesh animators, stepped together once a frame.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/BakedMeshAnimator.h"
#include "engine/core/Subsystem.h"

namespace engine {

// Steps every enabled animator of its world once a frame, in the animation phase (after routines, before
// LateUpdate), with the frame's game time; then every enabled baked mesh animator.
class AnimationSystem : public Subsystem {
public:
    static constexpr SubsystemOrder kFrameOrder = SubsystemOrder::Animation;
    void Animate() override;
    void Add(Animator& animator);
    void Remove(Animator& animator);
    std::size_t count() const { return m_Animators.size(); }
    void Add(BakedMeshAnimator& animator);
    void Remove(BakedMeshAnimator& animator);
    std::size_t bakedCount() const { return m_Baked.size(); }
    // True the first time a name missing from `baked` is asked for in this world: a crowd warns once, not per copy.
    bool FirstWarningAbout(const BakedAnimation& baked, const std::string& name);
    void OnObjectDestroyed(GameObject& object) override;
    // Counts the objects destroyed in this world: an animator checks its bones are alive only when it moved on.
    std::uint64_t destroyedCount() const { return m_DestroyedCount; }

private:
    std::vector<Ref<Animator>> m_Animators;
    std::vector<BakedMeshAnimator*> m_Baked;  // unordered: removal swaps the last into the gap
    // The events the baked copies passed this frame, by copy, sent once all have moved.
    std::vector<const AnimationEvent*> m_BakedEvents;
    std::vector<std::pair<Ref<BakedMeshAnimator>, std::size_t>> m_BakedEventSenders;  // copy, its events' end
    std::set<std::pair<int, std::string>> m_Warned;
    std::uint64_t m_DestroyedCount = 0;
};

}  // namespace engine
