// Animator controllers as modelgen writes them (docs/file-formats.md): parameters, one layer of states that play
// the model's clips of the same names, and transitions on exit time or on parameters.
#pragma once

#include <string>
#include <vector>

namespace modelgen {

struct ConditionSpec {
    std::string parameter;
    std::string mode;  // "If", "IfNot", "Greater", "Less", …
    float threshold = 0;
};

struct TransitionSpec {
    std::string destination;
    std::vector<ConditionSpec> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0.15f;
};

struct ControllerStateSpec {
    std::string name;  // also the clip's name in the model
    bool loop = false;
    std::vector<TransitionSpec> transitions;
};

struct ParameterSpec {
    std::string name;
    std::string type;  // "Float", "Int", "Bool", "Trigger"
    bool defaultBool = false;
};

struct ControllerSpec {
    std::vector<ParameterSpec> parameters;
    std::string defaultState;
    std::vector<ControllerStateSpec> states;
};

// The controller as JSON; its states' clips are "<modelPath>#<state name>".
std::string ControllerJson(const std::string& modelPath, const ControllerSpec& controller);

}  // namespace modelgen
