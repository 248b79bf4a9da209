// The input system's place in the world's frame.
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

void InputSubsystem::BeginFrame() { m_System.BeginFrame(Time::deltaTime(), Time::unscaledDeltaTime()); }

}  // namespace engine
