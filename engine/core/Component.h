// Components: what a game object carries. Behaviours are the components the world calls: their
// lifecycle steps, routines, delayed calls and contact reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Argument.h"
#include "engine/core/ComponentPool.h"
#include "engine/core/MethodKey.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class World;
class Collider;
struct Collision;
namespace detail {
struct ComponentTraits;
struct ComponentTypeBucket;
}  // namespace detail

class Component : public Object {
public:
    GameObject& gameObject() const { return *m_GameObject; }
    Transform& transform() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    void SendMessage(const std::string& operation) const;

    // Components are made in their type's pool, `new (ComponentPool::Of<T>()) T` (engine/core/ComponentPool.h);
    // a plain `new` takes the pool of its size.
#if TARROW_COMPONENT_POOLS
    static void* operator new(std::size_t bytes) { return ComponentPool::OfSize(bytes, 16).Allocate(bytes); }
    static void* operator new(std::size_t bytes, std::align_val_t align) {
        return ComponentPool::OfSize(bytes, static_cast<std::size_t>(align)).Allocate(bytes);
    }
    static void* operator new(std::size_t bytes, ComponentPoolTag tag) { return tag.pool.Allocate(bytes); }
    static void operator delete(void* slot) noexcept { ComponentPool::Free(slot); }
    static void operator delete(void* slot, std::align_val_t) noexcept { ComponentPool::Free(slot); }
    static void operator delete(void* slot, ComponentPoolTag) noexcept { ComponentPool::Free(slot); }
#else
    static void* operator new(std::size_t bytes) { return ::operator new(bytes); }
    static void* operator new(std::size_t bytes, std::align_val_t align) { return ::operator new(bytes, align); }
    static void* operator new(std::size_t bytes, ComponentPoolTag) { return ::operator new(bytes); }
    static void operator delete(void* slot) noexcept { ::operator delete(slot); }
    static void operator delete(void* slot, std::align_val_t align) noexcept { ::operator delete(slot, align); }
    static void operator delete(void* slot, ComponentPoolTag) noexcept { ::operator delete(slot); }
#endif

protected:
    GameObject* m_GameObject = nullptr;

private:
    friend class GameObject;
    friend class World;
    friend class ObjectIndex;
    friend struct detail::ComponentTraits;
    // Its place in the world's index of components by type.
    detail::ComponentTypeBucket* m_IndexBucket = nullptr;
    std::uint64_t m_IndexObjectSequence = 0;
    std::uint64_t m_IndexSequence = 0;
    int m_IndexSlot = -1;
};

enum class SendMessageOptions { RequireReceiver, DontRequireReceiver };

class Behaviour : public Component {
public:
    bool enabled() const { return m_Enabled; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;
    // Runs Start now, again if it ran before: a reused pooled copy starts afresh. A Start still due from the
    // behaviour's enabling is taken by this call, so a copy enabled and restarted in one frame starts once.
    void RunStartAgain();

    // Lifecycle steps the world calls. A behaviour overrides the ones it needs.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { m_StepFlags |= kNoFixedUpdate; }
    virtual void Update() { m_StepFlags |= kNoUpdate; }
    virtual void LateUpdate() { m_StepFlags |= kNoLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

    // Contact reports, delivered after each physics step to enabled behaviours of both objects.
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnParticleCollision(GameObject&) {}

    // Routines run at once up to their first wait; they end when the object is deactivated or destroyed.
    Coroutine StartCoroutine(Routine routine);
    Coroutine StartCoroutine(const std::string& routineName);
    Coroutine StartCoroutine(const std::string& routineName, const Argument& argument);
    void StopCoroutine(Coroutine coroutine);
    void StopCoroutine(const std::string& routineName);
    void StopAllCoroutines();

    // Delayed and repeating calls of an operation by name, in game time.
    void Invoke(const std::string& operation, float delaySeconds);
    void InvokeRepeating(const std::string& operation, float delaySeconds, float repeatSeconds);
    void CancelInvoke();
    void CancelInvoke(const std::string& operation);
    bool IsInvoking() const;
    bool IsInvoking(const std::string& operation) const;
    // The same for an operation named in code, so the compiler checks it: Invoke(&Gun::DropMagazine, 0.5f).
    // One registered as an operation is the very call of its name (CancelInvoke("DropMagazine") and
    // IsInvoking("DropMagazine") see it); any other member function without arguments works too, known by
    // itself alone. Data, which names operations as text, keeps the by-name calls.
    template <class Owner>
    void Invoke(void (Owner::*operation)(), float delaySeconds) {
        InvokeMethod(OwnMethod(operation), delaySeconds, -1.0f);
    }
    template <class Owner>
    void InvokeRepeating(void (Owner::*operation)(), float delaySeconds, float repeatSeconds) {
        const MethodKey method = OwnMethod(operation);
        InvokeMethod(method, delaySeconds, CheckedRepeat(method, repeatSeconds));
    }
    template <class Owner>
    void CancelInvoke(void (Owner::*operation)()) {
        CancelMethod(MethodKey::Of(operation));
    }
    template <class Owner>
    bool IsInvoking(void (Owner::*operation)()) const {
        return IsInvokingMethod(MethodKey::Of(operation));
    }

    // Raw enabled flag as stored in files and copies; set it through SetEnabled at run time.
    bool m_Enabled = true;
    // For the rare behaviour that must step before or after others: lower runs first, in Start and in every
    // step; behaviours of equal order run in the order they were enabled. Read when the behaviour joins the
    // steps (its Start pass, or its enabling once started), so set it in a file, the constructor, Awake or
    // OnEnable; a change later takes effect when it is next enabled.
    int m_ExecutionOrder = 0;

private:
    friend class World;
    friend class GameObject;
    friend class StepList;
    // The member function as a call on this behaviour; none (logged when asked for) when it is not one of
    // this behaviour's classes'.
    template <class Owner>
    MethodKey OwnMethod(void (Owner::*operation)()) {
        static_assert(std::is_base_of_v<Behaviour, Owner>, "an operation of a behaviour");
        return dynamic_cast<Owner*>(this) ? MethodKey::Of(operation) : MethodKey();
    }
    float CheckedRepeat(const MethodKey& method, float repeatSeconds) const;
    void InvokeMethod(const MethodKey& method, float delaySeconds, float repeatSeconds);
    void CancelMethod(const MethodKey& method);
    bool IsInvokingMethod(const MethodKey& method) const;

    // Where the behaviour sits in one of the world's step lists.
    struct StepSlot {
        int index = -1;        // -1: not listed
        int order = 0;         // the order it was listed with
        bool pending = false;  // joined while the list ran
    };
    static constexpr unsigned kNoFixedUpdate = 1, kNoUpdate = 2, kNoLateUpdate = 4;
    unsigned m_StepFlags = 0;
    bool m_Awoken = false;
    bool m_Started = false;
    bool m_StartQueued = false;     // Start is due
    bool m_InStartQueue = false;    // a queue entry points here (possibly stale)
    bool m_HasInvocations = false;
    bool m_EnabledCalled = false;   // OnEnable ran and OnDisable has not yet
    StepSlot m_StepSlots[3];
    int m_RoutineCount = 0;
};

}  // namespace engine
