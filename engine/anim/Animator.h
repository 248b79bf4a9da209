// The animator: runs an animator controller on its object — states, parameters, transitions and
// cross-fades — and in the frame's animation phase writes the blended clip poses to the transforms below it.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Transform.h"

namespace engine {

// Whether an animator that no camera sees still moves (CullUpdateTransforms: keeps time and states, writes no
// pose; CullCompletely: stands still).
enum class AnimatorCullingMode { AlwaysAnimate, CullUpdateTransforms, CullCompletely };

struct AnimatorStateInfo {
    std::int32_t shortNameHash = 0;
    std::int32_t fullPathHash = 0;  // hash of "Layer.State"
    float normalizedTime = 0;       // whole part: loops done; not wrapped
    float length = 0;               // seconds of the clip (1 for a state without one)
    float speed = 1;                // the state's speed
    float speedMultiplier = 1;      // its speed parameter's value (1 without one)
    bool loop = false;

    // The state's own name or "Layer.State".
    bool IsName(const std::string& name) const;
};

struct AnimatorTransitionInfo {
    float normalizedTime = 0;  // 0 at the start of the cross-fade, 1 at its end
    float duration = 0;        // seconds
};

class Animator : public Behaviour {
public:
    Ref<AnimatorController> runtimeAnimatorController;
    float speed = 1;
    AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;
    bool keepAnimatorStateOnDisable = false;

    static std::int32_t StringToHash(const std::string& name) { return AnimatorStringToHash(name); }
    static constexpr float kDefaultTime = -std::numeric_limits<float>::infinity();

    // Starts a state at once. layer -1: the first layer that has it. normalizedTime kDefaultTime: from the
    // start unless the state is already playing (it then goes on).
    void Play(const std::string& stateName, int layer = -1, float normalizedTime = kDefaultTime);
    void Play(std::int32_t stateHash, int layer = -1, float normalizedTime = kDefaultTime);
    // Blends from the current state to a fresh start of `stateName` (the current state itself too) over a share
    // of the current state's length, or over seconds.
    void CrossFade(const std::string& stateName, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = kDefaultTime);
    void CrossFade(std::int32_t stateHash, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = kDefaultTime);
    void CrossFadeInFixedTime(const std::string& stateName, float fixedTransitionDuration, int layer = -1,
                              float fixedTimeOffset = 0);
    void CrossFadeInFixedTime(std::int32_t stateHash, float fixedTransitionDuration, int layer = -1,
                              float fixedTimeOffset = 0);

