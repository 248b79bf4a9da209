// Timed routines as C++20 coroutines: a routine waits game seconds, real seconds, a frame, a physics
// step or a condition, and resumes on the main thread in the world's frame order.
#pragma once

#include <coroutine>
#include <string>
#include <utility>

#include "engine/core/Function.h"
#include "engine/core/Time.h"

namespace engine {

class Behaviour;

namespace detail {
enum class WaitKind : unsigned char { None, Frame, Seconds, RealtimeSeconds, FixedStep, Until, While };

// One started routine as the scheduler sees it. What a resume touches comes first and fits one cache line:
// thousands are resumed a frame, and each resume should cost one line of the state and one of the frame.
struct alignas(64) RoutineState {
    std::coroutine_handle<> root;      // owns the frames
    std::coroutine_handle<> leaf;      // the innermost routine, the one to resume
    double resumeAt = 0.0;
    long long suspendedFixedStep = 0;
    const TimeState* time = nullptr;   // the world's clock and physics step count, read by waits
    const long long* fixedStepCount = nullptr;
    Function<bool()> predicate;        // WaitUntil and WaitWhile only
    int suspendedFrame = 0;
    WaitKind wait = WaitKind::None;
    bool done = false;
    bool stopped = false;
    bool running = false;
    // Not touched by resumes.
    int id = 0;
    Behaviour* owner = nullptr;
    std::string name;                  // set when started by name
};

void ReportWaitOutsideRoutine();

// Records the wait of the innermost routine. Inline and without a condition: the common waits are
// made and resumed many thousands of times a frame.
inline void SuspendFor(RoutineState* state, std::coroutine_handle<> handle, WaitKind kind, double seconds) {
    if (!state) [[unlikely]] {  // a state is only given by World::StartRoutine, with its clock
        ReportWaitOutsideRoutine();
        return;
    }
    // `kind` is known where the wait is written: only what it needs is stored.
    state->leaf = handle;
    state->wait = kind;
    state->suspendedFrame = state->time->frameCount;
    if (kind == WaitKind::FixedStep) state->suspendedFixedStep = *state->fixedStepCount;
    else if (kind == WaitKind::Seconds) state->resumeAt = state->time->time + seconds;
    else if (kind == WaitKind::RealtimeSeconds) state->resumeAt = state->time->realtimeSinceStartup + seconds;
}
// A wait on a condition (WaitUntil, WaitWhile), checked once a frame.
void SuspendUntil(RoutineState* state, std::coroutine_handle<> handle, WaitKind kind, Function<bool()> predicate);
}  // namespace detail

// The return type of a routine: `Routine Reload() { co_await WaitForSeconds(1); }`.
// Started with Behaviour::StartCoroutine; awaited from another routine it runs nested, to its end.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        detail::RoutineState* state = nullptr;
        std::coroutine_handle<> parent;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> handle) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : m_Handle(handle) {}
    Routine(Routine&& other) noexcept : m_Handle(std::exchange(other.m_Handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (m_Handle) m_Handle.destroy();
            m_Handle = std::exchange(other.m_Handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (m_Handle) m_Handle.destroy();
    }

    bool valid() const { return static_cast<bool>(m_Handle); }
    // Hands the frames over to the scheduler.
    Handle release() { return std::exchange(m_Handle, {}); }

    // Awaiting a routine runs it nested: the caller resumes when it ends.
    bool await_ready() const noexcept { return !m_Handle || m_Handle.done(); }
    std::coroutine_handle<> await_suspend(Handle caller) noexcept {
        m_Handle.promise().parent = caller;
        m_Handle.promise().state = caller.promise().state;
        if (caller.promise().state) caller.promise().state->leaf = m_Handle;
        return m_Handle;
    }
    void await_resume() const noexcept {}

private:
    Handle m_Handle;
};

// A started routine, for StopCoroutine.
struct Coroutine {
    int id = 0;
    explicit operator bool() const { return id != 0; }
};

namespace detail {
// A wait for time, a frame or a physics step: two words, nothing to free.
struct TimedWait {
    WaitKind kind;
    double seconds = 0.0;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept {
        SuspendFor(handle.promise().state, handle, kind, seconds);
    }
    void await_resume() const noexcept {}
};

// A wait on a condition, which it hands to the routine's state.
struct ConditionWait {
    WaitKind kind;
    Function<bool()> predicate;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) {
        SuspendUntil(handle.promise().state, handle, kind, std::move(predicate));
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes once this many seconds of game time have passed (never while the time scale is 0), at the
// earliest in the next frame.
inline detail::TimedWait WaitForSeconds(float seconds) { return {detail::WaitKind::Seconds, seconds}; }
// Resumes after this many real seconds, whatever the time scale.
inline detail::TimedWait WaitForSecondsRealtime(float seconds) {
    return {detail::WaitKind::RealtimeSeconds, seconds};
}
// Resumes in the next frame.
inline detail::TimedWait NextFrame() { return {detail::WaitKind::Frame, 0.0}; }
// Resumes after the next physics step.
inline detail::TimedWait WaitForFixedUpdate() { return {detail::WaitKind::FixedStep, 0.0}; }
// Resumes in the first frame (from the next on) in which the condition holds / no longer holds.
inline detail::ConditionWait WaitUntil(Function<bool()> condition) {
    return {detail::WaitKind::Until, std::move(condition)};
}
inline detail::ConditionWait WaitWhile(Function<bool()> condition) {
    return {detail::WaitKind::While, std::move(condition)};
}

}  // namespace engine
