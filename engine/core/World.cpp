#include "engine/core/World.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/ReferenceMap.h"
#include "engine/core/Reflection.h"

namespace engine {

namespace {
// Each thread has its own world in use: a loading thread builds into a world of its own while the main
// thread runs the game's.
thread_local World* g_current = nullptr;
// These index m_Phases, and the flags table in AddToPhases lists its flags in the same order, so
// the two must change together.
constexpr int kFixedPhase = 0, kUpdatePhase = 1, kLatePhase = 2;

// Call this from inside a catch block only: it rethrows the exception in flight to find out its
// type, and a bare throw with none in flight ends the program.
void ReportException(const char* step, const Object& object) {
    try {
        throw;
    } catch (const std::exception& error) {
        Log::Error("{} of '{}' failed: {}", step, object.name, error.what());
    } catch (...) {
        Log::Error("{} of '{}' failed with an unknown exception", step, object.name);
    }
}
}  // namespace

World::World() : m_Previous(g_current) {
    // Files would reach the wrong class: no world starts on such a build.
    Registry::RequireDistinctNames();
    g_current = this;
}

World::~World() {
    // Tear down as a scene unload would, so subsystems see every object leave before they go.
    std::vector<Ref<GameObject>> roots;
    for (GameObject* root : RootObjects()) roots.emplace_back(root);
    for (auto& root : roots)
        if (GameObject* object = root.get()) DestroyGameObject(*object);
    for (GameObject* object : m_Objects) delete object;
    m_Objects.clear();
    m_Index.Clear();
    for (auto& state : m_Routines)
        if (state->root) state->root.destroy();
    m_Routines.clear();
    // Later stages may use earlier ones (a scene's loader reads through the asset store): they go first.
    while (!m_Subsystems.empty()) {
        StagedSubsystem last = std::move(m_Subsystems.back());
        m_Subsystems.pop_back();
        m_SubsystemIndex.erase(last.type);
        last.subsystem.reset();
    }
    // An asset's end may reach back into the world: it finds the lists empty.
    std::vector<std::shared_ptr<Object>> assets = std::move(m_Assets);
    m_Assets.clear();
    m_AssetSlots.clear();
    m_AssetGaps = 0;
    assets.clear();
    if (g_current == this) g_current = m_Previous;
}

// Logs and aborts when the thread has no world, so callers need not test the result; code that can
// do without one uses CurrentOrNull.
World& World::Current() {
    if (!g_current) {
        Log::Error("No world exists; create an engine::World before using scene objects");
        std::abort();
    }
    return *g_current;
}

World* World::CurrentOrNull() { return g_current; }

GameObject* World::CreateGameObject(const std::string& name) {
    World* previous = g_current;
    // Code in the constructor that asks for the current world must get this one, even if the
    // thread is using another; the old choice is put back afterwards.
    g_current = this;
    auto* object = new GameObject(name);
    g_current = previous;
    return object;
}

void World::AddSubsystem(StagedSubsystem staged) {
    // The raw pointer is taken first, because the insert below moves the owner out of `staged`.
    m_SubsystemIndex[staged.type] = staged.subsystem.get();
    // The list stays sorted by order, and upper_bound puts a newcomer after its equals: adding
    // order 2 to 1, 2, 2, 3 places it at index 3, just before the 3.
    auto place = std::upper_bound(m_Subsystems.begin(), m_Subsystems.end(), staged.order,
                                  [](SubsystemOrder key, const StagedSubsystem& other) { return key < other.order; });
    m_Subsystems.insert(place, std::move(staged));
    ++m_SubsystemsAdded;
}

template <class Hook>
void World::ForEachSubsystem(Hook hook) {
    // A hook may ask for a subsystem not made yet: it takes its place in the list, and this pass goes on after
    // the subsystem it was in (one placed before that misses this pass only).
    for (std::size_t i = 0; i < m_Subsystems.size(); ++i) {
        Subsystem* current = m_Subsystems[i].subsystem.get();
        // The count shows whether the hook added a subsystem, which may have shifted the list. If
        // B at index 1 of A, B, C adds X in front, the list is X, A, B, C; the search sets i to 2
        // and the loop goes on with C instead of running B twice.
        const unsigned added = m_SubsystemsAdded;
        hook(*current);
        if (m_SubsystemsAdded != added)
            for (std::size_t j = 0; j < m_Subsystems.size(); ++j)
                if (m_Subsystems[j].subsystem.get() == current) i = j;
    }
}

// The object keeps its own slot number, so it can later be unlisted without a search. Live objects
// are counted apart from the list's size because removed ones leave null slots until
// RunDestruction closes them.
void World::Adopt(GameObject* object) {
    object->m_WorldSlot = m_Objects.size();
    m_Objects.push_back(object);
    ++m_LiveObjects;
    m_Index.AddObject(*object);
}

// Moves a whole tree here from another world, under `parent` or as a root when that is null. Every
// check comes before the first change, so a false result leaves both worlds as they were.
bool World::MoveTree(GameObject& root, Transform* parent) {
    World& from = *root.m_World;
    if (&from == this) {
        Log::Error("MoveTree: '{}' is already in this world", root.name);
        return false;
    }
    if (parent && &parent->gameObject().world() != this) {
        Log::Error("MoveTree: the new parent of '{}' is not in this world", root.name);
        return false;
    }
    std::vector<GameObject*> tree;
    // The stack hands out the last child first: A with children B and C is collected as A, C, B.
    // The sort further down restores creation order.
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* current = stack.back();
        stack.pop_back();
        tree.push_back(current);
        for (Transform* child : current->transform().children()) stack.push_back(&child->gameObject());
    }
    // Only a tree that has run nothing can change worlds: its behaviours are listed nowhere yet. A world that has
    // woken no behaviour and has nothing to destroy (a loading world) cannot hold such a tree: no need to look.
    const bool mayHaveRun = from.m_HasRunBehaviours || !from.m_PendingDestroy.empty();
    for (std::size_t i = 0; mayHaveRun && i < tree.size(); ++i) {
        const GameObject* object = tree[i];
        // One object that is being destroyed, or one behaviour that has woken, queued a start,
        // scheduled a call or holds a routine, is enough to refuse the whole tree, since the old
        // world would still have entries for it.
        bool ran = object->m_Destroying || object->m_DestroyQueued;
        for (const auto& component : object->m_Components)
            if (auto* behaviour = dynamic_cast<const Behaviour*>(component.get()))
                ran = ran || behaviour->m_Awoken || behaviour->m_EnabledCalled || behaviour->m_HasInvocations ||
                      behaviour->m_RoutineCount > 0 || behaviour->m_InStartQueue;
        if (ran) {
            Log::Error("MoveTree: '{}' has already run in its world and cannot move to another; it stays", object->name);
            return false;
        }
    }
    // In the old world's creation order, so look-ups here answer in the order the tree was made.
    std::sort(tree.begin(), tree.end(),
              [](const GameObject* a, const GameObject* b) { return a->m_CreationSequence < b->m_CreationSequence; });
    for (GameObject* object : tree) {
        // The slot is cleared only if it still holds this object. Leaving a null there, rather
        // than erasing, keeps the slot numbers of the old world's other objects right.
        if (object->m_WorldSlot < from.m_Objects.size() && from.m_Objects[object->m_WorldSlot] == object) {
            from.m_Objects[object->m_WorldSlot] = nullptr;
            from.m_ObjectsDirty = true;
            --from.m_LiveObjects;
        }
        from.m_Index.RemoveObject(*object);
        object->m_World = this;
        Adopt(object);
    }
    // Placed last, in this world: becoming active here runs the tree's calls in this world.
    if (Transform* oldParent = root.transform().m_Parent) {
        auto& siblings = oldParent->m_Children;
        // The link is cut at both ends, or the old parent would go on reaching into a tree that
        // now belongs to another world.
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &root.transform()), siblings.end());
        root.transform().m_Parent = nullptr;
    }
    if (parent) {
        // Passing false keeps the local values, so the tree takes its place relative to the new
        // parent.
        root.transform().SetParent(parent, false);
    } else {
        root.transform().MarkChanged();  // its place no longer adds its old parent's
        root.UpdateActiveInHierarchy(true);
    }
    return true;
}

