// The character controller: its derived speeds and the computations of its steps, and the controller in the
// test range driven by scripted keys: falls and landings, jumps, running, crouching under headroom, stairs,
// footsteps, breathing and the replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "engine/audio/Audio.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "game/core/managers/AudioManager.h"
#include "game/core/player/CharacterControllerReplay.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/core/surface/SurfaceIdentifier.h"
#include "game/player/PlayerHealth.h"
#include "game/player/TestRangeFixture.h"
#include "support/WorldFixture.h"

namespace {

using Tarrow::Core::Player::FirstPersonCharacterController;
using Tarrow::Core::Player::MotionState;

// Checks the player's movement on two levels. First a controller made on its own, outside any
// level, has its fields set and its computations called directly: speeds, stamina, landing damage
// and footsteps. Then the TestRange fixture drives the controller in a loaded level: the player is
// put at a named spot, keys are held or tapped, frames are stepped, and the recorded landings and
// jumps are compared with what the case expects. The footstep tests use Load and Settle in place
// of Enter, to change the ground in between. The last tests run whole scripts through the replay.
TEST(CharacterControllerValues, CarriedWeightSlowsWalkingUnlessStaminaIsOff) {
    struct Case {
        const char* what;
        float weight;
        bool stamina;
        bool weightAffectsSpeed;
        float factor;
        float walking;
    };
    // The factor falls evenly from 1 with no weight to 0.7 at the largest, 50: a weight of 25
    // gives 1 - 0.3 × 25 / 50 = 0.85, and 4.25 × 0.85 = 3.6125.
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
        // Both switches are set before the weight, since a weight that does not affect speed is
        // expected to be stored as none.
        controller.m_Stamina = c.stamina;
        controller.m_WeightAffectSpeed = c.weightAffectsSpeed;
        controller.SetWeight(c.weight);
        EXPECT_NEAR(controller.WeightFactor(), c.factor, 1e-6f) << c.what;
        EXPECT_NEAR(controller.WalkingForce(), c.walking, 1e-5f) << c.what;
        // A new controller neither runs nor crouches, so its target is the walking speed.
        EXPECT_NEAR(controller.CurrentTargetForce(), c.walking, 1e-5f) << c.what;
    }
}

TEST(CharacterControllerValues, InjuredLegsLimpWhateverIsCarried) {
    FirstPersonCharacterController controller;
    controller.SetWeight(50);
    controller.SetLowerBodyDamaged(true);
    // The largest weight alone already gives 0.7. The expected 2.975 shows that limp and load are
    // not multiplied, as a second 0.7 would bring it down to 2.0825.
    EXPECT_NEAR(controller.WalkingForce(), 4.25f * 0.7f, 1e-5f);
}

TEST(CharacterControllerValues, RunTargetFollowsStamina) {
    struct Case {
        const char* what;
        float stamina;
        bool staminaSystem;
        float target;
    };
    // The run multiplier shrinks evenly with stamina, from 2.25 when full to 1 when empty: at half
    // it is 1 + 1.25 × 0.5 = 1.625. With the system off the stored 10 is ignored and the full 4.25
    // × 2.25 = 9.5625 applies.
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

// Dividing zero by zero would give NaN, which compares equal to nothing, so the exact checks below
// would catch it. With no stamina limit the share counts as 0 and running falls back to walking
// speed.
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
        // No value means that no landing is reported at all; 0 is a landing that is reported but
        // does not hurt.
        std::optional<float> report;
    };
    // Damage is multiplier × gravity × the fall beyond 4 units, rounded: 3 × 9.81 × 2 = 58.86
    // becomes 59. The last two rows use gravity 10 and multiplier 1 because 0.25 and 0.75 then
    // give exact halves, 2.5 and 7.5, which go to the even neighbour.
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
    // The rates follow from the rows: draining takes 7.5 in 2 s, or 3.75 a second, and recovery
    // gives 15 in 2 s, or 7.5 a second. With Run held but no speed, stamina comes back at the
    // slower 3.75. The last two rows would pass 100 and 0 and are held there.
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
        // The speed goes in squared, so 9 is passed as 81.
        EXPECT_NEAR(controller.NextStaminaAmount(c.speed * c.speed, c.seconds), c.expected, 1e-4f) << c.what;
    }
}

