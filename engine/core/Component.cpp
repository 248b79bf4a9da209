/*
 * Gives behaviours their enabled flag, coroutines and delayed calls, while the world does the
 * scheduling. Each request is passed to the world with the behaviour as its owner, after whatever
 * checks it needs. Starting a coroutine by name first looks the name up in the class registry.
 * Failures there are logged and return an empty Coroutine.
 */
#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace engine {

void Behaviour::SetEnabled(bool value) {
    if (m_Enabled == value) return;
    // The flag changes before the world is told, so code run by the activation already sees the
    // new value. Without a game object only the flag is kept.
    m_Enabled = value;
    if (!m_GameObject) return;
    World& world = m_GameObject->world();
    if (value)
        world.Activate(*this);
    else
        world.Deactivate(*this);
}

void Behaviour::RunStartAgain() {
    if (!m_GameObject) return;
    m_GameObject->world().StartNow(*this);
}

bool Behaviour::isActiveAndEnabled() const { return m_Enabled && m_GameObject && m_GameObject->activeInHierarchy(); }

Coroutine Behaviour::StartCoroutine(Routine routine) { return gameObject().world().StartRoutine(*this, std::move(routine), {}); }

Coroutine Behaviour::StartCoroutine(const std::string& routineName) { return StartCoroutine(routineName, Argument{}); }

Coroutine Behaviour::StartCoroutine(const std::string& routineName, const Argument& argument) {
    const ClassInfo* info = Registry::Of(*this);
    const OperationInfo* operation = info ? info->FindOperation(routineName) : nullptr;
    // `info` is null for a class the registry doesn't know; the message then falls back to the
    // object's name.
    if (!operation || !operation->isRoutine) {
        Log::Error("Coroutine '{}' couldn't be started: {} has no routine of that name",
                   routineName, info ? info->name : name);
        return {};
    }
    // Tests the game object only, so a disabled behaviour on an active object can still start a
    // routine.
    if (!gameObject().activeInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the the game object '{}' is inactive!", gameObject().name);
        return {};
    }
    Argument converted = argument;
    // A variant must hold the exact type asked for, so an int 3 for a float routine becomes 3.0f.
    // No other value is converted; an argument for a routine that takes none is dropped.
    if (operation->argument == ArgumentKind::Float)
        if (auto* i = std::get_if<int>(&argument)) converted = static_cast<float>(*i);
    if (operation->argument == ArgumentKind::None) converted = std::monostate{};
    // Reading a type the variant does not hold throws; here that ends as a logged error.
    try {
        return gameObject().world().StartRoutine(*this, operation->startRoutine(*this, converted), routineName);
    } catch (const std::bad_variant_access&) {
        Log::Error("Coroutine '{}' couldn't be started: the argument does not fit", routineName);
        return {};
    }
}

void Behaviour::StopCoroutine(Coroutine coroutine) {
    if (coroutine) gameObject().world().StopRoutine(*this, coroutine);
}
void Behaviour::StopCoroutine(const std::string& routineName) { gameObject().world().StopRoutines(*this, &routineName); }
void Behaviour::StopAllCoroutines() { gameObject().world().StopRoutines(*this, nullptr); }

void Behaviour::Invoke(const std::string& operation, float delaySeconds) {
    // A repeat of -1 stands for a single call, as in InvokeRepeating's fallback.
    gameObject().world().AddInvoke(*this, operation, delaySeconds, -1.0f);
}
void Behaviour::InvokeRepeating(const std::string& operation, float delaySeconds, float repeatSeconds) {
    // Written as a negated "above" so that NaN is refused too, which `<= 0` would let through.
    if (!(repeatSeconds > 0.0f)) {
        // A repeat of zero would call forever within one frame.
        Log::Error("InvokeRepeating '{}' on '{}': the repeat must be above 0 s; it is called once", operation, gameObject().name);
        repeatSeconds = -1.0f;
    }
    gameObject().world().AddInvoke(*this, operation, delaySeconds, repeatSeconds);
}
// Returns the repeat to use, or -1 for a single call. The registry lookup serves the message only.
float Behaviour::CheckedRepeat(const MethodKey& method, float repeatSeconds) const {
    if (repeatSeconds > 0.0f) return repeatSeconds;
    const ClassInfo* info = Registry::Of(*this);
    const OperationInfo* operation = info ? info->FindOperation(method) : nullptr;
    Log::Error("InvokeRepeating '{}' on '{}': the repeat must be above 0 s; it is called once",
               operation ? operation->name : "(a member function)", gameObject().name);
    return -1.0f;
}
// Passes the repeat on unchecked; CheckedRepeat is what turns one that is not above 0 into -1.
void Behaviour::InvokeMethod(const MethodKey& method, float delaySeconds, float repeatSeconds) {
    gameObject().world().AddInvoke(*this, method, delaySeconds, repeatSeconds);
}
void Behaviour::CancelMethod(const MethodKey& method) { gameObject().world().CancelInvokes(*this, method); }
bool Behaviour::IsInvokingMethod(const MethodKey& method) const { return gameObject().world().IsInvoking(*this, method); }
// Null in place of a name means every pending call of this behaviour, as in StopAllCoroutines and
// IsInvoking().
void Behaviour::CancelInvoke() { gameObject().world().CancelInvokes(*this, nullptr); }
void Behaviour::CancelInvoke(const std::string& operation) { gameObject().world().CancelInvokes(*this, &operation); }
bool Behaviour::IsInvoking() const { return gameObject().world().IsInvoking(*this, nullptr); }
bool Behaviour::IsInvoking(const std::string& operation) const { return gameObject().world().IsInvoking(*this, &operation); }

}  // namespace engine