// ---- frame ----------------------------------------------------------------------------------------------

void World::Step(float frameSeconds) {
    // Written as a negated test so that NaN, which fails every comparison, also becomes zero along
    // with negative times.
    if (!(frameSeconds >= 0.0f)) frameSeconds = 0.0f;
    // Work done before the first step belongs to frame 0; the first step is frame 1.
    ++m_Time.frameCount;
    m_Time.unscaledDeltaTime = frameSeconds;
    m_Time.unscaledTime += frameSeconds;
    m_Time.realtimeSinceStartup += frameSeconds;
    // Only game time is capped and scaled. With a maximum of 0.1 and a scale of 0.5, a frame of
    // 0.3 seconds moves game time by 0.05, while the unscaled clocks above take the full 0.3.
    m_Time.frameDeltaTime = std::min(frameSeconds, m_Time.maximumDeltaTime) * m_Time.timeScale;
    m_Time.deltaTime = m_Time.frameDeltaTime;
    m_Time.time += m_Time.frameDeltaTime;

    RunStarts();
    RunFixedSteps();
    ForEachSubsystem([](Subsystem& subsystem) { subsystem.BeginFrame(); });
    // Fixed steps and BeginFrame may have enabled more behaviours; this second pass lets them
    // start before the first Update they receive.
    RunStarts();
    RunPhase<kUpdatePhase>();
    RunInvocations();
    ResumeRoutines(false);
    // Animation comes after Update and the routines and before LateUpdate, so late steps see the
    // animated pose and rendering sees what they made of it.
    ForEachSubsystem([](Subsystem& subsystem) { subsystem.Animate(); });
    RunPhase<kLatePhase>();
    ForEachSubsystem([](Subsystem& subsystem) { subsystem.Render(); });
    ForEachSubsystem([](Subsystem& subsystem) { subsystem.EndFrame(); });
    // Destroys queued during the frame take effect last, so those objects stay valid through
    // rendering and EndFrame.
    RunDestruction();
}

void World::RunFixedSteps() {
    // Step has already moved the clock to the end of the frame; it is saved here because each
    // fixed step shows behaviours its own time and delta, and both are put back after the loop.
    const double frameTime = m_Time.time;
    const float frameDelta = m_Time.frameDeltaTime;
    // A small tolerance keeps a frame of exactly one fixed step from skipping it through rounding.
    while (m_Time.fixedDeltaTime > 0.0f && m_Time.fixedTime + m_Time.fixedDeltaTime <= frameTime + 1e-7) {
        // With a step of 0.02, fixedTime at 0.10 and a frame ending at 0.15, this runs for 0.12
        // and 0.14 and stops before 0.16. The 0.01 left over counts towards the next frame. A step
        // of zero or less never enters the loop.
        m_Time.fixedTime += m_Time.fixedDeltaTime;
        m_Time.time = m_Time.fixedTime;
        m_Time.deltaTime = m_Time.fixedDeltaTime;
        m_Time.inFixedTimeStep = true;
        RunPhase<kFixedPhase>();
        const float fixedDelta = m_Time.fixedDeltaTime;
        ForEachSubsystem([fixedDelta](Subsystem& subsystem) { subsystem.FixedStep(fixedDelta); });
        // Counted before the routines resume, so a wait recorded under the old count reads as due
        // now, while one begun during that pass waits for the next step.
        ++m_FixedStepCount;
        ResumeRoutines(true);
        m_Time.inFixedTimeStep = false;
    }
    m_Time.time = frameTime;
    m_Time.deltaTime = frameDelta;
}

