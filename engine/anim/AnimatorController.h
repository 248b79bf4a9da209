// Animator controllers: the state machines animators run, read from JSON named assets — parameters, layers
// with weights, states playing clips, and transitions between them. docs/file-formats.md shows the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Object.h"

namespace engine {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };
// How a condition compares its parameter: If/IfNot for bools and triggers, the rest for numbers.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorControllerParameter {
    static constexpr const char* kReflectedStruct = "AnimatorControllerParameter";
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    static constexpr const char* kReflectedStruct = "AnimatorCondition";
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorStateTransition {
    static constexpr const char* kReflectedStruct = "AnimatorStateTransition";
    std::string destination;  // a state of the same layer
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;          // normalised time of the source state
    float duration = 0.1f;       // of the cross-fade
    bool hasFixedDuration = true;  // duration in seconds, else a share of the source state's length
    float offset = 0;            // normalised time the destination starts at

    // Filled when the controller loads.
    int destinationIndex = -1;
};

struct AnimatorState {
    static constexpr const char* kReflectedStruct = "AnimatorState";
    std::string name;
    Ref<AnimationClip> clip;  // may be empty: the state holds still
    float speed = 1;
    std::string speedParameter;  // a float parameter the speed is multiplied by; empty for none
    bool loop = false;
    std::vector<AnimatorStateTransition> transitions;

    // Filled when the controller loads.
    std::int32_t nameHash = 0;
    std::int32_t fullPathHash = 0;  // "Layer.State"
    int speedParameterIndex = -1;
};

struct AnimatorControllerLayer {
    static constexpr const char* kReflectedStruct = "AnimatorControllerLayer";
    std::string name = "Base Layer";
    float defaultWeight = 1;  // the first layer always counts fully
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorState> states;

    int defaultStateIndex = 0;  // filled when the controller loads
};

class AnimatorController : public Object {
public:
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorControllerLayer> layers;

    // Checks names and fills the look-ups (hashes, indices); after building one in code, call it before use.
    // Returns false with every fault in `errors` (as a JSON pointer and a message).
    struct Fault {
        std::string pointer;
        std::string message;
    };
    bool Build(std::vector<Fault>& errors);
    // Bumped by every Build: animators bound to an earlier build bind again.
    unsigned buildCount() const { return m_BuildCount; }

    // Every clip its states play, once each, in state order.
    std::vector<AnimationClip*> animationClips() const;
    int FindParameter(const std::string& name) const;
    int FindParameter(std::int32_t nameHash) const;
    // The state of that name (or "Layer.State" path) or hash in `layer`, or -1.
    int FindState(int layer, const std::string& name) const;
    int FindState(int layer, std::int32_t hash) const;

private:
    std::vector<std::int32_t> m_ParameterHashes;
    unsigned m_BuildCount = 0;
};

// The hash states and parameters are known by (the same for the same text in every run).
std::int32_t AnimatorStringToHash(const std::string& text);

}  // namespace engine

TARROW_ENUM(engine::AnimatorControllerParameterType,
            {{"Float", engine::AnimatorControllerParameterType::Float},
             {"Int", engine::AnimatorControllerParameterType::Int},
             {"Bool", engine::AnimatorControllerParameterType::Bool},
             {"Trigger", engine::AnimatorControllerParameterType::Trigger}});
TARROW_ENUM(engine::AnimatorConditionMode, {{"If", engine::AnimatorConditionMode::If},
                                            {"IfNot", engine::AnimatorConditionMode::IfNot},
                                            {"Greater", engine::AnimatorConditionMode::Greater},
                                            {"Less", engine::AnimatorConditionMode::Less},
                                            {"Equals", engine::AnimatorConditionMode::Equals},
                                            {"NotEqual", engine::AnimatorConditionMode::NotEqual}});