    // Parameters by name or by StringToHash. A missing name, or one of another type, logs a warning naming it and
    // changes nothing (getters then give 0 / false).
    void SetFloat(const std::string& name, float value);
    void SetFloat(std::int32_t hash, float value);
    float GetFloat(const std::string& name);
    float GetFloat(std::int32_t hash);
    void SetInteger(const std::string& name, int value);
    void SetInteger(std::int32_t hash, int value);
    int GetInteger(const std::string& name);
    int GetInteger(std::int32_t hash);
    void SetBool(const std::string& name, bool value);
    void SetBool(std::int32_t hash, bool value);
    bool GetBool(const std::string& name);
    bool GetBool(std::int32_t hash);
    // A trigger stays set until a transition that tests it is taken (one transition uses it up) or it is reset.
    void SetTrigger(const std::string& name);
    void SetTrigger(std::int32_t hash);
    void ResetTrigger(const std::string& name);
    void ResetTrigger(std::int32_t hash);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer);
    // The destination of the running cross-fade (empty info when none).
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer);
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer);
    bool IsInTransition(int layer);
    bool HasState(int layer, std::int32_t stateHash);
    int layerCount();
    int GetLayerIndex(const std::string& layerName);
    float GetLayerWeight(int layer);
    void SetLayerWeight(int layer, float weight);
    // The controller's clips (names and lengths); empty without a controller.
    std::vector<AnimationClip*> animationClips() const;

    // Advances states by `deltaTime` seconds (times `speed`), takes transitions, fires events and writes the pose.
    // The world's animation phase calls it with the frame's game time.
    void Update(float deltaTime);
    // Looks up the animated transforms again (by path) and restarts the default states: after the hierarchy
    // below changed (other bones by the same paths, say).
    void Rebind();
    // Told by whoever draws the object whether any camera sees it (for cullingMode); true until told otherwise.
    void SetVisible(bool visible) { m_Visible = visible; }
    bool isVisible() const { return m_Visible; }
    bool isInitialized() const { return m_Bound; }

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Playback {
        int state = -1;
        float time = 0;      // seconds into the clip, not wrapped
        bool fresh = true;   // events at the very start still fire
    };
    struct LayerRun {
        Playback current;
        Playback next;
        bool inTransition = false;
        float transitionElapsed = 0;
        float transitionDuration = 0;
        float weight = 1;
    };
    struct ParameterValue {
        float floatValue = 0;
        int intValue = 0;
        bool boolValue = false;
    };
    struct Binding {
        Ref<Transform> target;
        Transform* raw = nullptr;
        AnimatedProperty property = AnimatedProperty::Position;
        Vector4 rest;
        const Transform* parent = nullptr;  // when the top-most bindings were found: a move elsewhere finds them again
    };
    // Per clip: per transform curve its binding (-1 when nothing is at the path), per float curve its parameter.
    struct ClipBinding {
        std::vector<int> curveSlots;
        std::vector<int> floatSlots;
        const std::vector<float>* sharedTimes = nullptr;  // every curve keyed at these times: one key search
    };
    struct PendingEvent {
        const AnimationEvent* event;
    };

    bool EnsureBound();
    void Unbind();
    const AnimatorController* Controller() const { return runtimeAnimatorController.get(); }
    int ResolveLayer(int layer, int state, const char* operation, const std::string& stateName);
    int LayerOfState(const std::string& name, int layer, int& state);
    int LayerOfState(std::int32_t hash, int layer, int& state);
    void StartState(int layer, int state, float normalizedTime);
    void StartCrossFade(int layer, int state, float durationSeconds, float offsetSeconds);
    int ParameterIndex(const std::string& name, std::int32_t hash, AnimatorControllerParameterType type, const char* what);
    std::string ParameterName(const std::string& name, std::int32_t hash) const;
    float StateLength(int layer, int state) const;
    float StateSpeed(int layer, int state) const;
    AnimatorStateInfo InfoOf(int layer, const Playback& playback) const;
    void Advance(int layer, Playback& playback, float deltaTime);
    bool ConditionsHold(const AnimatorStateTransition& transition) const;
    void TakeTransitions(int layer, float previousNormalized);
    void CollectEvents(int layer, const Playback& playback, float from, float to);
    void SamplePose();
    void FindTopBindings();
    void AddState(int layer, const Playback& playback, float weight);
    ClipBinding& BindingOf(const AnimationClip& clip);

    bool m_Bound = false;
    bool m_Visible = true;
    std::vector<LayerRun> m_Layers;
    std::vector<ParameterValue> m_Parameters;
    std::vector<Binding> m_Bindings;
    std::vector<int> m_TopBindings;  // one binding per written transform that has no written ancestor
    bool m_TopBindingsDirty = true;
    // The world's animation phase, and its count of destroyed objects when the bindings' transforms were last
    // found alive: until it moves on, the raw pointers are safe and no reference is checked.
    class AnimationSystem* m_System = nullptr;
    std::uint64_t m_CheckedAt = ~std::uint64_t{0};
    std::unordered_map<const AnimationClip*, ClipBinding> m_ClipBindings;
    std::vector<std::vector<ClipBinding*>> m_StateBindings;  // per layer and state (null without a clip)
    std::vector<const AnimationEvent*> m_Events;  // fired this step, delivered after the pose is written
    const AnimatorController* m_BoundController = nullptr;
    unsigned m_BoundBuild = 0;
};

}  // namespace engine

TARROW_ENUM(engine::AnimatorCullingMode, {{"AlwaysAnimate", engine::AnimatorCullingMode::AlwaysAnimate},
                                          {"CullUpdateTransforms", engine::AnimatorCullingMode::CullUpdateTransforms},
                                          {"CullCompletely", engine::AnimatorCullingMode::CullCompletely}});