void World::Quit() {
    // Both loops go by index and read the size each turn, because a handler may add objects or
    // components. The quit flag is set only after the handlers have run, and nothing is destroyed
    // here.
    for (std::size_t i = 0; i < m_Objects.size(); ++i) {
        GameObject* object = m_Objects[i];
        if (!object || !object->activeInHierarchy()) continue;
        for (std::size_t c = 0; c < object->m_Components.size(); ++c)
            if (auto* behaviour = dynamic_cast<Behaviour*>(object->m_Components[c].get())) {
                try {
                    behaviour->OnApplicationQuit();
                } catch (...) {
                    ReportException("OnApplicationQuit", *behaviour);
                }
            }
    }
    m_QuitRequested = true;
}

// ---- lifecycle ------------------------------------------------------------------------------------------

void World::Activate(Behaviour& behaviour) {
    // Brings a behaviour into play as far as its state allows: Awake once in its life, OnEnable at
    // each enabling, then either the start queue or, if it has started before, straight into the
    // phases. Nothing happens while its object is inactive.
    GameObject& object = behaviour.gameObject();
    if (!object.activeInHierarchy()) return;
    if (!behaviour.m_Awoken) {
        // Set before the call, so that Awake leading back here, for example by toggling its own
        // object, does not run it twice.
        behaviour.m_Awoken = true;
        m_HasRunBehaviours = true;
        try {
            behaviour.Awake();
        } catch (...) {
            ReportException("Awake", behaviour);
        }
        // Awake may have switched the object off or destroyed it, in which case OnEnable must not
        // follow.
        if (!object.activeInHierarchy() || object.m_Destroying) return;
    }
    if (behaviour.m_Enabled && !behaviour.m_EnabledCalled) {
        // Set before OnEnable so that a behaviour disabling itself in there gets its OnDisable:
        // Deactivate acts only when this flag is up.
        behaviour.m_EnabledCalled = true;
        try {
            behaviour.OnEnable();
        } catch (...) {
            ReportException("OnEnable", behaviour);
        }
        if (!behaviour.m_EnabledCalled) return;  // disabled itself
        if (!behaviour.m_Started) {
            // Two flags are kept: m_StartQueued says a start is due, m_InStartQueue that an entry
            // exists. A behaviour enabled, disabled and enabled again before its start reuses its
            // entry instead of being listed twice.
            behaviour.m_StartQueued = true;
            if (!behaviour.m_InStartQueue) {
                behaviour.m_InStartQueue = true;
                m_StartQueue.push_back(&behaviour);
            }
        } else {
            AddToPhases(behaviour);
        }
    }
}

void World::Deactivate(Behaviour& behaviour) {
    // This pairs each OnDisable with an earlier OnEnable. The flag falls before the handler runs,
    // so disabling again from within OnDisable does nothing.
    if (!behaviour.m_EnabledCalled) return;
    behaviour.m_EnabledCalled = false;
    // The queue entry stays where it is; RunStarts finds it no longer due and skips it.
    behaviour.m_StartQueued = false;
    RemoveFromPhases(behaviour);
    try {
        behaviour.OnDisable();
    } catch (...) {
        ReportException("OnDisable", behaviour);
    }
}

void World::AddToPhases(Behaviour& behaviour) {
    // A behaviour is left out of the phases whose step its flags mark as absent, which spares a
    // call per frame for each.
    static constexpr unsigned flags[3] = {Behaviour::kNoFixedUpdate, Behaviour::kNoUpdate, Behaviour::kNoLateUpdate};
    for (int phase = 0; phase < 3; ++phase)
        if (!(behaviour.m_StepFlags & flags[phase])) m_Phases[phase].Add(behaviour, behaviour.m_ExecutionOrder);
}

void World::RemoveFromPhases(Behaviour& behaviour) {
    for (auto& phase : m_Phases) phase.Remove(behaviour);
}

