/*
 * Turns a controller description into the JSON text of an animator controller with a single layer.
 * The text is built in one forward pass, parameters first, then states with their transitions and
 * conditions nested inside, and is returned as a string; writing it to disk is left to the caller.
 */
#include "ControllerWriter.h"

#include <sstream>

namespace modelgen {

namespace {

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::string ControllerJson(const std::string& modelPath, const ControllerSpec& controller) {
    std::ostringstream out;
    out << "{\n  \"type\": \"AnimatorController\",\n  \"fields\": {\n    \"parameters\": [";
    for (std::size_t i = 0; i < controller.parameters.size(); ++i) {
        const ParameterSpec& p = controller.parameters[i];
        // The separator goes before each entry but the first, so an empty list still gives a valid
        // "[]".
        out << (i ? ", " : "") << "{\"name\": " << Quote(p.name) << ", \"type\": " << Quote(p.type);
        if (p.type == "Bool") out << ", \"defaultBool\": " << (p.defaultBool ? "true" : "false");
        out << "}";
    }
    out << "],\n    \"layers\": [{\n      \"name\": \"Base Layer\",\n      \"defaultState\": " << Quote(controller.defaultState)
        << ",\n      \"states\": [\n";
    for (std::size_t i = 0; i < controller.states.size(); ++i) {
        const ControllerStateSpec& s = controller.states[i];
        // The state's name doubles as the clip's name after the "#", so a state "HitA" needs a
        // clip "HitA" in the model at modelPath.
        out << "        {\"name\": " << Quote(s.name) << ", \"clip\": {\"asset\": " << Quote(modelPath + "#" + s.name) << "}";
        if (s.loop) out << ", \"loop\": true";
        if (!s.transitions.empty()) {
            out << ",\n         \"transitions\": [";
            for (std::size_t t = 0; t < s.transitions.size(); ++t) {
                const TransitionSpec& transition = s.transitions[t];
                out << (t ? ",\n                         " : "") << "{\"destination\": " << Quote(transition.destination);
                if (!transition.conditions.empty()) {
                    out << ", \"conditions\": [";
                    for (std::size_t c = 0; c < transition.conditions.size(); ++c) {
                        const ConditionSpec& condition = transition.conditions[c];
                        out << (c ? ", " : "") << "{\"parameter\": " << Quote(condition.parameter) << ", \"mode\": " << Quote(condition.mode);
                        // Only these two modes compare against a number; for others the threshold
                        // is dropped.
                        if (condition.mode == "Greater" || condition.mode == "Less") out << ", \"threshold\": " << condition.threshold;
                        out << "}";
                    }
                    out << "]";
                }
                // Without an exit time both keys are left out, even if exitTime is set.
                if (transition.hasExitTime) out << ", \"hasExitTime\": true, \"exitTime\": " << transition.exitTime;
                out << ", \"duration\": " << transition.duration << "}";
            }
            out << "]";
        }
        // JSON allows no comma after the last element, hence the look ahead.
        out << "}" << (i + 1 < controller.states.size() ? "," : "") << "\n";
    }
    out << "      ]\n    }]\n  }\n}\n";
    return out.str();
}

}  // namespace modelgen
