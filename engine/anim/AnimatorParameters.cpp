// The animator's parameters: floats, integers, bools and triggers by name or hash, with a warning naming the
// parameter when it is missing or of another type.
#include "engine/anim/Animator.h"
#include "engine/anim/internal/AnimatorInternal.h"

namespace engine {

using anim::HashText;
using anim::WarnNoController;

// Gives the text a warning shows for a parameter: the caller's own name if there is one, else the
// controller's name for the hash, else the hash as text.
std::string Animator::ParameterName(const std::string& name, std::int32_t hash) const {
    if (!name.empty()) return name;
    // Without a controller there is nothing to search, so the result falls through to the hash
    // text.
    if (const AnimatorController* controller = Controller()) {
        int index = controller->FindParameter(hash);
        if (index >= 0) return controller->parameters[static_cast<std::size_t>(index)].name;
    }
    // Reached when a hash matches no parameter, as in ParameterIndex's "no parameter" warning; its
    // type warning has already found the hash, so that one shows the real name.
    return HashText(hash);
}

// The one gate the parameter accessors go through: turns a name or hash into an index, or warns
// and gives -1. The index counts in the controller's `parameters` and equally in m_Parameters, so
// callers must test for -1 before indexing.
int Animator::ParameterIndex(const std::string& name, std::int32_t hash, AnimatorControllerParameterType type,
                             const char* what) {
    // Comes first because the controller is dereferenced just below and callers index m_Parameters
    // with the result. It may bind the animator, which is why even the getters are not const.
    if (!EnsureBound()) {
        WarnNoController(gameObject(), what);
        return -1;
    }
    const AnimatorController& controller = *Controller();
    // An empty name means "look up by hash"; the by-name callers pass 0 as a hash that is then
    // ignored.
    int index = name.empty() ? controller.FindParameter(hash) : controller.FindParameter(name);
    if (index < 0) {
        Log::Warning("Animator on \"{}\": {}: no parameter \"{}\" in controller \"{}\"", gameObject().name, what,
                     ParameterName(name, hash), controller.name);
        return -1;
    }
    auto actual = controller.parameters[static_cast<std::size_t>(index)].type;
    // Types must match exactly, with no conversion: GetFloat on an Int parameter holding 3 warns
    // and gives 0, and SetBool on a Trigger is refused although both are kept in boolValue.
    if (actual != type) {
        auto typeName = [](AnimatorControllerParameterType t) {
            switch (t) {
                case AnimatorControllerParameterType::Float: return "Float";
                case AnimatorControllerParameterType::Int: return "Int";
                case AnimatorControllerParameterType::Bool: return "Bool";
                case AnimatorControllerParameterType::Trigger: return "Trigger";
            }
            // Only a value outside the four enumerators gets here.
            return "?";
        };
        Log::Warning("Animator on \"{}\": {}: parameter \"{}\" is a {}, not a {}", gameObject().name, what,
                     ParameterName(name, hash), typeName(actual), typeName(type));
        return -1;
    }
    return index;
}

// Writes a setter and a getter, each by name and by hash. `member` is the ParameterValue field
// that holds this type, and #Setter and #Getter turn the method's name into the text warnings
// show. On -1 a setter stores nothing and a getter gives Type{}.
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

// For example, SetFloat("Speed", 2) with "Speed" at index 1 sets m_Parameters[1].floatValue to 2.
TARROW_PARAMETER_ACCESS(SetFloat, GetFloat, float, Float, floatValue)
TARROW_PARAMETER_ACCESS(SetInteger, GetInteger, int, Int, intValue)
TARROW_PARAMETER_ACCESS(SetBool, GetBool, bool, Bool, boolValue)
#undef TARROW_PARAMETER_ACCESS

void Animator::SetTrigger(const std::string& name) {
    int i = ParameterIndex(name, 0, AnimatorControllerParameterType::Trigger, "SetTrigger");
    // A flag, not a count: setting a trigger twice before it is used leaves it set once.
    if (i >= 0) m_Parameters[static_cast<std::size_t>(i)].boolValue = true;
}
void Animator::SetTrigger(std::int32_t hash) {
    // The empty name sends ParameterIndex to the hash look-up.
    int i = ParameterIndex({}, hash, AnimatorControllerParameterType::Trigger, "SetTrigger");
    if (i >= 0) m_Parameters[static_cast<std::size_t>(i)].boolValue = true;
}
void Animator::ResetTrigger(const std::string& name) {
    int i = ParameterIndex(name, 0, AnimatorControllerParameterType::Trigger, "ResetTrigger");
    // Resetting a trigger that is not set changes nothing.
    if (i >= 0) m_Parameters[static_cast<std::size_t>(i)].boolValue = false;
}
void Animator::ResetTrigger(std::int32_t hash) {
    int i = ParameterIndex({}, hash, AnimatorControllerParameterType::Trigger, "ResetTrigger");
    if (i >= 0) m_Parameters[static_cast<std::size_t>(i)].boolValue = false;
}

}  // namespace engine
