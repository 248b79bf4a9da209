#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// A state without a clip lasts this long, so that exit times on it still mean something.
constexpr float kEmptyStateLength = 1.0f;
// Passes of a looping clip whose events one step fires at most (a huge step on a tiny clip stays bounded).
constexpr int kMaxEventPassesPerStep = 1000;

Transform* FindPath(Transform& root, const std::string& path) {
    if (path.empty()) return &root;
    Transform* at = &root;
    std::size_t start = 0;
    while (at && start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string_view part(path.data() + start, end - start);
        Transform* found = nullptr;
        for (Transform* child : at->children())
            if (child->gameObject().name == part) {
                found = child;
                break;
            }
        at = found;
        start = end + 1;
        if (end == path.size()) break;
    }
    return at;
}

Vector4 ReadProperty(const Transform& transform, AnimatedProperty property) {
    switch (property) {
        case AnimatedProperty::Position: return Vector4(transform.localPosition(), 0);
        case AnimatedProperty::Scale: return Vector4(transform.localScale(), 0);
        case AnimatedProperty::Rotation: {
            Quaternion q = transform.localRotation();
            return {q.x, q.y, q.z, q.w};
        }
    }
    return {};
}

}  // namespace

bool AnimatorStateInfo::IsName(const std::string& name) const {
    const std::int32_t hash = AnimatorStringToHash(name);
    return hash == shortNameHash || hash == fullPathHash;
}

// ---- binding ---------------------------------------------------------------------------------------------

bool Animator::EnsureBound() {
    const AnimatorController* controller = Controller();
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
        m_Layers[l].weight = l == 0 ? 1.0f : layer.defaultWeight;
        m_Layers[l].current = {layer.states.empty() ? -1 : layer.defaultStateIndex, 0, true};
    }
    // Bound after every layer is set up (float curves look parameters up); the map's entries stay where they are.
    m_StateBindings.assign(controller->layers.size(), {});
    for (std::size_t l = 0; l < controller->layers.size(); ++l)
        for (const auto& state : controller->layers[l].states)
            m_StateBindings[l].push_back(state.clip ? &BindingOf(*state.clip) : nullptr);
    return true;
}

void Animator::Unbind() {
    m_Bound = false;
    m_BoundController = nullptr;
    m_Layers.clear();
    m_Parameters.clear();
    m_Bindings.clear();
    m_TopBindings.clear();
    m_TopBindingsDirty = true;
    m_CheckedAt = ~std::uint64_t{0};
    m_ClipBindings.clear();
    m_StateBindings.clear();
    m_Events.clear();
}

void Animator::Rebind() {
    // The pose the transforms have now is the new rest pose.
    Unbind();
    EnsureBound();
}

Animator::ClipBinding& Animator::BindingOf(const AnimationClip& clip) {
    auto found = m_ClipBindings.find(&clip);
    if (found != m_ClipBindings.end()) return found->second;
    ClipBinding& binding = m_ClipBindings[&clip];
    for (const TransformCurve& curve : clip.curves) {
        Transform* target = FindPath(transform(), curve.path);
        int slot = -1;
        if (target) {
            for (std::size_t i = 0; i < m_Bindings.size(); ++i)
                if (m_Bindings[i].raw == target && m_Bindings[i].property == curve.property) slot = static_cast<int>(i);
            if (slot < 0) {
                Binding added;
                added.target = target;
                added.raw = target;
                added.property = curve.property;
                added.rest = ReadProperty(*target, curve.property);
                m_Bindings.push_back(added);
                slot = static_cast<int>(m_Bindings.size() - 1);
                m_TopBindingsDirty = true;
            }
        }
        binding.curveSlots.push_back(slot);
    }
    binding.sharedTimes = clip.curves.empty() ? nullptr : &clip.curves.front().times;
    for (const TransformCurve& curve : clip.curves)
        if (curve.times != clip.curves.front().times || curve.values.size() != curve.times.size()) binding.sharedTimes = nullptr;
    for (const FloatCurve& curve : clip.floatCurves) {
        const AnimatorController* controller = Controller();
        int index = controller ? controller->FindParameter(curve.property) : -1;
        if (index >= 0 && controller->parameters[static_cast<std::size_t>(index)].type != AnimatorControllerParameterType::Float)
            index = -1;
        binding.floatSlots.push_back(index);
    }
    return binding;
}