void World::RunStarts() {
    // Starts may enable further behaviours; those start in the same pass, before any step. Entries are
    // references, so a behaviour destroyed meanwhile reads as empty.
    for (int pass = 0; pass < 64 && !m_StartQueue.empty(); ++pass) {
        // The batch is swapped out first, so behaviours enabled by a Start gather in m_StartQueue
        // for the next pass and do not disturb this loop. After 64 passes the rest wait for the
        // next call, which bounds a chain of starts that keeps enabling more.
        m_Starting.clear();
        m_Starting.swap(m_StartQueue);
        // Lower execution order starts first; equals keep the order they were enabled in.
        auto earlier = [](const Ref<Behaviour>& a, const Ref<Behaviour>& b) {
            // A destroyed entry sorts as order 0, which keeps the comparison consistent; the loop
            // below skips it.
            const Behaviour* first = a.get();
            const Behaviour* second = b.get();
            return (first ? first->m_ExecutionOrder : 0) < (second ? second->m_ExecutionOrder : 0);
        };
        if (!std::is_sorted(m_Starting.begin(), m_Starting.end(), earlier))
            std::stable_sort(m_Starting.begin(), m_Starting.end(), earlier);
        for (std::size_t i = 0; i < m_Starting.size(); ++i) {
            Behaviour* behaviour = m_Starting[i].get();
            if (!behaviour) continue;
            // Cleared even when the start is no longer due, because the entry is now used up and a
            // later enabling must be able to queue a new one.
            behaviour->m_InStartQueue = false;
            // Not due means that it was disabled after being queued, or that StartNow has already
            // started it.
            if (!behaviour->m_StartQueued) continue;
            behaviour->m_StartQueued = false;
            behaviour->m_Started = true;
            try {
                behaviour->Start();
            } catch (...) {
                ReportException("Start", *behaviour);
            }
            // The reference is tested first, since Start may have destroyed the behaviour and the
            // raw pointer would then be dead. One that disabled itself stays out of the phases
            // until it is enabled again.
            if (m_Starting[i].get() && behaviour->m_EnabledCalled) AddToPhases(*behaviour);
        }
        m_Starting.clear();
    }
}

void World::StartNow(Behaviour& behaviour) {
    // Its queue entry, if any, is left to read as no longer due.
    const bool wasDue = behaviour.m_StartQueued;
    behaviour.m_StartQueued = false;
    behaviour.m_Started = true;
    Ref<Behaviour> alive = &behaviour;
    try {
        behaviour.Start();
    } catch (...) {
        ReportException("Start", behaviour);
    }
    if (wasDue && alive.get() && behaviour.m_EnabledCalled) AddToPhases(behaviour);
}

template <int Phase>
void World::RunPhase() {
    static constexpr unsigned flag = Phase == kFixedPhase ? Behaviour::kNoFixedUpdate
                                     : Phase == kUpdatePhase ? Behaviour::kNoUpdate
                                                             : Behaviour::kNoLateUpdate;
    // `slot` is the list's own entry. When a step removes its behaviour, perhaps by destroying it,
    // the slot no longer matches the address, so the slot is compared before anything in the
    // behaviour is read.
    m_Phases[Phase].Run([](Behaviour& behaviour, Behaviour* const& slot) {
        try {
            if constexpr (Phase == kFixedPhase) behaviour.FixedUpdate();
            else if constexpr (Phase == kUpdatePhase) behaviour.Update();
            else behaviour.LateUpdate();
        } catch (...) {
            if (slot == &behaviour)
                ReportException(Phase == kFixedPhase ? "FixedUpdate" : Phase == kUpdatePhase ? "Update" : "LateUpdate",
                                behaviour);
        }
        // A behaviour without this step is dropped from the list for good.
        return slot != &behaviour || !(behaviour.m_StepFlags & flag);
    });
}

// ---- invocations ----------------------------------------------------------------------------------------

void World::AddInvoke(Behaviour& owner, const std::string& operation, float delay, float repeat) {
    const ClassInfo* info = Registry::Of(owner);
    const OperationInfo* found = info ? info->FindOperation(operation) : nullptr;
    if (!found || found->isRoutine || found->argument != ArgumentKind::None) {
        Log::Error("Trying to Invoke method: {}.{} couldn't be called.", info ? info->name : owner.name, operation);
        return;
    }
    owner.m_HasInvocations = true;
    m_Invocations.push_back({&owner, found, found->method, m_Time.time + std::max(0.0f, delay), repeat});
}

void World::AddInvoke(Behaviour& owner, const MethodKey& method, float delay, float repeat) {
    if (!method.callable()) {
        Log::Error("Trying to Invoke a member function on '{}' that is not one of its behaviour's classes'; "
                   "nothing is called", owner.gameObject().name);
        return;
    }
    // A registered operation is the same call as its name, so by-name cancels and queries see it.
    const ClassInfo* info = Registry::Of(owner);
    const OperationInfo* registered = info ? info->FindOperation(method) : nullptr;
    owner.m_HasInvocations = true;
    m_Invocations.push_back({&owner, registered, method, m_Time.time + std::max(0.0f, delay), repeat});
}

namespace {
bool Named(const OperationInfo* operation, const std::string& name) { return operation && operation->name == name; }
}  // namespace

void World::CancelInvokes(Behaviour& owner, const std::string* operation) {
    for (auto& invocation : m_Invocations)
        if (invocation.owner == &owner && (!operation || Named(invocation.operation, *operation)))
            invocation.cancelled = true;
}

void World::CancelInvokes(Behaviour& owner, const MethodKey& method) {
    for (auto& invocation : m_Invocations)
        if (invocation.owner == &owner && invocation.method == method) invocation.cancelled = true;
}

bool World::IsInvoking(const Behaviour& owner, const std::string* operation) const {
    for (const auto& invocation : m_Invocations)
        if (!invocation.cancelled && invocation.owner == &owner &&
            (!operation || Named(invocation.operation, *operation)))
            return true;
    return false;
}

bool World::IsInvoking(const Behaviour& owner, const MethodKey& method) const {
    for (const auto& invocation : m_Invocations)
        if (!invocation.cancelled && invocation.owner == &owner && invocation.method == method) return true;
    return false;
}

namespace {
// Frame times and due times are sums of floats (frame times, delays, rates) kept in double: two meant to
// coincide differ by up to a float's precision of each, 2^-24 of the time apiece. A call due within that of
// the frame's time is due in that frame.
bool IsDue(double dueTime, double now) {
    constexpr double kFloatPrecision = 1.0 / (1 << 23);  // both sums' rounding together
    constexpr double kAtLeast = 1e-7;                    // as the fixed-step loop allows
    // At 1000 seconds the tolerance is 1000 / 8388608, about 0.00012 seconds; below roughly 0.84
    // seconds the fixed 1e-7 is the larger and applies.
    return dueTime <= now + std::max(kAtLeast, std::abs(now) * kFloatPrecision);
}
}  // namespace

