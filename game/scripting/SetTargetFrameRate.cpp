/*
 * Awake turns vertical sync off and sets the rate; Update then compares and corrects it every
 * frame.
 */
#include "game/scripting/SetTargetFrameRate.h"

#include "engine/app/Application.h"
#include "engine/core/Reflection.h"

void SetTargetFrameRate::Awake() {
    engine::Application::SetVSync(false);
    engine::Application::SetTargetFrameRate(target);
}

void SetTargetFrameRate::Update() {
    // Comparing first means the setter runs only when the rate differs, including after target
    // itself is changed.
    if (engine::Application::targetFrameRate() != target) engine::Application::SetTargetFrameRate(target);
}

TARROW_REFLECT(SetTargetFrameRate, engine::Behaviour, [](auto& c) { TARROW_FIELD(target); });
