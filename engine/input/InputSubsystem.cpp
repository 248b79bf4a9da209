/*
 * Advances the owned input system one frame, using the world's scaled and unscaled times.
 */
#include "engine/input/InputSubsystem.h"

#include "engine/core/Time.h"

namespace engine {

void InputSubsystem::BeginFrame() { m_System.BeginFrame(Time::deltaTime(), Time::unscaledDeltaTime()); }

}  // namespace engine
