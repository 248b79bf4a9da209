// The animator's transitions and cross-fades: those the caller asks for, and those a state's transitions take
// when their exit time and conditions hold.
#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/anim/internal/AnimatorInternal.h"

namespace engine {

using anim::HashText;
using anim::kEmptyStateLength;
using anim::WarnNoController;
using anim::WarnNoState;

void Animator::StartCrossFade(int layer, int state, float durationSeconds, float offsetSeconds) {
    LayerRun& run = m_Layers[static_cast<std::size_t>(layer)];
    // An interrupted cross-fade goes on from where it was heading.
    if (run.inTransition) run.current = run.next;
    // Written as a negation so that NaN, like zero and negative durations, switches at once
    // without a blend. A cross-fade started below thus has a duration above 0, which the divisions
    // by transitionDuration rely on.
    if (!(durationSeconds > 0)) {
        run.inTransition = false;
        run.next = {};
        run.current = {state, std::max(0.0f, offsetSeconds), true};
        return;
    }
    run.inTransition = true;
    run.transitionElapsed = 0;
    run.transitionDuration = durationSeconds;
    run.next = {state, std::max(0.0f, offsetSeconds), true};
}

void Animator::CrossFade(const std::string& stateName, float normalizedTransitionDuration, int layer, float normalizedTimeOffset) {
    if (!EnsureBound()) return WarnNoController(gameObject(), "CrossFade");
    int state = -1;
    int l = LayerOfState(stateName, layer, state);
    if (l < 0) return WarnNoState(gameObject(), "CrossFade", stateName, layer, *Controller());
    const LayerRun& run = m_Layers[static_cast<std::size_t>(l)];
    // While a fade is under way, StartCrossFade makes its target the new source, so the duration
    // is measured against that state and not the one fading out.
    const Playback& source = run.inTransition ? run.next : run.current;
    float sourceLength = source.state >= 0 ? StateLength(l, source.state) : kEmptyStateLength;
    float offset = std::isfinite(normalizedTimeOffset) ? normalizedTimeOffset : 0.0f;
    // The duration counts in source lengths and the offset in destination lengths: 0.25 from a 2 s
    // state fades for 0.5 s, and an offset of 0.5 into a 3 s state starts it at 1.5 s.
    StartCrossFade(l, state, normalizedTransitionDuration * sourceLength, offset * StateLength(l, state));
}

void Animator::CrossFade(std::int32_t stateHash, float normalizedTransitionDuration, int layer, float normalizedTimeOffset) {
    if (!EnsureBound()) return WarnNoController(gameObject(), "CrossFade");
    int state = -1;
    int l = LayerOfState(stateHash, layer, state);
    if (l < 0) return WarnNoState(gameObject(), "CrossFade", HashText(stateHash), layer, *Controller());
    const LayerRun& run = m_Layers[static_cast<std::size_t>(l)];
    const Playback& source = run.inTransition ? run.next : run.current;
    float sourceLength = source.state >= 0 ? StateLength(l, source.state) : kEmptyStateLength;
    float offset = std::isfinite(normalizedTimeOffset) ? normalizedTimeOffset : 0.0f;
    StartCrossFade(l, state, normalizedTransitionDuration * sourceLength, offset * StateLength(l, state));
}

void Animator::CrossFadeInFixedTime(const std::string& stateName, float fixedTransitionDuration, int layer, float fixedTimeOffset) {
    if (!EnsureBound()) return WarnNoController(gameObject(), "CrossFadeInFixedTime");
    int state = -1;
    int l = LayerOfState(stateName, layer, state);
    if (l < 0) return WarnNoState(gameObject(), "CrossFadeInFixedTime", stateName, layer, *Controller());
    // Both values are already in seconds, so no state length enters. StartCrossFade raises a
    // negative offset to 0.
    StartCrossFade(l, state, fixedTransitionDuration, std::isfinite(fixedTimeOffset) ? fixedTimeOffset : 0.0f);
}

void Animator::CrossFadeInFixedTime(std::int32_t stateHash, float fixedTransitionDuration, int layer, float fixedTimeOffset) {
    if (!EnsureBound()) return WarnNoController(gameObject(), "CrossFadeInFixedTime");
    int state = -1;
    int l = LayerOfState(stateHash, layer, state);
    if (l < 0) return WarnNoState(gameObject(), "CrossFadeInFixedTime", HashText(stateHash), layer, *Controller());
    StartCrossFade(l, state, fixedTransitionDuration, std::isfinite(fixedTimeOffset) ? fixedTimeOffset : 0.0f);
}

// All conditions must hold, and an empty list holds, which lets a transition go on its exit time
// alone. Nothing is changed here: TakeTransitions uses up the triggers once the transition is sure
// to be taken.
bool Animator::ConditionsHold(const AnimatorStateTransition& transition) const {
    const AnimatorController& controller = *Controller();
    for (const AnimatorCondition& condition : transition.conditions) {
        int index = controller.FindParameter(condition.parameter);
        // An unknown parameter blocks the transition whatever the mode, IfNot and NotEqual
        // included.
        if (index < 0) return false;
        const ParameterValue& value = m_Parameters[static_cast<std::size_t>(index)];
        auto type = controller.parameters[static_cast<std::size_t>(index)].type;
        // Int values are compared as floats because the threshold is shared by both number types.
        // Equals and NotEqual compare exactly, with no tolerance.
        float number = type == AnimatorControllerParameterType::Int ? static_cast<float>(value.intValue) : value.floatValue;
        bool holds = false;
        switch (condition.mode) {
            case AnimatorConditionMode::If: holds = value.boolValue; break;
            case AnimatorConditionMode::IfNot: holds = !value.boolValue; break;
            case AnimatorConditionMode::Greater: holds = number > condition.threshold; break;
            case AnimatorConditionMode::Less: holds = number < condition.threshold; break;
            case AnimatorConditionMode::Equals: holds = number == condition.threshold; break;
            case AnimatorConditionMode::NotEqual: holds = number != condition.threshold; break;
        }
        if (!holds) return false;
    }
    return true;
}

void Animator::TakeTransitions(int layer, float previousNormalized) {
    LayerRun& run = m_Layers[static_cast<std::size_t>(layer)];
    // A layer already cross-fading takes no further transition of its own; only a caller's Play or
    // cross-fade can interrupt it.
    if (run.inTransition || run.current.state < 0) return;
    const AnimatorController& controller = *Controller();
    const AnimatorState& state = controller.layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(run.current.state)];
    const float length = StateLength(layer, run.current.state);
    const float normalized = run.current.time / length;
    // The list order is the priority: the first transition that passes its tests is taken.
    for (const AnimatorStateTransition& transition : state.transitions) {
        if (transition.destinationIndex < 0) continue;
        if (transition.hasExitTime) {
            // With exitTime 0.75, a step from 1.7 to 1.8 compares floor(1.05) = 1 with floor(0.95)
            // = 0 and has reached it; from 1.8 to 1.9 both floors are 1 and it has not. The second
            // test catches a step that begins right on the exit time, such as exitTime 0 and a
            // step from 0 to 0.1.
            bool reached;
            if (state.loop && transition.exitTime < 1)
                // Each pass reaches the exit time once.
                reached = std::floor(normalized - transition.exitTime) > std::floor(previousNormalized - transition.exitTime) ||
                          (previousNormalized <= transition.exitTime && normalized >= transition.exitTime);
            else
                reached = normalized >= transition.exitTime;
            // In the looping case the conditions must hold in the very step that crosses the exit
            // time. In the other case the time stays past it as playback runs on, so conditions
            // that come true later still count.
            if (!reached) continue;
        }
        if (!ConditionsHold(transition)) continue;
        // The transition uses up the triggers it tested.
        for (const AnimatorCondition& condition : transition.conditions) {
            int index = controller.FindParameter(condition.parameter);
            if (index >= 0 && controller.parameters[static_cast<std::size_t>(index)].type == AnimatorControllerParameterType::Trigger)
                m_Parameters[static_cast<std::size_t>(index)].boolValue = false;
        }
        const float duration = transition.hasFixedDuration ? transition.duration : transition.duration * length;
        StartCrossFade(layer, transition.destinationIndex, duration,
                       transition.offset * StateLength(layer, transition.destinationIndex));
        // One transition per call: once StartCrossFade has run, `state` and `length` may describe
        // a state the layer has already left.
        return;
    }
}

}  // namespace engine
