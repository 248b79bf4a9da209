/*
 * Runs editor-bound calls by resolving their names at the moment of the call: the target object
 * first, then the component type in the registry, then a matching component and its operation.
 * Nothing is cached between runs, so a call follows whatever the target carries now. Each step
 * that fails logs a warning and moves on, so one broken binding does not stop the calls after it.
 */
#include "engine/core/Event.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace engine {

Argument EventCall::argument() const {
    switch (argumentKind) {
        case ArgumentKind::Int: return intArgument;
        case ArgumentKind::Float: return floatArgument;
        case ArgumentKind::Bool: return boolArgument;
        case ArgumentKind::String: return stringArgument;
        case ArgumentKind::Object: return objectArgument;
        case ArgumentKind::None: break;
    }
    return std::monostate{};
}

void EventList::Invoke() const { Invoke(std::monostate{}); }

void EventList::Invoke(const Argument& value) const {
    for (const EventCall& call : calls) {
        // An argument bound in the editor wins over the value passed in.
        const Argument argument = call.argumentKind == ArgumentKind::None ? value : call.argument();
        GameObject* target = call.target.get();
        if (!target) {
            Log::Warning("Event call '{}.{}' skipped: its target object is missing", call.component, call.operation);
            continue;
        }
        // SetActive takes the passed value only if the call binds none and the value is a bool;
        // otherwise it takes the call's boolArgument. Raised with true, an unbound call activates
        // the target, while one bound to false deactivates it.
        if (call.component.empty() || call.component == "GameObject") {
            // The few operations of the object itself that event lists bind to.
            if (call.operation == "SetActive")
                target->SetActive(call.argumentKind == ArgumentKind::None && std::holds_alternative<bool>(value)
                                      ? std::get<bool>(value)
                                      : call.boolArgument);
            else Log::Warning("Event call skipped: GameObject has no operation '{}'", call.operation);
            continue;
        }
        const ClassInfo* type = Registry::Find(call.component);
        if (!type) {
            Log::Warning("Event call skipped: unknown component type '{}'", call.component);
            continue;
        }
        // The first component that passes IsA receives the call; further ones of the same type on
        // the target do not.
        Component* receiver = nullptr;
        for (const auto& component : target->components())
            if (const ClassInfo* info = Registry::Of(*component); info && info->IsA(*type)) {
                receiver = component.get();
                break;
            }
        // Looked up on the type the call names, not on the receiver's own class.
        const OperationInfo* operation = type->FindOperation(call.operation);
        if (!receiver || !operation) {
            Log::Warning("Event call skipped: '{}' has no {} with operation '{}'", target->name, call.component, call.operation);
            continue;
        }
        if (operation->isRoutine) {
            if (auto* behaviour = dynamic_cast<Behaviour*>(receiver)) behaviour->StartCoroutine(call.operation, argument);
        } else {
            CallOperation(*receiver, *operation, argument);
        }
    }
}

}  // namespace engine