void World::RunInvocations() {
    m_Invoking = true;
    const std::size_t count = m_Invocations.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Repeating calls catch up when a frame spans several periods, as a long frame would.
        for (int catchUp = 0; catchUp < 1000; ++catchUp) {
            Invocation& invocation = m_Invocations[i];  // a call may add invocations: index again after it
            if (invocation.cancelled || !IsDue(invocation.nextDue(), m_Time.time)) break;
            Behaviour* owner = invocation.owner;
            const OperationInfo* operation = invocation.operation;
            const MethodKey method = invocation.method;
            if (invocation.repeatSeconds > 0.0)
                ++invocation.calls;
            else
                invocation.cancelled = true;
            try {
                if (operation)
                    CallOperation(*owner, *operation, {});
                else
                    method.Call(*owner);
            } catch (...) {
                ReportException(operation ? operation->name.c_str() : "A delayed call", *owner);
            }
            if (m_Invocations[i].cancelled) break;
        }
    }
    m_Invoking = false;
    std::erase_if(m_Invocations, [](const Invocation& invocation) { return invocation.cancelled; });
}

// ---- routines -------------------------------------------------------------------------------------------

Coroutine World::StartRoutine(Behaviour& owner, Routine routine, const std::string& name) {
    // Starts a routine and runs it at once up to its first wait, before returning. An invalid
    // routine or an inactive object gives back an empty handle; a valid one carries an id that
    // StopRoutine matches together with the owner.
    if (!routine.valid()) return {};
    if (!owner.gameObject().activeInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the the game object '{}' is inactive!", owner.gameObject().name);
        return {};
    }
    // Each state has its own allocation, because the promise keeps a pointer to it that must hold
    // while m_Routines grows.
    auto state = std::make_unique<detail::RoutineState>();
    state->id = ++m_LastRoutineId;
    state->owner = &owner;
    state->name = name;
    state->time = &m_Time;
    state->fixedStepCount = &m_FixedStepCount;
    Routine::Handle handle = routine.release();
    handle.promise().state = state.get();
    // Both handles begin as the same frame but serve different ends: Resume continues `leaf`, and
    // Finish destroys `root`.
    state->root = handle;
    state->leaf = handle;
    ++owner.m_RoutineCount;
    detail::RoutineState& started = *state;
    m_Routines.push_back(std::move(state));
    Resume(started);
    return {started.id};
}

// Inline: resuming is the whole of a routine pass for thousands of routines.
__attribute__((always_inline)) inline void World::Resume(detail::RoutineState& state) {
    // The old wait and its predicate are cleared first, since the routine sets its next wait while
    // it runs.
    state.wait = detail::WaitKind::None;
    if (state.predicate) state.predicate = nullptr;
    // While this is up, a stop only marks the routine, as destroying a coroutine frame that is
    // executing is undefined. The check after the resume then finishes it.
    state.running = true;
    state.leaf.resume();
    state.running = false;
    if (state.done || state.stopped) Finish(state);
}

// Cold: kept out of the routine pass, whose loop stays small.
[[gnu::cold, gnu::noinline]] void World::Finish(detail::RoutineState& state) {
    // An empty root marks a finished routine, so a second call does nothing. The state itself
    // stays in the list until CompactRoutines, which runs when no pass is walking it.
    if (!state.root) return;
    state.done = true;
    state.root.destroy();
    state.root = {};
    state.leaf = {};
    ++m_FinishedRoutines;
    // The owner is null when it was destroyed while the routine was running, and then there is no
    // count to lower.
    if (state.owner) --state.owner->m_RoutineCount;
    state.owner = nullptr;
}

void World::StopRoutine(Behaviour& owner, Coroutine coroutine) {
    for (auto& state : m_Routines)
        if (state->id == coroutine.id && state->owner == &owner && state->root) {
            state->stopped = true;
            if (!state->running) Finish(*state);
        }
}

void World::StopRoutines(Behaviour& owner, const std::string* name) {
    // The count per owner avoids walking every routine in the world for a behaviour that has none.
    // A null name stops them all.
    if (owner.m_RoutineCount == 0) return;
    for (auto& state : m_Routines)
        if (state->owner == &owner && state->root && (!name || state->name == *name)) {
            state->stopped = true;
            if (!state->running) Finish(*state);
        }
}

std::size_t World::routineCount() const {
    // Finished states linger until the next compaction, so the list's size would count too many.
    std::size_t count = 0;
    for (const auto& state : m_Routines)
        if (state->root) ++count;
    return count;
}

