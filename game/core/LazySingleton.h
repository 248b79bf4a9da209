// A lazily found singleton base: the instance is the first active component of the type in the scene, or a new
// object named after the type carrying one, made on first use.
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/Core.h"
#include "engine/core/World.h"

template <class T>
class LazySingleton : public engine::Behaviour {
public:
    static T* Instance() {
        if (!s_Instance) {
            if (T* found = engine::World::Current().template FindObjectOfType<T>()) {
                s_Instance = found;
            } else {
                engine::GameObject* holder = engine::World::Current().CreateGameObject(TypeName());
                s_Instance = holder->AddComponent<T>();
            }
        }
        return s_Instance.get();
    }

    // Whether this component is the instance; a component that is not destroys itself and answers false.
    bool CheckInstance() {
        if (Instance() == this) return true;
        engine::Object::Destroy(this);
        return false;
    }

    // The type's own name without namespaces ("SlowMotionController").
    static std::string TypeName() {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> demangled(
            abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
        std::string name = status == 0 && demangled ? demangled.get() : typeid(T).name();
        auto colon = name.rfind("::");
        return colon == std::string::npos ? name : name.substr(colon + 2);
    }

private:
    static inline engine::Ref<T> s_Instance;
};
