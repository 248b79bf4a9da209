// The world owns every scene object and asset, the time, the routines and the delayed calls, and runs
// frames in one fixed order (docs/engine-core.md). Engine modules plug in as subsystems.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/MethodKey.h"
#include "engine/core/ObjectIndex.h"
#include "engine/core/Services.h"
#include "engine/core/StepList.h"
#include "engine/core/Subsystem.h"
#include "engine/core/Time.h"

namespace engine {

struct OperationInfo;  // engine/core/Reflection.h

class World {
public:
    // Throws RegistryError when two registered classes share a short name (Registry::RequireDistinctNames).
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world in use on this thread: the most recently constructed one of the thread that still lives. A loading
    // thread may make a world of its own, build objects into it and hand them to the main thread's (MoveTree).
    static World& Current();
    static World* CurrentOrNull();

    // Runs one frame of `frameSeconds` real time.
    void Step(float frameSeconds);
    void Quit();  // OnApplicationQuit to every behaviour of active objects
    bool quitRequested() const { return m_QuitRequested; }
    void RequestQuit() { m_QuitRequested = true; }

    TimeState& time() { return m_Time; }
    const TimeState& time() const { return m_Time; }

    // This world's service instances by type (its scene singletons).
    Services& services() { return m_Services; }
    const Services& services() const { return m_Services; }

    // The world's subsystem of the type, made on first use and put at its stage of the frame.
    template <class T>
    T& GetSubsystem() {
        static_assert(std::is_base_of_v<Subsystem, T>);
        static_assert(std::is_same_v<std::remove_cv_t<decltype(T::kFrameOrder)>, SubsystemOrder>,
                      "a subsystem declares its stage: static constexpr SubsystemOrder kFrameOrder");
        auto found = m_SubsystemIndex.find(typeid(T));
        if (found != m_SubsystemIndex.end()) return static_cast<T&>(*found->second);
        auto made = std::make_unique<T>();
        T& subsystem = *made;
        AddSubsystem(StagedSubsystem{std::move(made), T::kFrameOrder, typeid(T)});
        return subsystem;
    }
    template <class T>
    T* FindSubsystem() const {
        auto found = m_SubsystemIndex.find(typeid(T));
        return found == m_SubsystemIndex.end() ? nullptr : static_cast<T*>(found->second);
    }

    GameObject* CreateGameObject(const std::string& name = "GameObject");
    // Takes an object tree of another world, one that has run nothing there (built inactive: a scene or template
    // made on a loading thread), into this one, under `parent` or at the top. False, with an error and nothing
    // moved, for a tree of this world or one that has run (awoken, enabled, waiting to be destroyed).
    bool MoveTree(GameObject& root, Transform* parent);