void World::ResumeRoutines(bool fixedStep) {
    // A pass may be entered again from a routine; only the outermost one compacts, since erasing
    // would shift the entries an outer loop still has to visit.
    ++m_RoutinePassDepth;
    const std::size_t count = m_Routines.size();
    // Thousands of states and frames do not stay in the cache from frame to frame: ask for them ahead,
    // a state sixteen routines ahead and the frame of the one eight ahead, so the loads overlap.
    constexpr std::size_t kStateAhead = 16, kFrameAhead = 8;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kStateAhead < count) __builtin_prefetch(m_Routines[i + kStateAhead].get(), 1);
        if (i + kFrameAhead < count)
            if (void* frame = m_Routines[i + kFrameAhead]->leaf.address()) __builtin_prefetch(frame, 1);
        detail::RoutineState& state = *m_Routines[i];
        if (!state.root || state.running) continue;
        bool due = false;
        if (fixedStep) {
            // Both kinds of pass compare a recorded count with the current one, so a routine that
            // suspends during a step or frame is not resumed again within it.
            due = state.wait == detail::WaitKind::FixedStep && state.suspendedFixedStep < m_FixedStepCount;
        } else if (state.suspendedFrame < m_Time.frameCount) {
            // Tests in the order of how common the waits are, rather than a jump through a table.
            const detail::WaitKind wait = state.wait;
            // Seconds follows scaled game time and RealtimeSeconds the unscaled clock. A missing
            // predicate counts as due, and a FixedStep wait matches nothing here, so it stays for
            // the fixed pass.
            if (wait == detail::WaitKind::Frame) due = true;
            else if (wait == detail::WaitKind::Seconds) due = m_Time.time >= state.resumeAt;
            else if (wait == detail::WaitKind::RealtimeSeconds) due = m_Time.realtimeSinceStartup >= state.resumeAt;
            else if (wait == detail::WaitKind::Until) due = !state.predicate || state.predicate();
            else if (wait == detail::WaitKind::While) due = !state.predicate || !state.predicate();
        }
        if (due) Resume(*m_Routines[i]);
    }
    --m_RoutinePassDepth;
    if (m_RoutinePassDepth == 0) CompactRoutines();
}

void World::CompactRoutines() {
    if (m_FinishedRoutines == 0) return;  // a pass over every routine costs as much as resuming them
    std::erase_if(m_Routines, [](const auto& state) { return !state->root && !state->running; });
    m_FinishedRoutines = 0;
}

// ---- destruction ----------------------------------------------------------------------------------------

void World::Destroy(Object* object, float delaySeconds) {
    // Only queues the object; the work is done in RunDestruction at the end of a frame. Null is
    // ignored, and a transform is refused because its game object cannot do without it.
    if (!object) return;
    if (auto* transform = dynamic_cast<Transform*>(object)) {
        Log::Error("Destroying the transform component of '{}' is not allowed; destroy the game object instead",
                   transform->gameObject().name);
        return;
    }
    // Minus infinity makes an undelayed destroy due at the next RunDestruction whatever the clock
    // says; a delay is measured in game time.
    double due = delaySeconds > 0.0f ? m_Time.time + delaySeconds : -std::numeric_limits<double>::infinity();
    if (auto* gameObject = dynamic_cast<GameObject*>(object)) {
        if (delaySeconds <= 0.0f) {
            // A second undelayed request for the same game object is dropped. Other repeats may be
            // queued, and their reference reads empty once the first has destroyed the object.
            if (gameObject->m_DestroyQueued) return;
            gameObject->m_DestroyQueued = true;
        }
    }
    m_PendingDestroy.push_back({Ref<Object>(object), due});
}

void World::RunDestruction() {
    if (!m_PendingDestroy.empty()) {
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (auto& pending : m_PendingDestroy)
            (pending.dueTime <= m_Time.time ? due : later).push_back(std::move(pending));
        // The later ones are put back before anything is destroyed, so requests made by OnDestroy
        // handlers join them and wait for the next run.
        m_PendingDestroy = std::move(later);
        for (auto& pending : due)
            if (Object* object = pending.object.get()) DestroyImmediate(object);
    }
    if (m_ObjectsDirty) {
        // Closes the null slots while keeping the order: A, null, C becomes A, C, and C's slot
        // changes from 2 to 1. The slot numbers must be rewritten here, as removal relies on them.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_Objects.size(); ++i) {
            if (!m_Objects[i]) continue;
            m_Objects[kept] = m_Objects[i];
            m_Objects[kept]->m_WorldSlot = kept;
            ++kept;
        }
        m_Objects.resize(kept);
        m_ObjectsDirty = false;
    }
}

void World::DestroyImmediate(Object* object) {
    if (!object) return;
    if (auto* gameObject = dynamic_cast<GameObject*>(object)) {
        DestroyGameObject(*gameObject);
    } else if (auto* transform = dynamic_cast<Transform*>(object)) {
        Log::Error("Destroying the transform component of '{}' is not allowed; destroy the game object instead",
                   transform->gameObject().name);
    } else if (auto* component = dynamic_cast<Component*>(object)) {
        DestroyComponent(*component);
    } else {
        // Anything that is neither a game object nor a component is taken to be an asset. Only the
        // world's share is dropped, so it lives on while others hold it.
        RemoveAsset(object);
    }
}

void World::DestroyBehaviourState(Behaviour& behaviour) {
    // Each list is searched only when it may hold the behaviour: a scene change destroys thousands.
    Deactivate(behaviour);
    if (behaviour.m_RoutineCount > 0) {
        StopRoutines(behaviour, nullptr);
        // StopRoutines cannot finish a routine that is running right now. Clearing its owner keeps
        // Finish from lowering a count in a behaviour that is gone by then.
        for (auto& state : m_Routines)
            if (state->owner == &behaviour) state->owner = nullptr;  // a running one ends after it returns
    }
    // Invocations hold a bare owner pointer; once cancelled they are skipped before that pointer
    // is used.
    if (behaviour.m_HasInvocations) CancelInvokes(behaviour, nullptr);
    behaviour.m_StartQueued = false;  // its queue entry reads empty once the behaviour is gone
    // OnDestroy answers Awake: a behaviour that never woke does not get the call.
    if (behaviour.m_Awoken) {
        try {
            behaviour.OnDestroy();
        } catch (...) {
            ReportException("OnDestroy", behaviour);
        }
    }
    // Done again after the handler, in case OnDestroy enabled the behaviour and so put it back in
    // a phase.
    RemoveFromPhases(behaviour);
}

