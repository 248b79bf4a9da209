// Gameplay events (multicast callbacks) and editor-bound event lists (ordered calls by name).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Argument.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Function.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;

// Subscribers are called in subscription order; raising with none does nothing. A subscriber may
// unsubscribe itself or others while the event is being raised.
template <class... Args>
class Event {
public:
    using Handler = Function<void(Args...)>;

    int Subscribe(Handler handler) {
        int token = ++m_LastToken;
        m_Handlers.push_back({token, std::move(handler)});
        return token;
    }
    void Unsubscribe(int token) {
        for (auto& entry : m_Handlers)
            if (entry.token == token) entry.token = 0;
        if (m_Raising == 0) Compact();
    }
    void Invoke(Args... args) {
        ++m_Raising;
        std::size_t count = m_Handlers.size();
        for (std::size_t i = 0; i < count; ++i)
            if (m_Handlers[i].token != 0) {
                Handler handler = m_Handlers[i].handler;  // may be unsubscribed while running
                handler(args...);
            }
        if (--m_Raising == 0) Compact();
    }
    void Clear() {
        for (auto& entry : m_Handlers) entry.token = 0;
        if (m_Raising == 0) Compact();
    }
    bool HasSubscribers() const {
        for (const auto& entry : m_Handlers)
            if (entry.token != 0) return true;
        return false;
    }
    int operator+=(Handler handler) { return Subscribe(std::move(handler)); }

private:
    struct Entry {
        int token;
        Handler handler;
    };
    void Compact() {
        std::erase_if(m_Handlers, [](const Entry& entry) { return entry.token == 0; });
    }
    std::vector<Entry> m_Handlers;
    int m_LastToken = 0;
    int m_Raising = 0;
};

// One call of an editor-bound event list: an operation of a component type on a target object.
struct EventCall {
    static constexpr const char* kReflectedStruct = "EventCall";
    Ref<GameObject> target;
    std::string component;      // component type name; empty means the game object itself ("SetActive")
    std::string operation;
    ArgumentKind argumentKind = ArgumentKind::None;
    int intArgument = 0;
    float floatArgument = 0.0f;
    bool boolArgument = false;
    std::string stringArgument;
    Ref<Object> objectArgument;

    Argument argument() const;
};

struct EventList {
    static constexpr const char* kReflectedStruct = "EventList";
    std::vector<EventCall> calls;

    // Calls each in order; a missing target, component or operation is logged and skipped.
    void Invoke() const;
    // The same, handing `value` to the calls that bind no argument of their own (a slider's new value to a
    // setter), as lists of controls do.
    void Invoke(const Argument& value) const;
    bool empty() const { return calls.empty(); }
};

}  // namespace engine

TARROW_ENUM(engine::ArgumentKind, {{"None", engine::ArgumentKind::None},
                                   {"Int", engine::ArgumentKind::Int},
                                   {"Float", engine::ArgumentKind::Float},
                                   {"Bool", engine::ArgumentKind::Bool},
                                   {"String", engine::ArgumentKind::String},
                                   {"Object", engine::ArgumentKind::Object}});