void Animator::OnEnable() {
    m_System = &gameObject().world().GetSubsystem<AnimationSystem>();
    m_System->Add(*this);
}

void Animator::OnDisable() {
    if (AnimationSystem* system = gameObject().world().FindSubsystem<AnimationSystem>()) system->Remove(*this);
    m_System = nullptr;
    if (!keepAnimatorStateOnDisable) {
        // Back to the rest pose and the default states, as a fresh animator starts.
        for (Binding& binding : m_Bindings) {
            Transform* target = binding.target.get();
            if (!target) continue;
            if (binding.property == AnimatedProperty::Position) target->SetLocalPosition(Vector3(binding.rest));
            else if (binding.property == AnimatedProperty::Scale) target->SetLocalScale(Vector3(binding.rest));
            else target->SetLocalRotation({binding.rest.x, binding.rest.y, binding.rest.z, binding.rest.w});
        }
        Unbind();
    }
}

// ---- states ----------------------------------------------------------------------------------------------

std::vector<AnimationClip*> Animator::animationClips() const {
    const AnimatorController* controller = Controller();
    return controller ? controller->animationClips() : std::vector<AnimationClip*>{};
}

float Animator::StateLength(int layer, int state) const {
    const AnimatorState& s = Controller()->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    const AnimationClip* clip = s.clip.get();
    return clip && clip->length > 0 ? clip->length : kEmptyStateLength;
}

float Animator::StateSpeed(int layer, int state) const {
    const AnimatorState& s = Controller()->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    float multiplier = s.speedParameterIndex >= 0 ? m_Parameters[static_cast<std::size_t>(s.speedParameterIndex)].floatValue : 1.0f;
    return s.speed * multiplier;
}

AnimatorStateInfo Animator::InfoOf(int layer, const Playback& playback) const {
    AnimatorStateInfo info;
    if (playback.state < 0) return info;
    const AnimatorControllerLayer& l = Controller()->layers[static_cast<std::size_t>(layer)];
    const AnimatorState& s = l.states[static_cast<std::size_t>(playback.state)];
    info.shortNameHash = s.nameHash;
    info.fullPathHash = s.fullPathHash;
    info.length = StateLength(layer, playback.state);
    info.normalizedTime = playback.time / info.length;
    info.speed = s.speed;
    info.speedMultiplier = s.speedParameterIndex >= 0 ? m_Parameters[static_cast<std::size_t>(s.speedParameterIndex)].floatValue : 1.0f;
    info.loop = s.loop;
    return info;
}

int Animator::LayerOfState(const std::string& name, int layer, int& state) {
    const AnimatorController* controller = Controller();
    const int count = static_cast<int>(controller->layers.size());
    for (int l = layer < 0 ? 0 : layer; l < (layer < 0 ? count : std::min(layer + 1, count)); ++l) {
        state = controller->FindState(l, name);
        if (state >= 0) return l;
    }
    return -1;
}

int Animator::LayerOfState(std::int32_t hash, int layer, int& state) {
    const AnimatorController* controller = Controller();
    const int count = static_cast<int>(controller->layers.size());
    for (int l = layer < 0 ? 0 : layer; l < (layer < 0 ? count : std::min(layer + 1, count)); ++l) {
        state = controller->FindState(l, hash);
        if (state >= 0) return l;
    }
    return -1;
}

namespace {
void WarnNoController(const GameObject& object, const char* operation) {
    Log::Warning("Animator on \"{}\": {} without an animator controller", object.name, operation);
}
void WarnNoState(const GameObject& object, const char* operation, const std::string& state, int layer,
                 const AnimatorController& controller) {
    if (layer >= 0 && layer >= static_cast<int>(controller.layers.size()))
        Log::Warning("Animator on \"{}\": {}: controller \"{}\" has no layer {}", object.name, operation, controller.name, layer);
    else
        Log::Warning("Animator on \"{}\": {}: no state \"{}\" in controller \"{}\"", object.name, operation, state,
                     controller.name);
}
std::string HashText(std::int32_t hash) { return "#" + std::to_string(hash); }
}  // namespace

void Animator::StartState(int layer, int state, float normalizedTime) {
    LayerRun& run = m_Layers[static_cast<std::size_t>(layer)];
    const bool keep = std::isinf(normalizedTime) && normalizedTime < 0 && run.current.state == state && !run.inTransition;
    run.inTransition = false;
    run.next = {};
    if (keep) return;
    float start = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
    run.current = {state, start * StateLength(layer, state), true};
}

