/*
 * Applies the rate in Awake and once more in Start; with no Update, a later change made elsewhere
 * stays.
 */
#include "game/scripting/SetTargetFrameRate2.h"

#include "engine/app/Application.h"
#include "engine/core/Reflection.h"

void SetTargetFrameRate2::Awake() { engine::Application::SetTargetFrameRate(target); }
void SetTargetFrameRate2::Start() { engine::Application::SetTargetFrameRate(target); }

TARROW_REFLECT(SetTargetFrameRate2, engine::Behaviour, [](auto& c) { TARROW_FIELD(target); });
