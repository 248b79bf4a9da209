// The object pool's failure: raised after the pool has logged the same message as an error, so the caller's
// current step is abandoned and the log says why.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace Cinder {

class CinderPoolException : public std::runtime_error {
public:
    CinderPoolException() : std::runtime_error("CinderPoolException") {}
    explicit CinderPoolException(const std::string& message) : std::runtime_error(message) {}
    CinderPoolException(const std::string& message, std::exception_ptr inner)
        : std::runtime_error(message), m_Inner(std::move(inner)) {}

    // The failure that led to this one, if any.
    const std::exception_ptr& inner() const { return m_Inner; }

private:
    std::exception_ptr m_Inner;
};

// The pool's messages, logged and carried by the exception word for word.
namespace PoolMessages {
inline constexpr const char* kNoObjectPool =
    "No Object Pool object found in scene, but another behaviour still attempted to access it!";
inline constexpr const char* kLibraryNull = "Pool Library is null, something failed to initialize!";
inline constexpr const char* kCouldNotAcquire = "Object could not be acquired or instantiated!";
inline constexpr const char* kFailedToRelease =
    "Failed to release object. Object not destroyed as pooling is enforced. A pool overdraw has occured. Ensure "
    "that no new objects were instantiated by the pool if \"Enforce Pooling\" was at one point disabled during "
    "runtime.";
}  // namespace PoolMessages

// Logs the message as an error, then raises it.
[[noreturn]] void RaisePoolError(const std::string& message);

}  // namespace Cinder
