// The animator's life: binding to its controller (parameters and layers at their defaults), enabling and
// disabling, and the frame step that runs states, transitions, pose and events in that order.
#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace engine {

// Only hashes are compared, so either form of the name costs one hash.
bool AnimatorStateInfo::IsName(const std::string& name) const {
    const std::int32_t hash = AnimatorStringToHash(name);
    return hash == shortNameHash || hash == fullPathHash;
}

// ---- binding ---------------------------------------------------------------------------------------------

bool Animator::EnsureBound() {
    const AnimatorController* controller = Controller();
    // The build count catches a controller rebuilt in place: the pointer is the same, but indexes
    // and bindings may not be. Rebinding then puts parameters and states back to their defaults.
    if (m_Bound && controller == m_BoundController && controller && controller->buildCount() == m_BoundBuild) return true;
    if (!m_Bound && !controller && !m_BoundController) return false;
    Unbind();
    m_BoundController = controller;
    if (!controller) return false;
    m_BoundBuild = controller->buildCount();
    m_Bound = true;
    m_Parameters.assign(controller->parameters.size(), {});
    for (std::size_t i = 0; i < controller->parameters.size(); ++i) {
        const auto& parameter = controller->parameters[i];
        m_Parameters[i] = {parameter.defaultFloat, parameter.defaultInt, parameter.defaultBool};
    }
    m_Layers.assign(controller->layers.size(), {});
    for (std::size_t l = 0; l < controller->layers.size(); ++l) {
        const auto& layer = controller->layers[l];
        // The first layer starts at full weight whatever its default weight says.
        m_Layers[l].weight = l == 0 ? 1.0f : layer.defaultWeight;
        // State -1 marks a layer without states; Update tests for it before asking for a length.
        m_Layers[l].current = {layer.states.empty() ? -1 : layer.defaultStateIndex, 0, true};
    }
    // Bound after every layer is set up (float curves look parameters up); the map's entries stay where they are.
    m_StateBindings.assign(controller->layers.size(), {});
    // States without a clip get a null entry, so a state's index also finds its binding.
    for (std::size_t l = 0; l < controller->layers.size(); ++l)
        for (const auto& state : controller->layers[l].states)
            m_StateBindings[l].push_back(state.clip ? &BindingOf(*state.clip) : nullptr);
    return true;
}

// Drops everything derived from the controller and the hierarchy. The state bindings point into
// the clip bindings, so the two must be cleared together.
void Animator::Unbind() {
    m_Bound = false;
    m_BoundController = nullptr;
    m_Layers.clear();
    m_Parameters.clear();
    m_Bindings.clear();
    m_TopBindings.clear();
    m_TopBindingsDirty = true;
    // The largest value stands for "not checked yet", so the next comparison with the destroyed
    // count won't match.
    m_CheckedAt = ~std::uint64_t{0};
    m_ClipBindings.clear();
    m_StateBindings.clear();
    m_Events.clear();
}

void Animator::Rebind() {
    // The pose the transforms have now is the new rest pose.
    Unbind();
    // Unbinding first is what makes EnsureBound do the full work instead of returning early.
    EnsureBound();
}

void Animator::OnEnable() {
    m_System = &gameObject().world().GetSubsystem<AnimationSystem>();
    m_System->Add(*this);
}

void Animator::OnDisable() {
    // The system is looked up again and tested for null, so disabling also works in a world
    // without one.
    if (AnimationSystem* system = gameObject().world().FindSubsystem<AnimationSystem>()) system->Remove(*this);
    m_System = nullptr;
    // When the state is kept, the bindings, times and parameters stay, and the next Update goes on
    // from them.
    if (!keepAnimatorStateOnDisable) {
        // Back to the rest pose and the default states, as a fresh animator starts.
        for (Binding& binding : m_Bindings) {
            // Transforms destroyed since they were bound are skipped.
            Transform* target = binding.target.get();
            if (!target) continue;
            if (binding.property == AnimatedProperty::Position) target->SetLocalPosition(Vector3(binding.rest));
            else if (binding.property == AnimatedProperty::Scale) target->SetLocalScale(Vector3(binding.rest));
            else target->SetLocalRotation({binding.rest.x, binding.rest.y, binding.rest.z, binding.rest.w});
        }
        // Must follow the loop, as it clears the bindings that hold the rest pose.
        Unbind();
    }
}

// ---- stepping --------------------------------------------------------------------------------------------

void Animator::Update(float deltaTime) {
    if (!EnsureBound()) return;
    if (cullingMode == AnimatorCullingMode::CullCompletely && !m_Visible) return;
    // A bad delta becomes a step of zero, not an early return: transitions are still tested and
    // the pose is still written. A negative speed is let through, so step can be negative.
    if (!std::isfinite(deltaTime) || deltaTime < 0) deltaTime = 0;
    const float step = deltaTime * (std::isfinite(speed) ? speed : 0.0f);
    m_Events.clear();
    for (std::size_t l = 0; l < m_Layers.size(); ++l) {
        LayerRun& run = m_Layers[l];
        const int layer = static_cast<int>(l);
        // Taken before advancing, so that TakeTransitions knows where this step began: 1.5 s into
        // a 2 s state is 0.75.
        float previous = run.current.state >= 0 ? run.current.time / StateLength(layer, run.current.state) : 0.0f;
        Advance(layer, run.current, step);
        if (run.inTransition) {
            Advance(layer, run.next, step);
            // The absolute value lets a cross-fade finish when playback runs backwards. With a
            // duration of 0.25 and steps of 0.1, it ends on the third step.
            run.transitionElapsed += std::fabs(step);
            if (run.transitionElapsed >= run.transitionDuration) {
                run.current = run.next;
                run.next = {};
                run.inTransition = false;
                // The old value belonged to the state just left, so it is worked out again for the
                // one taking over.
                previous = run.current.time / StateLength(layer, run.current.state);
            }
        }
        TakeTransitions(layer, previous);
    }
    // Written once, after every layer has settled its state. An unseen animator may skip this, yet
    // its events are still delivered below.
    if (!(cullingMode == AnimatorCullingMode::CullUpdateTransforms && !m_Visible)) SamplePose();
    if (m_Events.empty()) return;
    // Delivered last: a receiver may change this animator or its object.
    std::vector<const AnimationEvent*> events;
    // Moving the list out lets a receiver call Update or Rebind, which clear m_Events, without
    // disturbing this loop.
    events.swap(m_Events);
    // Tested before each event, since a receiver may destroy the object; the remaining events are
    // then dropped. The loop reads only locals, no members of the animator.
    Ref<GameObject> self = &gameObject();
    for (const AnimationEvent* event : events) {
        if (!self) break;
        self->SendMessage(event->functionName, event->argument, SendMessageOptions::DontRequireReceiver);
    }
}

}  // namespace engine

// Just the settings are registered; playback state is set up by EnsureBound.
TARROW_REFLECT(engine::Animator, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(runtimeAnimatorController);
    TARROW_FIELD(speed);
    TARROW_FIELD(cullingMode);
    TARROW_FIELD(keepAnimatorStateOnDisable);
});