void Animator::StartCrossFade(int layer, int state, float durationSeconds, float offsetSeconds) {
    LayerRun& run = m_Layers[static_cast<std::size_t>(layer)];
    // An interrupted cross-fade goes on from where it was heading.
    if (run.inTransition) run.current = run.next;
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

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    if (!EnsureBound()) return WarnNoController(gameObject(), "Play");
    int state = -1;
    int l = LayerOfState(stateName, layer, state);
    if (l < 0) return WarnNoState(gameObject(), "Play", stateName, layer, *Controller());
    StartState(l, state, normalizedTime);
}

void Animator::Play(std::int32_t stateHash, int layer, float normalizedTime) {
    if (!EnsureBound()) return WarnNoController(gameObject(), "Play");
    int state = -1;
    int l = LayerOfState(stateHash, layer, state);
    if (l < 0) return WarnNoState(gameObject(), "Play", HashText(stateHash), layer, *Controller());
    StartState(l, state, normalizedTime);
}

void Animator::CrossFade(const std::string& stateName, float normalizedTransitionDuration, int layer, float normalizedTimeOffset) {
    if (!EnsureBound()) return WarnNoController(gameObject(), "CrossFade");
    int state = -1;
    int l = LayerOfState(stateName, layer, state);
    if (l < 0) return WarnNoState(gameObject(), "CrossFade", stateName, layer, *Controller());
    const LayerRun& run = m_Layers[static_cast<std::size_t>(l)];
    const Playback& source = run.inTransition ? run.next : run.current;
    float sourceLength = source.state >= 0 ? StateLength(l, source.state) : kEmptyStateLength;
    float offset = std::isfinite(normalizedTimeOffset) ? normalizedTimeOffset : 0.0f;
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
    StartCrossFade(l, state, fixedTransitionDuration, std::isfinite(fixedTimeOffset) ? fixedTimeOffset : 0.0f);
}

void Animator::CrossFadeInFixedTime(std::int32_t stateHash, float fixedTransitionDuration, int layer, float fixedTimeOffset) {
    if (!EnsureBound()) return WarnNoController(gameObject(), "CrossFadeInFixedTime");
    int state = -1;
    int l = LayerOfState(stateHash, layer, state);
    if (l < 0) return WarnNoState(gameObject(), "CrossFadeInFixedTime", HashText(stateHash), layer, *Controller());
    StartCrossFade(l, state, fixedTransitionDuration, std::isfinite(fixedTimeOffset) ? fixedTimeOffset : 0.0f);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) {
    if (!EnsureBound() || layer < 0 || layer >= static_cast<int>(m_Layers.size())) return {};
    return InfoOf(layer, m_Layers[static_cast<std::size_t>(layer)].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) {
    if (!EnsureBound() || layer < 0 || layer >= static_cast<int>(m_Layers.size())) return {};
    const LayerRun& run = m_Layers[static_cast<std::size_t>(layer)];
    return run.inTransition ? InfoOf(layer, run.next) : AnimatorStateInfo{};
}

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int layer) {
    if (!EnsureBound() || layer < 0 || layer >= static_cast<int>(m_Layers.size())) return {};
    const LayerRun& run = m_Layers[static_cast<std::size_t>(layer)];
    if (!run.inTransition) return {};
    return {std::clamp(run.transitionElapsed / run.transitionDuration, 0.0f, 1.0f), run.transitionDuration};
}

bool Animator::IsInTransition(int layer) {
    if (!EnsureBound() || layer < 0 || layer >= static_cast<int>(m_Layers.size())) return false;
    return m_Layers[static_cast<std::size_t>(layer)].inTransition;
}

bool Animator::HasState(int layer, std::int32_t stateHash) {
    return EnsureBound() && Controller()->FindState(layer, stateHash) >= 0;
}

int Animator::layerCount() { return EnsureBound() ? static_cast<int>(m_Layers.size()) : 0; }

int Animator::GetLayerIndex(const std::string& layerName) {
    if (!EnsureBound()) return -1;
    const auto& layers = Controller()->layers;
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == layerName) return static_cast<int>(i);
    return -1;
}