TEST(CharacterControllerFootsteps, StillFeetAreSilentAndTurningShufflesQuietly) {
    FirstPersonCharacterController controller;
    EXPECT_FALSE(controller.FootstepFor(MotionState::Idle, 0.0f, 3.0f));
    // The arguments are the state, the turn and the sensitivity. 1.5 is exactly half of 3 and
    // still silent; -2 is beyond half, and its sign does not matter.
    EXPECT_FALSE(controller.FootstepFor(MotionState::Idle, 1.5f, 3.0f)) << "a turn of half the sensitivity is still";
    auto turning = controller.FootstepFor(MotionState::Idle, -2.0f, 3.0f);
    ASSERT_TRUE(turning);
    EXPECT_FLOAT_EQ(turning->m_Volume, controller.m_CrouchVolume);
    EXPECT_FLOAT_EQ(turning->m_Interval, 0.7f);
    // In the air no turn makes a step, however large.
    EXPECT_FALSE(controller.FootstepFor(MotionState::Flying, 5.0f, 3.0f));
}

class IncompletePlayer : public testing_support::WorldTest {};

TEST_F(IncompletePlayer, WithoutBodyShapeOrCameraTheControllerStopsWithAClearError) {
    struct Case {
        const char* what;
        bool body, capsule, camera;
        const char* message;
    };
    // Each row leaves out one part, so the one message expected can be tied to it.
    const Case cases[] = {
        {"no body", false, true, true, "needs a Rigidbody"},
        {"no capsule", true, false, true, "needs a CapsuleCollider"},
        {"no camera", true, true, false, "needs m_MainCamera"},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        engine::GameObject* object = Make("Incomplete Player");
        // The object stays inactive while it is put together. Otherwise the controller could look
        // for its parts before they are added.
        object->SetActive(false);
        if (c.body) object->AddComponent<engine::Rigidbody>();
        if (c.capsule) object->AddComponent<engine::CapsuleCollider>();
        auto* controller = object->AddComponent<Tarrow::Core::Player::FirstPersonCharacterController>();
        if (c.camera) controller->m_MainCamera = &Make("Camera")->transform();
        object->SetActive(true);
        // Several frames pass, yet the error must be logged once: the controller switches itself
        // off and does not complain again each frame.
        Frames(5);
        EXPECT_EQ(log.Count("'Incomplete Player' " + std::string(c.message), engine::LogLevel::Error), 1) << c.what;
        EXPECT_FALSE(controller->enabled()) << c.what;
        // Removed at once, as the next case makes another object of the same name.
        engine::Object::DestroyImmediate(object);
    }
}

}  // namespace

// ---- In the test range ------------------------------------------------------------------------------------

namespace {

using Tarrow::Core::Managers::ActionMode;
using Tarrow::Core::Player::MotionState;

class TestRange : public testing_support::TestRangeTest {
protected:
    // The player's centre above the ground he stands on: half his capsule.
    static constexpr float kStandingHeight = 0.9f;
    // Remembers that the player was flying at some moment of the fall; after the landing his state
    // no longer tells.
    bool sawFlying = false;

