// Scene singleton bases. Each world keeps its own instance of the type in its service registry, so a scratch
// world (the build validator's, a test's) neither replaces nor clears the game's.
//   Singleton<T>: the component registers itself when it awakes; a later instance replaces an earlier one, and
//                 destroying the registered one leaves none.
//   LazySingleton<T> (game/core/LazySingleton.h): found in the scene or made on first use.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Services.h"

namespace Tarrow::Core {

// What both kinds share: the instance is the one registered in the current world.
template <class T>
class SingletonBase : public engine::Behaviour {
public:
    // The current world's instance, or null (null with no world too).
    static T* Registered() {
        engine::Services* services = engine::CurrentServices();
        return services ? services->template Get<T>() : nullptr;
    }

protected:
    // In the instance's own world, whichever world is current.
    static void Register(T& instance) { engine::ServicesOf(instance.gameObject()).template Set<T>(&instance); }
    static void Unregister(T& instance) { engine::ServicesOf(instance.gameObject()).template RemoveIf<T>(&instance); }
};

template <class T>
class Singleton : public SingletonBase<T> {
public:
    // The registered instance, or null. Never searched for.
    static T* Instance() { return SingletonBase<T>::Registered(); }

    void Awake() override { SingletonBase<T>::Register(Self()); }
    void OnDestroy() override { SingletonBase<T>::Unregister(Self()); }
    void OnApplicationQuit() override { SingletonBase<T>::Unregister(Self()); }

private:
    T& Self() { return static_cast<T&>(*this); }
};

}  // namespace Tarrow::Core
