/*
 * Logs before throwing, so a caught failure still leaves its message.
 */
#include "game/pooling/CinderPoolException.h"

#include "engine/core/Log.h"

namespace Cinder {

void RaisePoolError(const std::string& message) {
    engine::Log::Error("{}", message);
    throw CinderPoolException(message);
}

}  // namespace Cinder
