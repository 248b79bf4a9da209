// The animator's state machine: which state each layer plays, how far in, what the caller is told of it and
// of the layers, and the clip events that time passes in a state.
#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/anim/internal/AnimatorInternal.h"

namespace engine {
namespace {

// Passes of a looping clip whose events one step fires at most (a huge step on a tiny clip stays bounded).
constexpr int kMaxEventPassesPerStep = 1000;

}  // namespace

using anim::HashText;
using anim::kEmptyStateLength;
using anim::WarnNoController;
using anim::WarnNoState;

// ---- states ----------------------------------------------------------------------------------------------

std::vector<AnimationClip*> Animator::animationClips() const {
    const AnimatorController* controller = Controller();
    return controller ? controller->animationClips() : std::vector<AnimationClip*>{};
}

// A state with no clip, or with a clip that has no positive length, gets kEmptyStateLength
// instead. InfoOf and TakeTransitions divide by this result, so a zero clip length must not get
// through.
float Animator::StateLength(int layer, int state) const {
    const AnimatorState& s = Controller()->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    const AnimationClip* clip = s.clip.get();
    return clip && clip->length > 0 ? clip->length : kEmptyStateLength;
}

// The parameter is read on each call, so changing it alters the speed of a state already playing.
// A negative product makes Advance step backwards.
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
    // Advance does not wrap time, so this counts on past 1: 2.5 s into a looping 1 s clip gives
    // 2.5, two full passes and half of the third.
    info.normalizedTime = playback.time / info.length;
    info.speed = s.speed;
    info.speedMultiplier = s.speedParameterIndex >= 0 ? m_Parameters[static_cast<std::size_t>(s.speedParameterIndex)].floatValue : 1.0f;
    info.loop = s.loop;
    return info;
}

// A negative layer searches from layer 0 up and the first match wins; otherwise just that layer is
// tried, and one past the end gives -1. Callers must go by the returned layer, since failed
// lookups write to `state` too. The controller must exist, which Play and the cross-fades ensure
// with EnsureBound.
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

void Animator::StartState(int layer, int state, float normalizedTime) {
    LayerRun& run = m_Layers[static_cast<std::size_t>(layer)];
    // Negative infinity asks for the state to carry on if it is already the current one. This must
    // be read before inTransition is cleared below: during a cross-fade the state is not kept but
    // restarted at 0.
    const bool keep = std::isinf(normalizedTime) && normalizedTime < 0 && run.current.state == state && !run.inTransition;
    run.inTransition = false;
    run.next = {};
    if (keep) return;
    float start = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
    // Normalized time becomes seconds: 0.5 in a 3 s clip starts at 1.5 s. The `true` marks the
    // playback as fresh, so an event exactly at the start time can fire in the first Advance.
    run.current = {state, start * StateLength(layer, state), true};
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
    // StartCrossFade sets inTransition just for durations above 0, which keeps this division
    // defined. An elapsed time beyond the duration is reported as 1.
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
    // Finiteness is tested first because clamp would let NaN through and it would spread into the
    // blended pose. Layer 0 stores its weight too, though SamplePose plays that layer at full
    // weight.
    m_Layers[static_cast<std::size_t>(layer)].weight = std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
}

// ---- stepping --------------------------------------------------------------------------------------------

void Animator::CollectEvents(int layer, const Playback& playback, float from, float to) {
    const AnimatorState& state =
        Controller()->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(playback.state)];
    const AnimationClip* clip = state.clip.get();
    // The negated comparison also turns away NaN. Time that runs backwards fires nothing.
    if (!clip || clip->events().empty() || !(to >= from)) return;
    const bool fromStart = playback.fresh;
    const float length = clip->length;
    const bool loop = state.loop && length > 0;
    for (const AnimationEvent& event : clip->events()) {
        if (!loop) {
            // Once through: the event is passed when the window (from, to] (or [from, to] at the start) holds it.
            float end = std::min(to, std::max(length, 0.0f));
            // With length 1 and an event at 1.0, the step (0.9, 1.2] fires it; the next step
            // starts at 1.2, beyond the event, so it does not fire again.
            bool passed = fromStart ? (event.time >= from && event.time <= end) : (event.time > from && event.time <= end);
            if (passed) m_Events.push_back(&event);
            continue;
        }
        // Looping: the event is at time + k × length for every pass k; count the passes in the window.
        const float at = std::fmod(std::max(event.time, 0.0f), length);
        // With length 2, an event at 0.5 and the window (1, 5], first = ceil(0.25) = 1 (time 2.5)
        // and last = floor(2.25) = 2 (time 4.5), so two passes fire. An event keyed right at the
        // length was folded to 0 above and fires as a pass begins.
        double first = std::ceil((static_cast<double>(from) - at) / length);
        // Passes count from time 0, so a negative `from` brings in none before it.
        if (first < 0) first = 0;
        // (from, to]: a pass exactly at `from` already fired, unless this is the state's start.
        if (!fromStart && at + first * length <= from) first += 1;
        double last = std::floor((static_cast<double>(to) - at) / length);
        // Clamped as a double before the cast, since converting a value beyond int's range is
        // undefined. A window that holds no pass gives last < first, which the lower bound turns
        // into 0.
        int passes = static_cast<int>(std::clamp(last - first + 1, 0.0, static_cast<double>(kMaxEventPassesPerStep)));
        for (int k = 0; k < passes; ++k) m_Events.push_back(&event);
    }
}

void Animator::Advance(int layer, Playback& playback, float deltaTime) {
    if (playback.state < 0) return;
    const float from = playback.time;
    playback.time += deltaTime * StateSpeed(layer, playback.state);
    // A non-finite step leaves the time where it was. The window is then empty, though a fresh
    // playback can still fire an event right at `from`.
    if (!std::isfinite(playback.time)) playback.time = from;
    CollectEvents(layer, playback, from, playback.time);
    // Cleared only after CollectEvents has read it: the first window includes its start and later
    // ones do not, so an event on the seam between two steps fires once.
    playback.fresh = false;
}

}  // namespace engine
