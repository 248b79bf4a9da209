// A lazily found singleton base: the instance is the first active component of the type in the current world's
// scene, or a new object named after the type carrying one, made on first use. Each world keeps its own
// (game/core/Singleton.h).
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "game/core/Singleton.h"

template <class T>
class LazySingleton : public Tarrow::Core::SingletonBase<T> {
public:
    static T* Instance() {
        using Base = Tarrow::Core::SingletonBase<T>;
        if (T* known = Base::Registered()) return known;
        engine::World& world = engine::World::Current();
        T* instance = world.template FindObjectOfType<T>();
        // A new one's Awake may ask for the instance already: it finds itself.
        if (!instance) instance = world.CreateGameObject(TypeName())->template AddComponent<T>();
        Base::Register(*instance);
        return instance;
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
};