void World::DestroyComponent(Component& component) {
    GameObject& object = component.gameObject();
    if (auto* behaviour = dynamic_cast<Behaviour*>(&component)) DestroyBehaviourState(*behaviour);
    auto& components = object.m_Components;
    // Searched only after the handlers have run, since they may have changed the component list.
    auto found = std::find_if(components.begin(), components.end(),
                              [&](const auto& owned) { return owned.get() == &component; });
    if (found != components.end()) {
        m_Index.RemoveComponent(component);
        // Moved out first, so the component's destructor runs at the end of this block, when the
        // list no longer contains it.
        std::unique_ptr<Component> removed = std::move(*found);
        components.erase(found);
    }
}

void World::DestroyGameObject(GameObject& object) {
    // A handler that destroys an object already going down, or one of its descendants, ends here.
    if (object.m_Destroying) return;
    // Children first out of the hierarchy's calls, then the object; all leave the world together.
    std::vector<GameObject*> subtree;
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* current = stack.back();
        stack.pop_back();
        if (current->m_Destroying) continue;
        // The whole subtree is marked before the first handler runs, so handlers and RootObjects
        // see all of it as leaving.
        current->m_Destroying = true;
        subtree.push_back(current);
        for (Transform* child : current->transform().children()) stack.push_back(&child->gameObject());
    }
    for (GameObject* current : subtree) {
        for (std::size_t c = 0; c < current->m_Components.size(); ++c)
            if (auto* behaviour = dynamic_cast<Behaviour*>(current->m_Components[c].get()))
                DestroyBehaviourState(*behaviour);
    }
    // Subsystems are told after every behaviour has had its calls but before any object is
    // deleted, so they can still read the whole subtree.
    for (GameObject* current : subtree)
        ForEachSubsystem([current](Subsystem& subsystem) { subsystem.OnObjectDestroyed(*current); });
    // Only the top object has a parent that lives on, so only that link needs cutting.
    if (Transform* parent = object.transform().parent()) {
        auto& siblings = parent->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &object.transform()), siblings.end());
        object.transform().m_Parent = nullptr;
    }
    // The list has each parent before its children; going backwards deletes children first.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* current = *it;
        if (current->m_WorldSlot < m_Objects.size() && m_Objects[current->m_WorldSlot] == current) {
            m_Objects[current->m_WorldSlot] = nullptr;
            m_ObjectsDirty = true;
            --m_LiveObjects;
        }
        // These children are already deleted, so the list is emptied before the destructor could
        // follow their pointers.
        current->m_Transform->m_Children.clear();
        m_Index.RemoveObject(*current);
        delete current;
    }
}

void World::DestroyObjectsForSceneChange() {
    // Held by reference: a destroyed object's handler may destroy other roots at once.
    std::vector<Ref<GameObject>> roots;
    // The flag is read on roots only: a kept root keeps its whole subtree, while setting it on a
    // child does not save that child.
    for (GameObject* root : RootObjects())
        if (!root->m_DontDestroyOnLoad) roots.emplace_back(root);
    for (auto& root : roots)
        if (GameObject* object = root.get()) DestroyGameObject(*object);
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> roots;
    for (GameObject* object : m_Objects)
        if (object && !object->m_Destroying && !object->transform().parent()) roots.push_back(object);
    return roots;
}

// ---- assets and lookups ---------------------------------------------------------------------------------

void World::AddAsset(std::shared_ptr<Object> asset) {
    if (!asset || !m_AssetSlots.emplace(asset.get(), m_Assets.size()).second) return;
    m_Assets.push_back(std::move(asset));
}

std::shared_ptr<Object> World::TakeAsset(const Object* asset) {
    auto found = m_AssetSlots.find(asset);
    if (found == m_AssetSlots.end()) return nullptr;
    const std::size_t slot = found->second;
    m_AssetSlots.erase(found);
    std::shared_ptr<Object> taken = std::move(m_Assets[slot]);
    if (slot + 1 == m_Assets.size()) {
        // The last one (as a hand-over takes them): the list shortens, with any gaps before it.
        m_Assets.pop_back();
        for (; !m_Assets.empty() && !m_Assets.back(); --m_AssetGaps) m_Assets.pop_back();
    } else if (++m_AssetGaps > 32 && 2 * m_AssetGaps > m_Assets.size()) {
        CloseAssetGaps();
    }
    return taken;
}

void World::CloseAssetGaps() const {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_Assets.size(); ++i) {
        if (!m_Assets[i]) continue;
        m_AssetSlots[m_Assets[i].get()] = kept;
        if (kept != i) m_Assets[kept] = std::move(m_Assets[i]);
        ++kept;
    }
    m_Assets.resize(kept);
    m_AssetGaps = 0;
}

void World::RemoveAsset(const Object* asset) {
    // Let go once the lists are in order again: the asset's end may reach back into the world.
    std::shared_ptr<Object> removed = TakeAsset(asset);
}

std::shared_ptr<Object> World::ReleaseAsset(const Object* asset) { return TakeAsset(asset); }

const std::vector<std::shared_ptr<Object>>& World::assets() const {
    if (m_AssetGaps > 0) CloseAssetGaps();
    return m_Assets;
}

