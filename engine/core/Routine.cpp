/*
 * Decides what happens when a coroutine ends, fails or waits on a condition. A failure is logged
 * and marks the shared state stopped, and the final suspend then reads that mark to pick what runs
 * next.
 */
#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> handle) noexcept {
    promise_type& promise = handle.promise();
    // A nested routine hands control back to its caller; a routine that failed ends the whole chain.
    if (promise.parent && !(promise.state && promise.state->stopped)) {
        // Moves the scheduler's resume point back to the caller before control goes there, as the
        // nested frame has finished.
        if (promise.state) promise.state->leaf = promise.parent;
        return promise.parent;
    }
    if (promise.state) promise.state->done = true;
    return std::noop_coroutine();
}

namespace detail {
void ReportWaitOutsideRoutine() {
    Log::Error("A routine waited without being started through StartCoroutine; it will not resume");
}

void SuspendUntil(RoutineState* state, std::coroutine_handle<> handle, WaitKind kind, Function<bool()> predicate) {
    // A null state is reported in there, so here it only skips the store.
    SuspendFor(state, handle, kind, 0.0);
    if (state) state->predicate = std::move(predicate);
}
}  // namespace detail

void Routine::promise_type::unhandled_exception() {
    std::string owner = state && state->owner ? state->owner->gameObject().name : std::string("?");
    try {
        // Rethrows the exception being handled so that its type and message can be read.
        throw;
    } catch (const std::exception& error) {
        Log::Error("A routine of '{}' failed and stopped: {}", owner, error.what());
    } catch (...) {
        Log::Error("A routine of '{}' failed and stopped", owner);
    }
    if (state) state->stopped = true;
}

}  // namespace engine
