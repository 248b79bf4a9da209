/*
 * Checks that RunStartAgain calls Start within the call itself and uses up a Start that is still
 * due, so the frames after it add only updates.
 */
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/core/Reflection.h"
#include "support/WorldFixture.h"

namespace {

using namespace engine;

class RestartCounter : public Behaviour {
public:
    int starts = 0, updates = 0;
    void Start() override { ++starts; }
    void Update() override { ++updates; }
};
TARROW_REFLECT(RestartCounter, engine::Behaviour, [](auto&) {});

using RunStartAgainTest = testing_support::WorldTest;

TEST_F(RunStartAgainTest, AStartStillDueIsTakenAndTheBehaviourSteps) {
    auto* counter = Make()->AddComponent<RestartCounter>();
    counter->RunStartAgain();  // enabled this frame, Start due: it runs now and not again
    EXPECT_EQ(counter->starts, 1);
    Frames(2);
    EXPECT_EQ(counter->starts, 1);
    EXPECT_EQ(counter->updates, 2);
}

TEST_F(RunStartAgainTest, AStartedBehaviourStartsAgainAtOnce) {
    auto* counter = Make()->AddComponent<RestartCounter>();
    // This step runs the Start that was due, so the call below makes the second one and the next
    // step adds just an update.
    Step();
    counter->RunStartAgain();
    EXPECT_EQ(counter->starts, 2);
    Step();
    EXPECT_EQ(counter->starts, 2);
    EXPECT_EQ(counter->updates, 2);
}

}  // namespace