GameObject* World::Find(const std::string& nameOrPath) const {
    std::string first = nameOrPath;
    std::string rest;
    // "/A/B/C" gives first "A" and rest "B/C", with A required to be a root; "A/B" accepts an A at
    // any depth. A trailing slash, as in "A/", leaves rest empty and finds A itself.
    bool rooted = !nameOrPath.empty() && nameOrPath[0] == '/';
    std::string path = rooted ? nameOrPath.substr(1) : nameOrPath;
    std::size_t slash = path.find('/');
    if (slash != std::string::npos) {
        first = path.substr(0, slash);
        rest = path.substr(slash + 1);
    } else {
        first = path;
    }
    for (GameObject* object : m_Objects) {
        if (!object || !object->activeInHierarchy() || object->name != first) continue;
        if (rooted && object->transform().parent()) continue;
        if (rest.empty()) return object;
        // A match on the first name whose path leads nowhere, or to an inactive object, does not
        // end the search; a later object of the same name may still fit.
        if (Transform* found = object->transform().Find(rest))
            if (found->gameObject().activeInHierarchy()) return &found->gameObject();
    }
    return nullptr;
}

GameObject* World::FindWithTag(const std::string& tag) const {
    if (tag != ObjectIndex::kUntagged) return m_Index.FirstWithTag(tag);
    for (GameObject* object : m_Objects)  // most objects are untagged: that list is not kept
        if (object && object->activeInHierarchy() && object->CompareTag(tag)) return object;
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(const std::string& tag) const {
    if (tag != ObjectIndex::kUntagged) return m_Index.AllWithTag(tag);
    std::vector<GameObject*> found;
    for (GameObject* object : m_Objects)
        if (object && object->activeInHierarchy() && object->CompareTag(tag)) found.push_back(object);
    return found;
}

// ---- copies ---------------------------------------------------------------------------------------------

namespace {
// The text comes from the compiler and its form differs between platforms, so it serves for
// messages only.
const char* ComponentTypeName(const Component& component) { return typeid(component).name(); }

// Collected while the tree is copied and used once it is complete: the map leads from each
// original to its copy, and the pairs list the components whose fields are still to be filled.
struct CopyPlan {
    ReferenceMap map;
    std::vector<std::pair<const Component*, Component*>> components;
};

GameObject* CopyObject(World& world, const GameObject& source, Transform* parentCopy, CopyPlan& plan, bool isRoot) {
    GameObject* copy = world.CreateGameObject(isRoot ? source.name + "(Clone)" : source.name);
    if (isRoot) copy->SetActive(false);  // no calls until the whole tree and its fields are in place
    copy->SetTag(source.tag());
    copy->SetLayer(source.layer());
    copy->isStatic = source.isStatic;
    if (!isRoot) copy->SetActive(source.activeSelf());
    Transform& from = source.transform();
    Transform& to = copy->transform();
    if (parentCopy) to.SetParent(parentCopy, false);
    to.SetLocalPosition(from.localPosition());
    to.SetLocalRotation(from.localRotation());
    to.SetLocalScale(from.localScale());
    plan.map[&source] = copy;
    plan.map[&from] = &to;
    for (const auto& component : source.components()) {
        if (component.get() == &from) continue;
        const ClassInfo* info = Registry::Of(*component);
        if (!info || !info->create) {
            Log::Error("Instantiate: the component type of '{}' ({}) is not registered; the copy goes without it",
                       source.name, ComponentTypeName(*component));
            continue;
        }
        std::unique_ptr<Object> made = info->create();
        auto* madeComponent = dynamic_cast<Component*>(made.get());
        if (!madeComponent) continue;
        made.release();
        Component* attached = copy->AttachComponent(std::unique_ptr<Component>(madeComponent));
        plan.map[component.get()] = attached;
        plan.components.emplace_back(component.get(), attached);
    }
    return copy;
}

// Each object after its parent and its elder siblings' trees, as a scene file lists them, walked with a list of
// its own rather than by calls in calls, so that a tree of any depth is copied.
GameObject* CopyTree(World& world, const GameObject& original, CopyPlan& plan) {
    struct Pending {
        const GameObject* source;
        Transform* parentCopy;
    };
    std::vector<Pending> pending{{&original, nullptr}};
    GameObject* root = nullptr;
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        GameObject* copy = CopyObject(world, *next.source, next.parentCopy, plan, root == nullptr);
        if (!root) root = copy;
        const auto& children = next.source->transform().children();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back({&(*child)->gameObject(), &copy->transform()});
    }
    return root;
}
}  // namespace

GameObject* World::Instantiate(const GameObject& original, const Vector3* position, const Quaternion* rotation,
                               Transform* parent) {
    CopyPlan plan;
    GameObject* copy = CopyTree(*this, original, plan);
    for (auto& [source, target] : plan.components) {
        const ClassInfo& info = *Registry::Of(*source);
        CopyFields(info, static_cast<Object*>(target), static_cast<const Object*>(source));
    }
    for (auto& [source, target] : plan.components) RemapFields(*Registry::Of(*source), static_cast<Object*>(target), plan.map);
    Transform& transform = copy->transform();
    if (parent) transform.SetParent(parent, false);
    if (position) transform.SetPosition(*position);
    if (rotation) transform.SetRotation(*rotation);
    copy->SetActive(original.activeSelf());
    return copy;
}

// Null when this thread has no world, so callers must test it.
Services* CurrentServices() {
    World* world = World::CurrentOrNull();
    return world ? &world->services() : nullptr;
}

// Goes by the object's own world, which need not be the one current on the calling thread.
Services& ServicesOf(const GameObject& object) { return object.world().services(); }

std::size_t Services::NextStateSlot() {
    // Types ask from any thread (a loading thread's world too).
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace engine