    // Walks forward until the player has landed somewhere lower and stood there a moment.
    void WalkOffAndLand() {
        Hold("w");
        ASSERT_TRUE(Until([&] { return !player->Grounded(); }, 4.0f)) << "the player never left the ground";
        ASSERT_TRUE(Until([&] {
            // The condition is asked while frames pass and notes the state each time before it
            // answers, so a short spell of flying is caught too.
            sawFlying = sawFlying || player->State() == MotionState::Flying;
            return player->Grounded();
        }, 4.0f)) << "the player never landed";
        Release("w");
        // A second of standing still leaves time for a wrong second landing to be recorded.
        Seconds(1.0f);
    }
    // Walks ahead for a second, lets go, and returns how far the player went on before coming to rest.
    float StoppingDistance() {
        Hold("w");
        Seconds(1.0f);
        Release("w");
        // Measured from the moment the key is let go, after a second of walking to get up to
        // speed. The velocity check then makes sure that the distance is final and not cut off
        // while he still slides.
        const engine::Vector3 letGo = Position();
        Seconds(1.5f);
        EXPECT_LT(player->Velocity().magnitude(), 0.01f);
        return engine::Vector3::Distance(letGo, Position());
    }
    // Gives the flat ground a surface with short step, sprint and jump clips (before the player first looks at it).
    void GiveGroundASurface() {
        auto surface = std::make_shared<Tarrow::Core::Surface::SurfaceType>();
        surface->name = "Test Ground";
        // The local pointer ends with the lambda, so the clip has to be added to the world, or the
        // returned reference would outlive it.
        auto clip = [&](const char* name) {
            engine::SoundData sound;
            sound.samples.assign(2205, 0.0f);  // 0.05 s
            auto made = std::make_shared<engine::AudioClip>(name, sound);
            world.AddAsset(made);
            return engine::Ref<engine::AudioClip>(made.get());
        };
        surface->m_FootstepsSounds = {clip("step 1"), clip("step 2")};
        surface->m_SprintingFootstepsSounds = {clip("sprint 1"), clip("sprint 2")};
        surface->m_JumpSounds = {clip("jump")};
        world.AddAsset(surface);
        // The range's ground names a shipped surface; these short clips stand in for it.
        auto* ground = world.Find("Ground")->GetComponent<Tarrow::Core::Surface::SurfaceIdentifier>();
        // The list is cut to one entry, so the test surface is the one the ground can give.
        ground->m_SurfaceList.resize(1);
        ground->m_SurfaceList[0].m_SurfaceType = surface.get();
    }
    // Works out the expected damage from the player's own settings. Gravity points down, hence the
    // minus sign. With multiplier 3, threshold 4 and gravity 9.81, a fall of 5.85 gives 29.43 ×
    // 1.85 = 54.4, rounded to 54.
    float FallDamageFor(float fall) const {
        return engine::Mathf::Round(player->m_DamageMultiplier * -engine::Physics::gravity().y *
                                    (fall - player->m_HeightThreshold));
    }
};

// ---- Falls and landings ------------------------------------------------------------------------------------

struct WalkOff {
    const char* spot;
    bool hurts;
    // False for the slope, where the player does not come to stand at the flat ground's height and
    // that check is left out.
    bool ontoFlatGround;
};
class WalkingOff : public TestRange, public ::testing::WithParamInterface<WalkOff> {};

TEST_P(WalkingOff, ReportsTheLandingTheDropDeserves) {
    const WalkOff& c = GetParam();
    Enter(c.spot);
    WalkOffAndLand();
    // Made a string first, because comparing two char pointers would compare addresses and not the
    // text.
    if (std::string(c.spot) == "Spot Low Step") {
        EXPECT_TRUE(landings.empty()) << "a 0.5-unit drop reports nothing";
        EXPECT_FALSE(sawFlying);
        return;
    }
    EXPECT_TRUE(sawFlying) << "a fall deeper than a capsule height plus the step offset is flying";
    // Exactly one landing: a second would mean a bounce reported as another fall, and none would
    // make the indexing below invalid.
    ASSERT_EQ(landings.size(), 1u);
    // The landing finds him standing on the ground, not sunk into it, however fast he came down.
    if (c.ontoFlatGround) {
        EXPECT_NEAR(landingHeights[0], kStandingHeight, 0.01f) << c.spot;
    }
    if (c.hurts) {
        // The fall counts from where the ground check lost the ground, a little way down past the edge.
        EXPECT_NEAR(fallDistances[0], 5.85f, 0.15f);
        // Worked out from the recorded fall and not from the tower's 6 units, since the count
        // begins below the edge: 5.85 gives 54, while 6 would give 59.
        EXPECT_EQ(landings[0], FallDamageFor(fallDistances[0]));
        EXPECT_GT(landings[0], 50.0f);
    } else {
        // A harmless fall is still reported, with 0 damage, unlike the low step, which reports
        // nothing.
        EXPECT_EQ(landings[0], 0.0f) << "fell " << fallDistances[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Drops, WalkingOff,
                         ::testing::Values(WalkOff{"Spot Tower", true, true},               // the 6-unit drop
                                           WalkOff{"Spot Ledge", false, true},              // the 3-unit ledge
                                           WalkOff{"Spot Low Step", false, true},           // 0.5 units
                                           WalkOff{"Spot Tower Slope Side", false, false}),  // onto the steep slope
                         [](const auto& info) {
                             std::string name = info.param.spot;
                             // Test names may not hold spaces, so "Spot Tower" becomes SpotTower.
                             std::erase(name, ' ');
                             return name;
                         });

// Stepping off the top of a drop, the player starts his fall at the top's standing height: he is put there, just
// past the edge, before his first frame, and falls down the face to the flat ground.
struct DropCase {
    const char* what;
    const char* from;  // the range's object whose top and +z face make the drop; null: the open ground
    float height;      // above the flat ground, for a drop over the open ground
    float report;
};
class Dropping : public TestRange, public ::testing::WithParamInterface<DropCase> {};

TEST_P(Dropping, ReportsExactlyWhatTheHeightDeserves) {
    const DropCase& c = GetParam();
    Load();
    ASSERT_FALSE(HasFatalFailure());
    // The heights come from the colliders' bounds, so the expected drop follows the level as it
    // was loaded.
    const engine::Bounds ground = world.Find("Ground")->GetComponent<engine::Collider>()->bounds();
    engine::Vector3 start = world.Find("Spot Open Ground")->transform().position();
    start.y = ground.max().y + c.height + kStandingHeight;
    if (c.from) {
        const engine::Bounds top = world.Find(c.from)->GetComponent<engine::Collider>()->bounds();
        const float radius = player->GetComponent<engine::CapsuleCollider>()->radius;
        // The centre lies a capsule radius and 0.1 beyond the face, so his whole width clears the
        // edge and the fall begins at once.
        start = {top.center.x, top.max().y + kStandingHeight, top.max().z + radius + 0.1f};
    }
    const float drop = start.y - kStandingHeight - ground.max().y;
    player->transform().SetPosition(start);
    ASSERT_TRUE(Until([&] { return !landings.empty(); }, 3.0f)) << c.what << ": never landed";
    // The tolerance cannot change the damage: a fall between 5.99 and 6.01 gives 58.6 to 59.2,
    // which rounds to 59 either way.
    EXPECT_NEAR(fallDistances[0], drop, 0.01f) << c.what;
    // Comparing the whole list also proves that there was just one landing.
    EXPECT_EQ(landings, std::vector<float>{c.report}) << c.what << ", a fall of " << fallDistances[0];
    Seconds(1.0f);
    EXPECT_NEAR(Position().y, ground.max().y + kStandingHeight, 0.005f) << c.what << ": standing on the ground";
}

INSTANTIATE_TEST_SUITE_P(Heights, Dropping,
                         ::testing::Values(DropCase{"TheTowersSixUnits", "Tower", 0, 59.0f},
                                           DropCase{"TheLedgesThreeUnits", "Ledge", 0, 0.0f},
                                           // No drop in the range is 4 high; this one lands 4.001 below its start.
                                           DropCase{"FourUnitsOntoTheGround", nullptr, 4, 0.0f}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(TestRange, LandingsAfterFallsOfExactHeights) {
    // The fall's start is set above the standing player, as if he had just come down from there: the frame step
    // then judges that landing with exact numbers.
    struct Case {
        float height;
        bool sloped;
        std::vector<float> reports;
    };
    // With multiplier 3 and gravity 9.81, half a unit beyond the threshold gives 29.43 × 0.5 =
    // 14.7, rounded to 15. The last fall is too short for a report, so its list stays empty.
    const Case cases[] = {
        {4.0f, false, {0.0f}},  // exactly the threshold does not hurt
        {4.5f, false, {15.0f}},
        {10.0f, true, {0.0f}},  // steep ground never hurts
        {1.0f, false, {}},
    };
    Enter();
    for (const Case& c : cases) {
        landings.clear();
        // Three fields make up the fall: where it began, that he was in the air a frame ago, and
        // the slope. The next step finds him on the ground and judges the change from air to
        // ground.
        player->m_FallingStartPos = Position() + engine::Vector3(0, c.height, 0);
        player->m_PreviouslyGrounded = false;
        player->m_SlopedSurface = c.sloped;
        Step(kFrame);
        EXPECT_EQ(landings, c.reports) << "a fall of " << c.height;
        // Distance and slope are reset whether or not a landing was reported, so nothing carries
        // over into the next fall.
        EXPECT_EQ(player->m_FallDistance, 0.0f);
        EXPECT_FALSE(player->m_SlopedSurface);
    }
}

// ---- Jumps -------------------------------------------------------------------------------------------------

struct JumpCase {
    const char* what;
    const char* spot;
    // Takes the base fixture because this struct is the parameter type of Jumping and has to be
    // declared before it. The table casts back to Jumping, which holds because its own test passes
    // itself in.
    std::function<void(TestRange&)> prepare;
    bool jumps;
};
// The helpers are public because the lambdas in the table call them from outside the class.
class Jumping : public TestRange, public ::testing::WithParamInterface<JumpCase> {
public:
    void Crouch() {
        Tap("left ctrl");
        Seconds(0.3f);
        ASSERT_TRUE(player->IsCrouched());
    }
    void InjureLegs() {
        testing_support::BreakLegs(player->gameObject());
        // The controller is given a frame to take in the injury before it is asked about it.
        Step(kFrame);
        ASSERT_TRUE(player->LowerBodyDamaged());
    }
};

TEST_P(Jumping, JumpsOnlyWhenAllowed) {
    const JumpCase& c = GetParam();
    Enter(c.spot);
    c.prepare(*this);
    // Read after the preparation, so that crouching or an injury does not count as height gained
    // or lost.
    const float startY = Position().y;
    Tap("space");
    float highest = startY;
    for (int i = 0; i < 90; ++i) {
        Step(kFrame);
        // The top is gathered frame by frame, since he is back on the ground by the end.
        highest = std::max(highest, Position().y);
    }
    if (c.jumps) {
        EXPECT_EQ(jumps, 1);
        EXPECT_GT(highest - startY, 0.4f);
        EXPECT_EQ(landings, std::vector<float>{0.0f}) << "a landing after a jump is reported, harmless";
        // He lands on the ground and is put to sleep there, not a little way into it.
        EXPECT_NEAR(Position().y, kStandingHeight, 0.005f);
        EXPECT_TRUE(body->IsSleeping());
    } else {
        // A refused jump raises no pre-jump either: the refusal comes before anything is
        // announced.
        EXPECT_EQ(preJumps, 0);
        EXPECT_EQ(jumps, 0);
        EXPECT_LT(highest - startY, 0.05f);
        EXPECT_TRUE(landings.empty());
    }
}

// The last case needs no preparation: the player stands upright, and the ceiling over his spot
// alone forbids the jump.
INSTANTIATE_TEST_SUITE_P(
    Postures, Jumping,
    ::testing::Values(JumpCase{"InTheOpen", "", [](TestRange&) {}, true},
                      JumpCase{"Crouched", "", [](TestRange& t) { static_cast<Jumping&>(t).Crouch(); }, false},
                      JumpCase{"WithInjuredLegs", "", [](TestRange& t) { static_cast<Jumping&>(t).InjureLegs(); }, false},
                      JumpCase{"UnderALowCeiling", "Spot Passage", [](TestRange&) {}, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(TestRange, JumpFromIdleWaitsForTheDelayAfterThePreJump) {
    Enter();
    player->m_JumpDelay = 0.2f;
    const float startY = Position().y;
    Tap("space");
    Step(kFrame);
    // Read after the step that handles the tap, so it is the number of the frame in which the
    // press was seen.
    const int pressFrame = engine::Time::frameCount();
    EXPECT_EQ(preJumps, 1) << "the pre-jump is raised with the press";
    EXPECT_EQ(preJumpFrame, pressFrame);
    // Stops two frames short of the delay, so the jump must still be waiting here.
    Seconds(0.2f - 2 * kFrame);
    EXPECT_EQ(jumps, 0);
    EXPECT_LT(Position().y - startY, 0.01f) << "still on the ground during the delay";
    ASSERT_TRUE(Until([&] { return jumps > 0; }, 0.1f));
    // Frames are counted and turned into seconds. One frame less than 0.2 s is allowed, because
    // both events fall on whole frames.
    EXPECT_GE((jumpFrame - pressFrame) * kFrame, 0.2f - kFrame);
    Seconds(0.2f);
    EXPECT_GT(Position().y - startY, 0.3f) << "off the ground after the delay";
}

TEST_F(TestRange, JumpWhileWalkingIsImmediateWithoutPreJump) {
    Enter();
    // The same delay as for the idle jump, to show that a walking player does not wait for it.
    player->m_JumpDelay = 0.2f;
    Hold("w");
    ASSERT_TRUE(Until([&] { return player->State() == MotionState::Walking; }, 1.0f));
    Tap("space");
    Step(kFrame);
    const int pressFrame = engine::Time::frameCount();
    ASSERT_TRUE(Until([&] { return jumps > 0; }, 1.0f));
    EXPECT_EQ(preJumps, 0);
    EXPECT_LE(jumpFrame - pressFrame, 2);
}

// ---- Running, crouching, stairs ----------------------------------------------------------------------------

TEST_F(TestRange, ToggledSprintEndsWhenForwardIsReleased) {
    Enter("Spot Open Ground");
    Settings().m_SprintStyle = ActionMode::Toggle;
    Hold("w");
    Seconds(0.3f);
    Tap("left shift");
    Seconds(1.0f);
    EXPECT_EQ(player->State(), MotionState::Running);
    EXPECT_TRUE(player->m_Running);
    EXPECT_GT(player->Velocity().magnitude(), player->m_WalkingForce * 1.2f);

    Release("w");
    Seconds(0.3f);
    EXPECT_FALSE(player->m_Running) << "releasing forward cancels the run";
    // Forward is pressed again without a new tap of sprint. A toggle that was merely suspended
    // would start the run once more.
    Hold("w");
    Seconds(0.8f);
    EXPECT_FALSE(player->m_Running) << "forward alone does not run again";
    EXPECT_EQ(player->State(), MotionState::Walking);
}

class CrouchStyles : public TestRange, public ::testing::WithParamInterface<ActionMode> {};

TEST_P(CrouchStyles, CrouchedUnderTheLowCeilingStaysCrouched) {
    const bool hold = GetParam() == ActionMode::Hold;
    Enter("Spot Before Passage");
    Settings().m_CrouchStyle = GetParam();
    // In the hold style the key stays down all the way through the passage; in the toggle style
    // one press is enough.
    hold ? Hold("left ctrl") : Tap("left ctrl");
    Seconds(0.5f);
    ASSERT_TRUE(player->IsCrouched());
    EXPECT_NEAR(player->m_Capsule->height, player->m_CrouchingHeight, 1e-6f);
    EXPECT_NEAR(player->m_MainCamera->localPosition().y, player->m_CrouchingHeight - 1.0f, 1e-4f)
        << "the eye sinks to 0.25 above the body's centre";
    Hold("w");
    ASSERT_TRUE(Until([&] { return Position().z > 9.0f; }, 8.0f)) << "the crouched player fits the low passage";
    Release("w");
    Seconds(0.3f);

    // Each style tries its own ways of standing up under the ceiling: letting go of the key when
    // holding, and jump or another press when toggling. All of them have to be refused.
    if (hold) {
        Release("left ctrl");
        Seconds(0.3f);
        EXPECT_TRUE(player->IsCrouched()) << "letting go of crouch under the low ceiling";
    } else {
        for (const char* key : {"space", "left ctrl"}) {
            Tap(key);
            Seconds(0.3f);
            EXPECT_TRUE(player->IsCrouched()) << key << " under the low ceiling";
        }
    }
    // Space under the ceiling must not turn into a jump either.
    EXPECT_EQ(jumps, 0);

    // Back out in the open he stands up: by himself with the button let go, on a press when toggling.
    Hold("s");
    ASSERT_TRUE(Until([&] { return Position().z < 1.0f; }, 8.0f));
    Release("s");
    if (!hold) Tap("left ctrl");
    Seconds(0.5f);
    EXPECT_FALSE(player->IsCrouched());
    EXPECT_NEAR(player->m_Capsule->height, player->m_CharacterHeight, 1e-6f);
    // Upright, the eye is 0.4 of the height above the body's centre: for a height of 1.8 that is
    // 0.72, against 0.25 when crouched.
    EXPECT_NEAR(player->m_MainCamera->localPosition().y, player->m_CharacterHeight * 0.4f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Styles, CrouchStyles, ::testing::Values(ActionMode::Toggle, ActionMode::Hold),
                         [](const auto& info) { return info.param == ActionMode::Hold ? "Hold" : "Toggle"; });

TEST_F(TestRange, RunningDrainsStaminaAndAdrenalineLiftsTheLimit) {
    Enter("Spot Open Ground");
    Settings().m_SprintStyle = ActionMode::Hold;
    Hold("w");
    Hold("left shift");
    Seconds(3.0f);
    EXPECT_EQ(player->State(), MotionState::Running);
    // He needs a moment to reach a speed that drains, so the loss lies between 2.5 and 3 seconds'
    // worth, with 0.5 to spare. At 3.75 a second the stamina is left between 87.75 and 90.6.
    EXPECT_GT(player->m_StaminaAmount, 100.0f - 3.0f * player->m_DecrementRatio - 0.5f);
    EXPECT_LT(player->m_StaminaAmount, 100.0f - 2.5f * player->m_DecrementRatio);
    const float drained = player->m_StaminaAmount;
    EXPECT_LT(player->CurrentTargetForce(), player->m_WalkingForce * player->m_RunMultiplier);

    player->StartCoroutine(player->AdrenalineShot(2.0f));
    // Holds at once, without a frame in between: the coroutine's first part runs as it is started.
    EXPECT_FALSE(player->m_Stamina);
    // If this shorter shot counted, it would switch stamina back on after 0.5 s. The check 1.8 s
    // in finds it still off, and the one at 2.1 s finds it on, as the first shot's 2 s demand.
    player->StartCoroutine(player->AdrenalineShot(0.5f));  // already on adrenaline: changes nothing
    Seconds(1.1f);
    EXPECT_NEAR(player->m_StaminaAmount, player->m_MaxStaminaAmount, 0.5f) << "refilled over a second from "
                                                                           << drained;
    EXPECT_FLOAT_EQ(player->CurrentTargetForce(), player->m_WalkingForce * player->m_RunMultiplier);
    Seconds(0.7f);
    EXPECT_FALSE(player->m_Stamina) << "the second shot did not end the first one early";
    EXPECT_NEAR(player->m_StaminaAmount, player->m_MaxStaminaAmount, 0.5f) << "running costs nothing meanwhile";
    Seconds(0.3f);
    EXPECT_TRUE(player->m_Stamina);
}

// ---- Footsteps ---------------------------------------------------------------------------------------------

struct StepCase {
    const char* what;
    std::function<void(TestRange&)> act;
    MotionState state;
    float volume;
    float interval;
    bool oneShots;  // running steps are positional one-shots, the others play on the feet emitter
};
class Footsteps : public TestRange, public ::testing::WithParamInterface<StepCase> {};

TEST_P(Footsteps, SoundAtTheirStatesVolumeAndPace) {
    const StepCase& c = GetParam();
    Load("Spot Open Ground");
    // The surface goes in between Load and Settle, before the player takes up the shipped one.
    GiveGroundASurface();
    Settings().m_SprintStyle = ActionMode::Hold;
    Settle();
    Tarrow::Core::Managers::AudioEmitter* feet = player->m_PlayerFootstepsSource;
    ASSERT_NE(feet, nullptr);

    c.act(*this);
    std::vector<float> steps;
    float next = player->m_NextStep;
    for (int i = 0; i < 120; ++i) {
        Step(kFrame);
        // A changed due time for the next step means that a step has just sounded. The test uses
        // this to time the steps without listening to the clips.
        if (player->m_NextStep != next) {
            next = player->m_NextStep;
            steps.push_back(engine::Time::time());
            EXPECT_EQ(player->State(), c.state);
            if (!c.oneShots) {
                EXPECT_TRUE(feet->IsPlaying());
                EXPECT_FLOAT_EQ(feet->m_Source->volume, c.volume);
            }
        }
    }
    ASSERT_GE(steps.size(), 3u);
    // The last gap is taken, as the first ones may fall in the time he needs to reach his speed.
    const float gap = steps.back() - steps[steps.size() - 2];
    EXPECT_GE(gap, c.interval - 0.002f);
    // A step sounds on the first frame at or after its due time, so it can be up to a frame late
    // but not early; 0.002 allows for rounding.
    EXPECT_LE(gap, c.interval + kFrame + 0.002f);
    if (c.oneShots) {
        // Running steps are looked for in the manager's pooled sources, and the feet emitter has
        // to stay silent meanwhile.
        auto& pool = Tarrow::Core::Managers::AudioManager::Instance()->m_InstancedSources;
        ASSERT_FALSE(pool.empty());
        EXPECT_FLOAT_EQ(pool.front()->volume, c.volume);
        EXPECT_FALSE(feet->IsPlaying());
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, Footsteps,
    ::testing::Values(StepCase{"TurningOnTheSpot", [](TestRange& t) { t.Look(1.0f); }, MotionState::Idle, 0.02f, 0.7f, false},
                      StepCase{"Walking", [](TestRange& t) { t.Hold("w"); }, MotionState::Walking, 0.05f, 0.475f, false},
                      StepCase{"Running",
                               [](TestRange& t) {
                                   t.Hold("w");
                                   t.Hold("left shift");
                               },
                               MotionState::Running, 0.15f, 0.12f + 4.25f / (4.25f * 2.2f) * (0.475f - 0.12f), true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(TestRange, StillFeetAreSilent) {
    Load();
    // With clips in place, the silence comes from standing still and not from a ground that has
    // nothing to play.
    GiveGroundASurface();
    Settle();
    const float next = player->m_NextStep;
    Seconds(2.0f);
    EXPECT_EQ(player->m_NextStep, next);
    EXPECT_FALSE(player->m_PlayerFootstepsSource->IsPlaying());
}

TEST_F(TestRange, JumpsSoundFromTheGroundAndHoldStepsBack) {
    Load();
    GiveGroundASurface();
    Settle();
    Tap("space");
    ASSERT_TRUE(Until([&] { return jumps > 0; }, 0.5f));
    EXPECT_TRUE(player->m_PlayerFootstepsSource->IsPlaying());
    EXPECT_EQ(player->m_PlayerFootstepsSource->m_Source->clip->name, "jump");
    EXPECT_FLOAT_EQ(player->m_PlayerFootstepsSource->m_Source->volume, player->m_JumpVolume);
    // The jump sets the next step 0.05 s ahead, as long as the test's jump clip lasts, so that a
    // step does not cut into it.
    EXPECT_NEAR(player->m_NextStep, engine::Time::time() + 0.05f, kFrame + 0.001f);
}

TEST_F(TestRange, BreathingGrowsLouderAsStaminaRunsLow) {
    Enter();
    engine::SoundData sound;
    // Four seconds of silence, so the clip does not run out while the cases are checked.
    sound.samples.assign(44100 * 4, 0.0f);
    auto breath = std::make_shared<engine::AudioClip>("breath", sound);
    world.AddAsset(breath);
    player->m_BreathSound = breath.get();
    Tarrow::Core::Managers::AudioEmitter* emitter = player->m_PlayerBreathSource;
    ASSERT_NE(emitter, nullptr);
    struct Case {
        float stamina;
        bool breathing;
        float volume;
    };
    // Threshold 40, loudest 0.5: the volume is 1 - stamina / 40, at most 0.5 (stamina recovers a frame's worth).
    const Case cases[] = {{60, false, 0}, {30, true, 1 - (30 + 7.5f * kFrame) / 40}, {10, true, 0.5f}};
    for (const Case& c : cases) {
        // Stopped before each case, so that a playing emitter can be put down to this case's
        // stamina.
        emitter->Stop();
        // 60 lies above the threshold of 40 and is silent. 30 gives 1 - 30 / 40 = 0.25, a little
        // less after a frame of recovery. 10 would give 0.75 and is held at 0.5.
        player->m_StaminaAmount = c.stamina;
        Step(kFrame);
        EXPECT_EQ(emitter->IsPlaying(), c.breathing) << "stamina " << c.stamina;
        if (c.breathing) {
            EXPECT_NEAR(emitter->m_Source->volume, c.volume, 1e-4f) << "stamina " << c.stamina;
        }
    }
}

TEST_F(TestRange, LettingGoStopsAsSoonAfterAJumpAsBefore) {
    Enter("Spot Open Ground");
    // The same walk is measured before and after one jump. If the drag stayed at its airborne
    // value after the landing, he would slide further the second time.
    const float before = StoppingDistance();
    Tap("space");
    ASSERT_TRUE(Until([&] { return !landings.empty(); }, 2.0f));
    Seconds(0.3f);
    const float after = StoppingDistance();
    EXPECT_LT(before, 1.2f);
    EXPECT_NEAR(after, before, 0.1f) << "the body's drag applies on the ground again after the jump";
}

TEST_F(TestRange, StairsBelowTheStepOffsetAreWalkedUp) {
    Enter();
    Hold("w");
    ASSERT_TRUE(Until([&] { return Position().z > 12.0f; }, 6.0f)) << "stuck at " << Position().z;
    Release("w");
    Seconds(0.5f);
    // 3.9 is the ledge's 3 units plus the 0.9 from his feet to his centre.
    EXPECT_NEAR(Position().y, 3.9f, 0.05f) << "on top of the ledge";
    // Climbing must not count as a row of small falls, so no landing is reported on the way.
    EXPECT_TRUE(landings.empty());
}

}  // namespace


namespace {

TEST(PlayerReplay, PlaysTheScriptAgainstTheRangeAndReportsAsItGoes) {
    const std::string script =
        (std::filesystem::path(__FILE__).parent_path() / "replays/TestRangeWalk.json").string();
    // The replay writes its report into a temporary file, which is read back below and goes away
    // when it is closed.
    std::FILE* out = std::tmpfile();
    Tarrow::Core::Player::PlayerReplayOptions options;
    options.m_SceneName = "TestRange";
    options.m_ScriptPath = script;
    options.m_Out = out;
    const auto result = Tarrow::Core::Player::RunPlayerReplay(options);
    ASSERT_TRUE(result.m_Ok);
    EXPECT_EQ(result.m_Landings, 1) << "the jump on the ledge";
    EXPECT_EQ(result.m_State, MotionState::Idle);
    EXPECT_NEAR(result.m_Position.y, 3.9f, 0.05f) << "up the stairs, on the ledge";

    // The stream stands at the end of what was written. It has to be rewound before reading, also
    // because C requires a repositioning or flush between writing and reading.
    std::rewind(out);
    std::string printed;
    // The character is kept in an int, so that EOF can be told from every byte value.
    for (int c; (c = std::fgetc(out)) != EOF;) printed += static_cast<char>(c);
    std::fclose(out);
    EXPECT_NE(printed.find(": Walking at ("), std::string::npos);
    EXPECT_NE(printed.find(": PreJumpEvent"), std::string::npos);
    EXPECT_NE(printed.find(": LandingEvent 0"), std::string::npos);
    EXPECT_NE(printed.find("crouched"), std::string::npos);
}

TEST(PlayerReplay, RefusesAMissingScriptOrScene) {
    Tarrow::Core::Player::PlayerReplayOptions options;
    options.m_Out = nullptr;
    options.m_SceneName = "TestRange";
    options.m_ScriptPath = "/nonexistent/script.json";
    engine::LogCapture log;
    EXPECT_FALSE(Tarrow::Core::Player::RunPlayerReplay(options).m_Ok);
    EXPECT_TRUE(log.Contains("/nonexistent/script.json"));
    // Now the script is the one that plays in the test above, so the refusal can come from the
    // scene's name alone.
    options.m_ScriptPath = (std::filesystem::path(__FILE__).parent_path() / "replays/TestRangeWalk.json").string();
    options.m_SceneName = "NoSuchScene";
    EXPECT_FALSE(Tarrow::Core::Player::RunPlayerReplay(options).m_Ok);
    EXPECT_TRUE(log.Contains("NoSuchScene"));
}

}  // namespace
