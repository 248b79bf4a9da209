// A fresh headless world per test, stepped with a chosen frame time.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/World.h"

namespace testing_support {

class WorldTest : public ::testing::Test {
protected:
    engine::World world;

    void Step(float seconds = 1.0f / 60.0f) { world.Step(seconds); }
    void Frames(int count, float seconds = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) world.Step(seconds);
    }
    engine::GameObject* Make(const std::string& name = "Object") { return world.CreateGameObject(name); }
};

}  // namespace testing_support
