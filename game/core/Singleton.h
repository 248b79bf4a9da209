// A scene singleton base: the component registers itself as its type's instance when created and unregisters
// when destroyed. A later instance replaces an earlier one; destroying the registered one leaves none.
#pragma once

#include "engine/core/Component.h"

namespace Tarrow::Core {

template <class T>
class Singleton : public engine::Behaviour {
public:
    // The registered instance, or null. Never searched for.
    static T* Instance() { return s_Instance.get(); }

    void Awake() override {
        if (Instance() != this) s_Instance = static_cast<T*>(this);
    }
    void OnDestroy() override { Unregister(); }
    void OnApplicationQuit() override { Unregister(); }

private:
    void Unregister() {
        if (Instance() == this) s_Instance = nullptr;
    }
    // A safe reference: it also reads as none once the instance's object is gone.
    static inline engine::Ref<T> s_Instance;
};

}  // namespace Tarrow::Core