    // Lookups. "Active" means active in the hierarchy. Those by type and by tag read the world's indexes, and
    // answer in object creation order, then component order within an object.
    GameObject* Find(const std::string& nameOrPath) const;
    GameObject* FindWithTag(const std::string& tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    // `T` is any component class or contract (interface) a component implements.
    template <class T>
    T* FindObjectOfType() const {
        Component* found = m_Index.First(typeid(T), &IsA<T>);
        return found ? dynamic_cast<T*>(found) : nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        const std::vector<Component*>& components = m_Index.All(typeid(T), &IsA<T>, includeInactive);
        std::vector<T*> found;
        found.reserve(components.size());
        for (Component* component : components) found.push_back(dynamic_cast<T*>(component));
        return found;
    }
    // Every object of the type: components of active and inactive objects, and assets.
    template <class T>
    std::vector<T*> FindObjectsOfTypeAll() const {
        std::vector<T*> found = FindObjectsOfType<T>(true);
        for (const auto& asset : m_Assets)
            if (T* typed = dynamic_cast<T*>(asset.get())) found.push_back(typed);
        return found;
    }
    std::vector<GameObject*> RootObjects() const;
    std::size_t objectCount() const { return m_LiveObjects; }

    // Assets (named data records, meshes, clips) live as long as the world keeps them; adding one it keeps
    // already changes nothing. Removing one costs no search, however many there are.
    void AddAsset(std::shared_ptr<Object> asset);
    void RemoveAsset(const Object* asset);
    // Gives up the world's hold on an asset (to hand it to another world); null when the world does not keep it.
    std::shared_ptr<Object> ReleaseAsset(const Object* asset);
    // In the order they were added.
    const std::vector<std::shared_ptr<Object>>& assets() const;

    GameObject* Instantiate(const GameObject& original, const Vector3* position, const Quaternion* rotation,
                            Transform* parent);
    void Destroy(Object* object, float delaySeconds);
    void DestroyImmediate(Object* object);
    // Destroys every root object not marked to survive scene loads, and what lies under it.
    void DestroyObjectsForSceneChange();

    // Called by behaviours; see Behaviour.
    Coroutine StartRoutine(Behaviour& owner, Routine routine, const std::string& name);
    void StopRoutine(Behaviour& owner, Coroutine coroutine);
    void StopRoutines(Behaviour& owner, const std::string* name);
    void AddInvoke(Behaviour& owner, const std::string& operation, float delay, float repeat);
    void AddInvoke(Behaviour& owner, const MethodKey& method, float delay, float repeat);
    void CancelInvokes(Behaviour& owner, const std::string* operation);
    void CancelInvokes(Behaviour& owner, const MethodKey& method);
    bool IsInvoking(const Behaviour& owner, const std::string* operation) const;
    bool IsInvoking(const Behaviour& owner, const MethodKey& method) const;
    std::size_t routineCount() const;
    long long fixedStepCount() const { return m_FixedStepCount; }

private:
    friend class GameObject;
    friend class Behaviour;
    friend class Object;
    friend struct RoutineAccess;

    struct Invocation {
        Behaviour* owner;
        const OperationInfo* operation;  // looked up once, when the call was asked for; null: `method` alone
        MethodKey method;                // the member function, when known
        double firstDue;
        double repeatSeconds;  // < 0: once
        long long calls = 0;   // made so far
        bool cancelled = false;
        // Counted from the first, not summed call by call, so a long run does not drift.
        double nextDue() const {
            return repeatSeconds > 0.0 ? firstDue + static_cast<double>(calls) * repeatSeconds : firstDue;
        }
    };
    struct PendingDestroy {
        Ref<Object> object;
        double dueTime;
    };

    template <class T>
    static bool IsA(Component& component) {
        return dynamic_cast<T*>(&component) != nullptr;
    }

    struct StagedSubsystem {
        std::unique_ptr<Subsystem> subsystem;
        SubsystemOrder order;
        std::type_index type;
    };
    void AddSubsystem(StagedSubsystem staged);
    template <class Hook>
    void ForEachSubsystem(Hook hook);

    void Adopt(GameObject* object);
    void Activate(Behaviour& behaviour);
    void Deactivate(Behaviour& behaviour);
    void AddToPhases(Behaviour& behaviour);
    void RemoveFromPhases(Behaviour& behaviour);
    void RunStarts();
    void StartNow(Behaviour& behaviour);
    template <int Phase>
    void RunPhase();
    void RunFixedSteps();
    void RunInvocations();
    void ResumeRoutines(bool fixedStep);
    void Resume(detail::RoutineState& state);
    void Finish(detail::RoutineState& state);
    void CompactRoutines();
    void RunDestruction();
    void DestroyBehaviourState(Behaviour& behaviour);
    void DestroyGameObject(GameObject& object);
    void DestroyComponent(Component& component);

    TimeState m_Time;
    World* m_Previous = nullptr;
    bool m_QuitRequested = false;
    bool m_HasRunBehaviours = false;  // some behaviour has woken here

    std::vector<GameObject*> m_Objects;  // owned; null slots are compacted at the end of the frame
    std::size_t m_LiveObjects = 0;
    bool m_ObjectsDirty = false;
    // A removed asset leaves a null gap, closed up once gaps are most of the list or the list is read.
    mutable std::vector<std::shared_ptr<Object>> m_Assets;
    mutable std::unordered_map<const Object*, std::size_t> m_AssetSlots;
    mutable std::size_t m_AssetGaps = 0;
    std::shared_ptr<Object> TakeAsset(const Object* asset);
    void CloseAssetGaps() const;
    mutable ObjectIndex m_Index;  // look-ups keep it in order as they read it
    Services m_Services;

    StepList m_Phases[3] = {StepList(0), StepList(1), StepList(2)};
    std::vector<Ref<Behaviour>> m_StartQueue;
    std::vector<Ref<Behaviour>> m_Starting;

    std::vector<std::unique_ptr<detail::RoutineState>> m_Routines;
    int m_LastRoutineId = 0;
    long long m_FixedStepCount = 0;
    int m_RoutinePassDepth = 0;
    std::size_t m_FinishedRoutines = 0;  // ended since the list was last compacted

    std::vector<Invocation> m_Invocations;
    bool m_Invoking = false;
    std::vector<PendingDestroy> m_PendingDestroy;

    std::vector<StagedSubsystem> m_Subsystems;  // sorted by stage, then by first request
    std::unordered_map<std::type_index, Subsystem*> m_SubsystemIndex;
    unsigned m_SubsystemsAdded = 0;  // tells a hook pass that the list changed under it
};

}  // namespace engine
