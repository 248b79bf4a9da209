// The character controller: its derived speeds and the computations of its steps.
#include <gtest/gtest.h>

#include <optional>

#include "engine/physics/Physics.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "support/WorldFixture.h"

namespace {

using Tarrow::Core::Player::FirstPersonCharacterController;
using Tarrow::Core::Player::MotionState;

TEST(CharacterControllerValues, CarriedWeightSlowsWalkingUnlessStaminaIsOff) {
    struct Case {
        const char* what;
        float weight;
        bool stamina;
        bool weightAffectsSpeed;
        float factor;
        float walking;
    };
    const Case cases[] = {
        {"no weight", 0, true, true, 1.0f, 4.25f},
        {"weight 25", 25, true, true, 0.85f, 3.6125f},
        {"the largest weight", 50, true, true, 0.7f, 2.975f},
        {"beyond the largest weight is stored as it", 80, true, true, 0.7f, 2.975f},
        {"negative weight is stored as none", -5, true, true, 1.0f, 4.25f},
        {"stamina off", 25, false, true, 1.0f, 4.25f},
        {"weight not affecting speed is stored as none", 25, true, false, 1.0f, 4.25f},
    };
    for (const Case& c : cases) {
        FirstPersonCharacterController controller;
        controller.m_Stamina = c.stamina;
        controller.m_WeightAffectSpeed = c.weightAffectsSpeed;
        controller.SetWeight(c.weight);
        EXPECT_NEAR(controller.WeightFactor(), c.factor, 1e-6f) << c.what;
        EXPECT_NEAR(controller.WalkingForce(), c.walking, 1e-5f) << c.what;
        EXPECT_NEAR(controller.CurrentTargetForce(), c.walking, 1e-5f) << c.what;
    }
}

TEST(CharacterControllerValues, InjuredLegsLimpWhateverIsCarried) {
    FirstPersonCharacterController controller;
    controller.SetWeight(50);
    controller.SetLowerBodyDamaged(true);
    EXPECT_NEAR(controller.WalkingForce(), 4.25f * 0.7f, 1e-5f);
}

TEST(CharacterControllerValues, RunTargetFollowsStamina) {
    struct Case {
        const char* what;
        float stamina;
        bool staminaSystem;
        float target;
    };
    const Case cases[] = {
        {"full stamina", 100, true, 9.5625f},
        {"half stamina", 50, true, 4.25f * 1.625f},
        {"no stamina left", 0, true, 4.25f},
        {"stamina system off", 10, false, 9.5625f},
    };
    for (const Case& c : cases) {
        FirstPersonCharacterController controller;
        controller.m_Stamina = c.staminaSystem;
        controller.m_StaminaAmount = c.stamina;
        controller.m_Running = true;
        EXPECT_NEAR(controller.CurrentTargetForce(), c.target, 1e-5f) << c.what;
    }
}

TEST(CharacterControllerValues, ZeroLimitsDoNotDivideByZero) {
    FirstPersonCharacterController controller;
    controller.m_MaxWeight = 0;
    controller.m_MaxStaminaAmount = 0;
    controller.m_StaminaAmount = 0;
    controller.SetWeight(10);
    controller.m_Running = true;
    EXPECT_EQ(controller.Weight(), 0.0f);
    EXPECT_EQ(controller.WeightFactor(), 1.0f);
    EXPECT_EQ(controller.StaminaPercent(), 0.0f);
    EXPECT_NEAR(controller.CurrentTargetForce(), 4.25f, 1e-6f);
}

TEST(CharacterControllerLanding, FallHeightDecidesTheReport) {
    struct Case {
        const char* what;
        float fall;
        bool sloped;
        bool jumped;
        float gravityY;
        float multiplier;
        std::optional<float> report;
    };
    const Case cases[] = {
        {"a 6-unit fall", 6, false, false, -9.81f, 3, 59.0f},
        {"a fall of exactly the threshold", 4, false, false, -9.81f, 3, 0.0f},
        {"a 3-unit ledge", 3, false, false, -9.81f, 3, 0.0f},
        {"a drop of the step offset plus half a height", 1.15f, false, false, -9.81f, 3, 0.0f},
        {"a 0.5-unit drop", 0.5f, false, false, -9.81f, 3, std::nullopt},
        {"a small drop after a jump", 0.5f, false, true, -9.81f, 3, 0.0f},
        {"a long fall onto a steep slope", 10, true, false, -9.81f, 3, 0.0f},
        {"damage 2.5 rounds to the even 2", 4.25f, false, false, -10.0f, 1, 2.0f},
        {"damage 7.5 rounds to the even 8", 4.75f, false, false, -10.0f, 1, 8.0f},
    };
    for (const Case& c : cases) {
        FirstPersonCharacterController controller;
        controller.m_DamageMultiplier = c.multiplier;
        EXPECT_EQ(controller.LandingDamage(c.fall, c.sloped, c.jumped, c.gravityY), c.report) << c.what;
    }
}

TEST(CharacterControllerStamina, DrainsOnlyWhileRunningFast) {
    struct Case {
        const char* what;
        bool running;
        bool crouched;
        float speed;
        float start;
        float seconds;
        float expected;
    };
    const Case cases[] = {
        {"running at speed drains", true, false, 9.0f, 100, 2, 92.5f},
        {"walking recovers", false, false, 4.0f, 50, 2, 65.0f},
        {"running on the spot recovers at the drain rate", true, false, 0.0f, 50, 2, 57.5f},
        {"recovery stops at full", false, false, 0.0f, 99, 1, 100.0f},
        {"draining stops at empty", true, false, 9.0f, 1, 1, 0.0f},
    };
    for (const Case& c : cases) {
        FirstPersonCharacterController controller;
        controller.m_Running = c.running;
        controller.m_StaminaAmount = c.start;
        EXPECT_NEAR(controller.NextStaminaAmount(c.speed * c.speed, c.seconds), c.expected, 1e-4f) << c.what;
    }
}

TEST(CharacterControllerFootsteps, StillFeetAreSilentAndTurningShufflesQuietly) {
    FirstPersonCharacterController controller;
    EXPECT_FALSE(controller.FootstepFor(MotionState::Idle, 0.0f, 3.0f));
    EXPECT_FALSE(controller.FootstepFor(MotionState::Idle, 1.5f, 3.0f)) << "a turn of half the sensitivity is still";
    auto turning = controller.FootstepFor(MotionState::Idle, -2.0f, 3.0f);
    ASSERT_TRUE(turning);
    EXPECT_FLOAT_EQ(turning->volume, controller.m_CrouchVolume);
    EXPECT_FLOAT_EQ(turning->interval, 0.7f);
    EXPECT_FALSE(controller.FootstepFor(MotionState::Flying, 5.0f, 3.0f));
}

class IncompletePlayer : public testing_support::WorldTest {};

TEST_F(IncompletePlayer, WithoutBodyShapeOrCameraTheControllerStopsWithAClearError) {
    struct Case {
        const char* what;
        bool body, capsule, camera;
        const char* message;
    };
    const Case cases[] = {
        {"no body", false, true, true, "needs a Rigidbody"},
        {"no capsule", true, false, true, "needs a CapsuleCollider"},
        {"no camera", true, true, false, "needs m_MainCamera"},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        engine::GameObject* object = Make("Incomplete Player");
        object->SetActive(false);
        if (c.body) object->AddComponent<engine::Rigidbody>();
        if (c.capsule) object->AddComponent<engine::CapsuleCollider>();
        auto* controller = object->AddComponent<Tarrow::Core::Player::FirstPersonCharacterController>();
        if (c.camera) controller->m_MainCamera = &Make("Camera")->transform();
        object->SetActive(true);
        Frames(5);
        EXPECT_EQ(log.Count("'Incomplete Player' " + std::string(c.message), engine::LogLevel::Error), 1) << c.what;
        EXPECT_FALSE(controller->enabled()) << c.what;
        engine::Object::DestroyImmediate(object);
    }
}

}  // namespace