float Animator::GetLayerWeight(int layer) {
    if (!EnsureBound() || layer < 0 || layer >= static_cast<int>(m_Layers.size())) return 0;
    return m_Layers[static_cast<std::size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (!EnsureBound() || layer < 0 || layer >= static_cast<int>(m_Layers.size())) {
        Log::Warning("Animator on \"{}\": SetLayerWeight: no layer {}", gameObject().name, layer);
        return;
    }
    m_Layers[static_cast<std::size_t>(layer)].weight = std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
}

// ---- parameters ------------------------------------------------------------------------------------------

std::string Animator::ParameterName(const std::string& name, std::int32_t hash) const {
    if (!name.empty()) return name;
    if (const AnimatorController* controller = Controller()) {
        int index = controller->FindParameter(hash);
        if (index >= 0) return controller->parameters[static_cast<std::size_t>(index)].name;
    }
    return HashText(hash);
}

int Animator::ParameterIndex(const std::string& name, std::int32_t hash, AnimatorControllerParameterType type,
                             const char* what) {
    if (!EnsureBound()) {
        WarnNoController(gameObject(), what);
        return -1;
    }
    const AnimatorController& controller = *Controller();
    int index = name.empty() ? controller.FindParameter(hash) : controller.FindParameter(name);
    if (index < 0) {
        Log::Warning("Animator on \"{}\": {}: no parameter \"{}\" in controller \"{}\"", gameObject().name, what,
                     ParameterName(name, hash), controller.name);
        return -1;
    }
    auto actual = controller.parameters[static_cast<std::size_t>(index)].type;
    if (actual != type) {
        auto typeName = [](AnimatorControllerParameterType t) {
            switch (t) {
                case AnimatorControllerParameterType::Float: return "Float";
                case AnimatorControllerParameterType::Int: return "Int";
                case AnimatorControllerParameterType::Bool: return "Bool";
                case AnimatorControllerParameterType::Trigger: return "Trigger";
            }
            return "?";
        };
        Log::Warning("Animator on \"{}\": {}: parameter \"{}\" is a {}, not a {}", gameObject().name, what,
                     ParameterName(name, hash), typeName(actual), typeName(type));
        return -1;
    }
    return index;
}

#define TARROW_PARAMETER_ACCESS(Setter, Getter, Type, Kind, member)                                                  \
    void Animator::Setter(const std::string& name, Type value) {                                                      \
        int i = ParameterIndex(name, 0, AnimatorControllerParameterType::Kind, #Setter);                           \
        if (i >= 0) m_Parameters[static_cast<std::size_t>(i)].member = value;                                        \
    }                                                                                                                 \
    void Animator::Setter(std::int32_t hash, Type value) {                                                            \
        int i = ParameterIndex({}, hash, AnimatorControllerParameterType::Kind, #Setter);                          \
        if (i >= 0) m_Parameters[static_cast<std::size_t>(i)].member = value;                                        \
    }                                                                                                                 \
    Type Animator::Getter(const std::string& name) {                                                                  \
        int i = ParameterIndex(name, 0, AnimatorControllerParameterType::Kind, #Getter);                           \
        return i >= 0 ? m_Parameters[static_cast<std::size_t>(i)].member : Type{};                                   \
    }                                                                                                                 \
    Type Animator::Getter(std::int32_t hash) {                                                                        \
        int i = ParameterIndex({}, hash, AnimatorControllerParameterType::Kind, #Getter);                          \
        return i >= 0 ? m_Parameters[static_cast<std::size_t>(i)].member : Type{};                                   \
    }

TARROW_PARAMETER_ACCESS(SetFloat, GetFloat, float, Float, floatValue)
TARROW_PARAMETER_ACCESS(SetInteger, GetInteger, int, Int, intValue)
TARROW_PARAMETER_ACCESS(SetBool, GetBool, bool, Bool, boolValue)
#undef TARROW_PARAMETER_ACCESS

void Animator::SetTrigger(const std::string& name) {
    int i = ParameterIndex(name, 0, AnimatorControllerParameterType::Trigger, "SetTrigger");
    if (i >= 0) m_Parameters[static_cast<std::size_t>(i)].boolValue = true;
}
void Animator::SetTrigger(std::int32_t hash) {
    int i = ParameterIndex({}, hash, AnimatorControllerParameterType::Trigger, "SetTrigger");
    if (i >= 0) m_Parameters[static_cast<std::size_t>(i)].boolValue = true;
}
void Animator::ResetTrigger(const std::string& name) {
    int i = ParameterIndex(name, 0, AnimatorControllerParameterType::Trigger, "ResetTrigger");
    if (i >= 0) m_Parameters[static_cast<std::size_t>(i)].boolValue = false;
}
void Animator::ResetTrigger(std::int32_t hash) {
    int i = ParameterIndex({}, hash, AnimatorControllerParameterType::Trigger, "ResetTrigger");
    if (i >= 0) m_Parameters[static_cast<std::size_t>(i)].boolValue = false;
}

// ---- stepping --------------------------------------------------------------------------------------------

void Animator::CollectEvents(int layer, const Playback& playback, float from, float to) {
    const AnimatorState& state =
        Controller()->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(playback.state)];
    const AnimationClip* clip = state.clip.get();
    if (!clip || clip->events().empty() || !(to >= from)) return;
    const bool fromStart = playback.fresh;
    const float length = clip->length;
    const bool loop = state.loop && length > 0;
    for (const AnimationEvent& event : clip->events()) {
        if (!loop) {
            // Once through: the event is passed when the window (from, to] (or [from, to] at the start) holds it.
            float end = std::min(to, std::max(length, 0.0f));
            bool passed = fromStart ? (event.time >= from && event.time <= end) : (event.time > from && event.time <= end);
            if (passed) m_Events.push_back(&event);
            continue;
        }
        // Looping: the event is at time + k × length for every pass k; count the passes in the window.
        const float at = std::fmod(std::max(event.time, 0.0f), length);
        double first = std::ceil((static_cast<double>(from) - at) / length);
        if (first < 0) first = 0;
        // (from, to]: a pass exactly at `from` already fired, unless this is the state's start.
        if (!fromStart && at + first * length <= from) first += 1;
        double last = std::floor((static_cast<double>(to) - at) / length);
        int passes = static_cast<int>(std::clamp(last - first + 1, 0.0, static_cast<double>(kMaxEventPassesPerStep)));
        for (int k = 0; k < passes; ++k) m_Events.push_back(&event);
    }
}

void Animator::Advance(int layer, Playback& playback, float deltaTime) {
    if (playback.state < 0) return;
    const float from = playback.time;
    playback.time += deltaTime * StateSpeed(layer, playback.state);
    if (!std::isfinite(playback.time)) playback.time = from;
    CollectEvents(layer, playback, from, playback.time);
    playback.fresh = false;
}

bool Animator::ConditionsHold(const AnimatorStateTransition& transition) const {
    const AnimatorController& controller = *Controller();
    for (const AnimatorCondition& condition : transition.conditions) {
        int index = controller.FindParameter(condition.parameter);
        if (index < 0) return false;
        const ParameterValue& value = m_Parameters[static_cast<std::size_t>(index)];
        auto type = controller.parameters[static_cast<std::size_t>(index)].type;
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
    if (run.inTransition || run.current.state < 0) return;
    const AnimatorController& controller = *Controller();
    const AnimatorState& state = controller.layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(run.current.state)];
    const float length = StateLength(layer, run.current.state);
    const float normalized = run.current.time / length;
    for (const AnimatorStateTransition& transition : state.transitions) {
        if (transition.destinationIndex < 0) continue;
        if (transition.hasExitTime) {
            bool reached;
            if (state.loop && transition.exitTime < 1)
                // Each pass reaches the exit time once.
                reached = std::floor(normalized - transition.exitTime) > std::floor(previousNormalized - transition.exitTime) ||
                          (previousNormalized <= transition.exitTime && normalized >= transition.exitTime);
            else
                reached = normalized >= transition.exitTime;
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
        return;
    }
}

namespace {
// The pose being blended, one entry per binding: shared by every animator (they sample one after another on the
// main thread), so that it stays in cache and the animators themselves stay small.
struct ScratchPose {
    std::vector<Vector4> value;  // the pose so far (rest pose, then each layer over it)
    std::vector<Vector4> sum;    // this layer's weighted sum
    std::vector<float> weight;   // this layer's total weight
};
ScratchPose& Scratch(std::size_t size) {
    static ScratchPose pose;
    if (pose.value.size() < size) {
        pose.value.resize(size);
        pose.sum.resize(size);
        pose.weight.resize(size);
    }
    return pose;
}
}  // namespace

void Animator::AddState(int layer, const Playback& playback, float weight) {
    if (playback.state < 0 || weight <= 0) return;
    const AnimatorState& state = Controller()->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(playback.state)];
    const AnimationClip* clip = state.clip.get();
    ClipBinding* bound = m_StateBindings[static_cast<std::size_t>(layer)][static_cast<std::size_t>(playback.state)];
    if (!clip || !bound) return;
    ClipBinding& binding = *bound;
    ScratchPose& pose = Scratch(m_Bindings.size());
    const float time = clip->WrapTime(playback.time, state.loop ? WrapMode::Loop : WrapMode::Once);
    const std::size_t curveCount = std::min(binding.curveSlots.size(), clip->curves.size());
    // Clips keyed at one set of times (most are) look the key up once for every curve.
    KeySpan span;
    if (binding.sharedTimes) span = FindKeySpan(*binding.sharedTimes, binding.sharedTimes->size(), time);
    for (std::size_t i = 0; i < curveCount; ++i) {
        const int slot = binding.curveSlots[i];
        if (slot < 0) continue;
        const std::size_t at = static_cast<std::size_t>(slot);
        const TransformCurve& curve = clip->curves[i];
        const bool rotation = curve.property == AnimatedProperty::Rotation;
        Vector4 value;
        if (!binding.sharedTimes) {
            value = curve.Evaluate(time);
        } else if (span.single || curve.interpolation == CurveInterpolation::Step) {
            value = curve.values[span.index];
        } else {
            // Rotations too go along a straight line between their keys here: the blend is normalised once at the end.
            const Vector4& a = curve.values[span.index];
            Vector4 b = curve.values[span.index + 1];
            if (rotation && Vector4::Dot(a, b) < 0) b = b * -1.0f;
            value = a + (b - a) * span.fraction;
        }
        if (rotation && Vector4::Dot(value, pose.value[at]) < 0) value = value * -1.0f;  // blend along the shorter arc
        pose.sum[at] = pose.sum[at] + value * weight;
        pose.weight[at] += weight;
    }
    const std::size_t floatCount = std::min(binding.floatSlots.size(), clip->floatCurves.size());
    for (std::size_t i = 0; i < floatCount; ++i)
        if (int parameter = binding.floatSlots[i]; parameter >= 0)
            // Named curves drive the float parameter of their name; the heavier state wins in a blend.
            if (weight >= 0.5f) m_Parameters[static_cast<std::size_t>(parameter)].floatValue = clip->floatCurves[i].Evaluate(time);
}

void Animator::SamplePose() {
    const std::size_t count = m_Bindings.size();
    ScratchPose& pose = Scratch(count);
    for (std::size_t b = 0; b < count; ++b) {
        pose.value[b] = m_Bindings[b].rest;
        pose.sum[b] = {};
        pose.weight[b] = 0;
    }
    for (std::size_t l = 0; l < m_Layers.size(); ++l) {
        const LayerRun& run = m_Layers[l];
        const float layerWeight = l == 0 ? 1.0f : run.weight;
        if (layerWeight <= 0) continue;
        float nextWeight = run.inTransition ? std::clamp(run.transitionElapsed / run.transitionDuration, 0.0f, 1.0f) : 0.0f;
        AddState(static_cast<int>(l), run.current, 1.0f - nextWeight);
        if (run.inTransition) AddState(static_cast<int>(l), run.next, nextWeight);
        for (std::size_t b = 0; b < count; ++b) {
            const float covered = pose.weight[b];
            if (covered <= 0) continue;
            // What the states do not cover keeps the pose below (the rest pose, or the layers before).
            const float keep = std::max(0.0f, 1.0f - covered);
            Vector4 layerValue = pose.sum[b] + pose.value[b] * keep;
            pose.value[b] = layerWeight >= 1 ? layerValue : pose.value[b] * (1.0f - layerWeight) + layerValue * layerWeight;
            pose.sum[b] = {};
            pose.weight[b] = 0;
        }
    }
    // A destroyed bone is dropped from the bindings (checked only after something in the world was destroyed).
    const std::uint64_t destroyed = m_System ? m_System->destroyedCount() : ~std::uint64_t{0} - 1;
    if (destroyed != m_CheckedAt) {
        for (Binding& binding : m_Bindings)
            if (binding.raw && !binding.target) {
                binding.raw = nullptr;
                m_TopBindingsDirty = true;
            }
        m_CheckedAt = destroyed;
    }
    if (m_TopBindingsDirty) FindTopBindings();
    bool moved = false;
    // Values first, then one subtree walk per top-most transform: a skeleton is told once, not once per bone.
    for (std::size_t b = 0; b < count; ++b) {
        const Binding& binding = m_Bindings[b];
        Transform* target = binding.raw;
        if (!target) continue;
        const Vector4& v = pose.value[b];
        // The subtree walk below reads every written transform's child list: fetch them all at once now.
        __builtin_prefetch(target->children().data());
        if (target->parent() != binding.parent) {
            // Moved since the top-most bindings were found: told on its own now, and they are found again.
            m_TopBindingsDirty = true;
            moved = true;
        }
        switch (binding.property) {
            case AnimatedProperty::Position:
                target->SetLocalValuesUnmarked({v.x, v.y, v.z}, target->localRotation(), target->localScale());
                break;
            case AnimatedProperty::Scale:
                target->SetLocalValuesUnmarked(target->localPosition(), target->localRotation(), {v.x, v.y, v.z});
                break;
            case AnimatedProperty::Rotation: {
                const float length = std::sqrt(Vector4::Dot(v, v));
                Quaternion q = length > 1e-12f ? Quaternion(v.x / length, v.y / length, v.z / length, v.w / length)
                                               : Quaternion(binding.rest.x, binding.rest.y, binding.rest.z, binding.rest.w);
                target->SetLocalValuesUnmarked(target->localPosition(), q, target->localScale());
                break;
            }
        }
    }
    for (int index : m_TopBindings)
        if (Transform* target = m_Bindings[static_cast<std::size_t>(index)].raw) target->MarkSubtreeChanged();
    if (moved)
        for (const Binding& binding : m_Bindings)
            if (binding.raw && binding.raw->parent() != binding.parent) binding.raw->MarkSubtreeChanged();
}

void Animator::FindTopBindings() {
    m_TopBindingsDirty = false;
    m_TopBindings.clear();
    for (Binding& binding : m_Bindings) binding.parent = binding.raw ? binding.raw->parent() : nullptr;
    auto written = [&](const Transform* transform) {
        for (const Binding& binding : m_Bindings)
            if (binding.raw == transform) return true;
        return false;
    };
    for (std::size_t i = 0; i < m_Bindings.size(); ++i) {
        const Transform* transform = m_Bindings[i].raw;
        if (!transform) continue;
        bool first = true;
        for (std::size_t j = 0; j < i && first; ++j) first = m_Bindings[j].raw != transform;
        if (!first) continue;
        bool top = true;
        for (const Transform* up = transform->parent(); up && top; up = up->parent()) top = !written(up);
        if (top) m_TopBindings.push_back(static_cast<int>(i));
    }
}

void Animator::Update(float deltaTime) {
    if (!EnsureBound()) return;
    if (cullingMode == AnimatorCullingMode::CullCompletely && !m_Visible) return;
    if (!std::isfinite(deltaTime) || deltaTime < 0) deltaTime = 0;
    const float step = deltaTime * (std::isfinite(speed) ? speed : 0.0f);
    m_Events.clear();
    for (std::size_t l = 0; l < m_Layers.size(); ++l) {
        LayerRun& run = m_Layers[l];
        const int layer = static_cast<int>(l);
        float previous = run.current.state >= 0 ? run.current.time / StateLength(layer, run.current.state) : 0.0f;
        Advance(layer, run.current, step);
        if (run.inTransition) {
            Advance(layer, run.next, step);
            run.transitionElapsed += std::fabs(step);
            if (run.transitionElapsed >= run.transitionDuration) {
                run.current = run.next;
                run.next = {};
                run.inTransition = false;
                previous = run.current.time / StateLength(layer, run.current.state);
            }
        }
        TakeTransitions(layer, previous);
    }
    if (!(cullingMode == AnimatorCullingMode::CullUpdateTransforms && !m_Visible)) SamplePose();
    if (m_Events.empty()) return;
    // Delivered last: a receiver may change this animator or its object.
    std::vector<const AnimationEvent*> events;
    events.swap(m_Events);
    Ref<GameObject> self = &gameObject();
    for (const AnimationEvent* event : events) {
        if (!self) break;
        self->SendMessage(event->functionName, event->argument, SendMessageOptions::DontRequireReceiver);
    }
}

// ---- the animation phase ---------------------------------------------------------------------------------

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

TARROW_REFLECT(engine::Animator, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(runtimeAnimatorController);
    TARROW_FIELD(speed);
    TARROW_FIELD(cullingMode);
    TARROW_FIELD(keepAnimatorStateOnDisable);
});
