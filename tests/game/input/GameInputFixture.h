// A headless world with scripted input and a bindings asset, for the game's input, look and utility tests.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/input/InputSubsystem.h"
#include "game/core/input/InputManager.h"
#include "game/core/managers/GameplayManager.h"
#include "support/WorldFixture.h"

namespace testing_support {

// Runs a function in its Update, where the frame's times are those a component sees.
class UpdateProbe : public engine::Behaviour {
public:
    std::function<void()> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate();
    }
};

class GameInputTest : public WorldTest {
protected:
    std::shared_ptr<engine::ScriptedInput> keys = std::make_shared<engine::ScriptedInput>();
    std::shared_ptr<Tarrow::Core::Input::InputBindings> bindings;

    GameInputTest() {
        world.GetSubsystem<engine::InputSubsystem>().AddSource(keys);
        bindings = std::make_shared<Tarrow::Core::Input::InputBindings>();
        bindings->name = "TestBindings";
        bindings->AddButton("Jump", "space");
        bindings->AddButton("Fire", "mouse 0");
        bindings->AddButton("Prt Sc", "print screen");
        bindings->AddAxis("Vertical", "w", "s", 0.1f, 10.0f, 0.01f);
        world.AddAsset(bindings);
    }

    // Runs `body` inside the next frame's Update.
    void InUpdate(const std::function<void()>& body, float seconds = 0.02f) {
        auto* probe = Make("Probe")->AddComponent<UpdateProbe>();
        probe->onUpdate = body;
        Step(seconds);
        engine::Object::DestroyImmediate(&probe->gameObject());
    }
};

}  // namespace testing_support
