/*
 * Turns the names a controller is written with into the hashes and indices used at run time, and
 * reports what does not fit as faults, each with a JSON pointer to its place. Build writes these
 * derived values and the load check at the end runs it on a controller whose fields were just
 * read; code that changes parameters, layers or states has to call it again. The look-ups by name
 * read the written names directly, so Build can use them while it works. The look-ups by hash read
 * what Build stored and depend on it having run.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/Reflection.h"
#include "engine/data/Data.h"

namespace engine {

// Unsigned arithmetic wraps on overflow, which the hash relies on; only the result is made signed.
// Empty text skips the loop and gives the start value, -2128831035 once signed.
std::int32_t AnimatorStringToHash(const std::string& text) {
    // FNV-1a: stable across runs and builds, so hashes may be kept in data.
    std::uint32_t hash = 2166136261u;
    // Bytes are read as unsigned char, because a signed char above 127 would be sign-extended and
    // give another hash on platforms where char is signed.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return static_cast<std::int32_t>(hash);
}

bool AnimatorController::Build(std::vector<Fault>& errors) {
    // The caller's list may already hold faults, so success is judged by growth and not by
    // emptiness. Checking goes on after a fault, so that one call lists them all.
    const std::size_t before = errors.size();
    // Counted before the checks, since even a build that ends in faults has rewritten hashes and
    // indices that animators may be bound to.
    ++m_BuildCount;
    auto fail = [&](std::string pointer, std::string message) { errors.push_back({std::move(pointer), std::move(message)}); };
    m_ParameterHashes.clear();
    std::set<std::string> parameterNames;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const auto& parameter = parameters[i];
        const std::string at = "/fields/parameters/" + std::to_string(i);
        if (parameter.name.empty()) fail(at, "a parameter needs a \"name\"");
        else if (!parameterNames.insert(parameter.name).second) fail(at + "/name", "parameter \"" + parameter.name + "\" defined twice");
        // Pushed for nameless and repeated parameters too: entry i has to belong to parameters[i],
        // because FindParameter returns a position in this list as an index into that one.
        m_ParameterHashes.push_back(AnimatorStringToHash(parameter.name));
    }
    if (layers.empty()) fail("/fields/layers", "a controller needs at least one layer");
    std::set<std::string> layerNames;
    for (std::size_t l = 0; l < layers.size(); ++l) {
        AnimatorControllerLayer& layer = layers[l];
        const std::string at = "/fields/layers/" + std::to_string(l);
        if (!layerNames.insert(layer.name).second) fail(at + "/name", "layer \"" + layer.name + "\" defined twice");
        // The finite test is needed beside the range, as NaN compares false with both bounds and
        // would pass.
        if (!std::isfinite(layer.defaultWeight) || layer.defaultWeight < 0 || layer.defaultWeight > 1)
            fail(at + "/defaultWeight", "a layer's weight is from 0 to 1");
        if (layer.states.empty()) fail(at + "/states", "layer \"" + layer.name + "\" has no states");
        // A fresh set for each layer: two layers may both have an "Idle", told apart by their full
        // path.
        std::set<std::string> stateNames;
        for (std::size_t s = 0; s < layer.states.size(); ++s) {
            AnimatorState& state = layer.states[s];
            const std::string stateAt = at + "/states/" + std::to_string(s);
            if (state.name.empty()) fail(stateAt, "a state needs a \"name\"");
            else if (!stateNames.insert(state.name).second)
                fail(stateAt + "/name", "state \"" + state.name + "\" defined twice in layer \"" + layer.name + "\"");
            state.nameHash = AnimatorStringToHash(state.name);
            // State "Run" in layer "Base Layer" gets the hash of "Base Layer.Run" here and that of
            // "Run" above, and FindState accepts either.
            state.fullPathHash = AnimatorStringToHash(layer.name + "." + state.name);
            if (!std::isfinite(state.speed)) fail(stateAt + "/speed", "a speed is a finite number");
            // Cleared first, so that a rebuild after speedParameter was emptied does not keep the
            // old index.
            state.speedParameterIndex = -1;
            if (!state.speedParameter.empty()) {
                state.speedParameterIndex = FindParameter(state.speedParameter);
                if (state.speedParameterIndex < 0)
                    fail(stateAt + "/speedParameter", "unknown parameter \"" + state.speedParameter + "\"");
                else if (parameters[static_cast<std::size_t>(state.speedParameterIndex)].type != AnimatorControllerParameterType::Float)
                    fail(stateAt + "/speedParameter", "speed parameter \"" + state.speedParameter + "\" is not a Float");
            }
        }
        // An empty defaultState means the first state, so 0 stands unless a name is found.
        layer.defaultStateIndex = 0;
        if (!layer.defaultState.empty()) {
            layer.defaultStateIndex = FindState(static_cast<int>(l), layer.defaultState);
            if (layer.defaultStateIndex < 0) {
                fail(at + "/defaultState", "no state \"" + layer.defaultState + "\" in layer \"" + layer.name + "\"");
                // Puts the index back to 0, so that the -1 of a failed look-up does not stay in
                // the field.
                layer.defaultStateIndex = 0;
            }
        }
        // A pass of its own, once the layer's states have been named and hashed; a transition may
        // lead to a state further down the list.
        for (std::size_t s = 0; s < layer.states.size(); ++s) {
            AnimatorState& state = layer.states[s];
            for (std::size_t t = 0; t < state.transitions.size(); ++t) {
                AnimatorStateTransition& transition = state.transitions[t];
                const std::string transitionAt = at + "/states/" + std::to_string(s) + "/transitions/" + std::to_string(t);
                // Searched in layer l alone, so a transition cannot lead into another layer. The
                // name may also be written as a "Layer.State" path.
                transition.destinationIndex = FindState(static_cast<int>(l), transition.destination);
                if (transition.destinationIndex < 0)
                    fail(transitionAt + "/destination", "no state \"" + transition.destination + "\" in layer \"" + layer.name + "\"");
                // With neither of the two, nothing would tell when the transition is due. An exit
                // time alone is enough, and so are conditions alone.
                if (!transition.hasExitTime && transition.conditions.empty())
                    fail(transitionAt, "a transition needs conditions or an exit time");
                if (!std::isfinite(transition.duration) || transition.duration < 0)
                    fail(transitionAt + "/duration", "a duration is 0 or more");
                // There is no upper limit: 2.5 passes, as normalised time may run beyond one
                // length of the state.
                if (!std::isfinite(transition.exitTime) || transition.exitTime < 0)
                    fail(transitionAt + "/exitTime", "an exit time is 0 or more");
                for (std::size_t c = 0; c < transition.conditions.size(); ++c) {
                    const AnimatorCondition& condition = transition.conditions[c];
                    const std::string conditionAt = transitionAt + "/conditions/" + std::to_string(c);
                    int index = FindParameter(condition.parameter);
                    if (index < 0) {
                        fail(conditionAt + "/parameter", "unknown parameter \"" + condition.parameter + "\"");
                        // Without a parameter there is no type to check, and -1 as an index would
                        // read outside the list.
                        continue;
                    }
                    auto type = parameters[static_cast<std::size_t>(index)].type;
                    bool flag = type == AnimatorControllerParameterType::Bool || type == AnimatorControllerParameterType::Trigger;
                    bool flagMode = condition.mode == AnimatorConditionMode::If || condition.mode == AnimatorConditionMode::IfNot;
                    // Both must be flags or both numbers. A Bool tested with Greater gives true
                    // against false and the first message; an Int tested with If gives false
                    // against true and the second.
                    if (flag != flagMode)
                        fail(conditionAt + "/mode", flag ? "a Bool or Trigger parameter is tested with If or IfNot"
                                                         : "a number parameter is tested with Greater, Less, Equals or NotEqual");
                    // Equals on a Float passes the test above, since both count as numbers, so it
                    // is refused here; computed floats seldom match a threshold exactly. An Int
                    // may use all four number modes.
                    if (type == AnimatorControllerParameterType::Float &&
                        (condition.mode == AnimatorConditionMode::Equals || condition.mode == AnimatorConditionMode::NotEqual))
                        fail(conditionAt + "/mode", "a Float parameter is tested with Greater or Less");
                }
            }
        }
    }
    return errors.size() == before;
}

// The linear search keeps the order in which clips are first met, which a set of pointers would
// lose. States without a clip are skipped, and the pointers stay owned by the states' references.
std::vector<AnimationClip*> AnimatorController::animationClips() const {
    std::vector<AnimationClip*> clips;
    for (const auto& layer : layers)
        for (const auto& state : layer.states)
            if (AnimationClip* clip = state.clip.get(); clip && std::find(clips.begin(), clips.end(), clip) == clips.end())
                clips.push_back(clip);
    return clips;
}

int AnimatorController::FindParameter(const std::string& name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// Finds nothing before the first Build, and after a change to parameters it answers from the old
// list until the next one. Should two names share a hash, the first wins.
int AnimatorController::FindParameter(std::int32_t nameHash) const {
    for (std::size_t i = 0; i < m_ParameterHashes.size(); ++i)
        if (m_ParameterHashes[i] == nameHash) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(int layer, const std::string& name) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[static_cast<std::size_t>(layer)].states;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    // Plain names were tried first, so a state really named "Base.Run" wins over the path to "Run"
    // in layer "Base".
    const std::string& layerName = layers[static_cast<std::size_t>(layer)].name;
    // For layer "Base", the name "Base.Run" has 8 characters, more than 5, and a dot at position
    // 4, so "Run" is looked up next. The length test keeps that position in range and leaves at
    // least one character after the dot. Each call gets a shorter name, so the recursion ends.
    if (name.size() > layerName.size() + 1 && name.starts_with(layerName) && name[layerName.size()] == '.')
        return FindState(layer, name.substr(layerName.size() + 1));
    return -1;
}

// One number serves for both the short name and the full path, so callers need not say which they
// hashed.
int AnimatorController::FindState(int layer, std::int32_t hash) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[static_cast<std::size_t>(layer)].states;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == hash || states[i].fullPathHash == hash) return static_cast<int>(i);
    return -1;
}

}  // namespace engine

TARROW_REFLECT_STRUCT(engine::AnimatorControllerParameter, [](auto& c) {
    TARROW_FIELD(name);
    TARROW_FIELD(type);
    TARROW_FIELD(defaultFloat);
    TARROW_FIELD(defaultInt);
    TARROW_FIELD(defaultBool);
});
TARROW_REFLECT_STRUCT(engine::AnimatorCondition, [](auto& c) {
    TARROW_FIELD(parameter);
    TARROW_FIELD(mode);
    TARROW_FIELD(threshold);
});
// Only written fields are listed; destinationIndex is left out because Build derives it. The same
// goes for the hashes and indices of the structs below.
TARROW_REFLECT_STRUCT(engine::AnimatorStateTransition, [](auto& c) {
    TARROW_FIELD(destination);
    TARROW_FIELD(conditions);
    TARROW_FIELD(hasExitTime);
    TARROW_FIELD(exitTime);
    TARROW_FIELD(duration);
    TARROW_FIELD(hasFixedDuration);
    TARROW_FIELD(offset);
});
TARROW_REFLECT_STRUCT(engine::AnimatorState, [](auto& c) {
    TARROW_FIELD(name);
    TARROW_FIELD(clip);
    TARROW_FIELD(speed);
    TARROW_FIELD(speedParameter);
    TARROW_FIELD(loop);
    TARROW_FIELD(transitions);
});
TARROW_REFLECT_STRUCT(engine::AnimatorControllerLayer, [](auto& c) {
    TARROW_FIELD(name);
    TARROW_FIELD(defaultWeight);
    TARROW_FIELD(defaultState);
    TARROW_FIELD(states);
});
TARROW_REFLECT(engine::AnimatorController, engine::Object, [](auto& c) {
    TARROW_FIELD(parameters);
    TARROW_FIELD(layers);
});

namespace {
// A controller file is checked and its look-ups built as soon as its fields are read; faults refuse the file.
const bool kControllerCheck = engine::RegisterAssetLoadCheck<engine::AnimatorController>(
    [](engine::AnimatorController& controller, engine::AssetCheck& check) {
        std::vector<engine::AnimatorController::Fault> faults;
        // The return value is not needed: the list starts empty, so whatever it holds afterwards
        // came from this build.
        controller.Build(faults);
        for (auto& fault : faults) check.Error(fault.pointer, std::move(fault.message));
    });
}  // namespace
