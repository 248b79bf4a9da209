// Vaulting, sliding and ladders: the computations behind them, and the player in the test range driven by scripted
// keys and look input: over the vault boxes (or not, also from the air), along the slide lane (open, under the low
// ceiling, up the ramp, off the ledge) and up the ladder to the tower's top, with each event raised once at its
// moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/core/managers/AudioManager.h"
#include "game/core/player/CharacterControllerReplay.h"
#include "game/core/player/LadderTrigger.h"
#include "game/core/surface/SurfaceIdentifier.h"
#include "game/player/TestRangeFixture.h"
#include "support/WorldFixture.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using Tarrow::Core::Managers::ActionMode;
using Tarrow::Core::Player::FirstPersonCharacterController;
using Tarrow::Core::Player::MotionState;

// Checks the controller's vault, slide and ladder arithmetic on bare controllers first, then the
// same moves with the player in the loaded range, and last through whole replay scripts. The range
// tests share one pattern: enter a spot, hold keys, step frames until a state comes, then compare
// the recorded event frames and the body's position with the scene's boxes. Order matters there,
// since a key press counts for the frame stepped after it and several values are reset as a move
// ends. Vectors are compared axis by axis, so the tolerance bounds each coordinate and not the
// distance.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// ---- Computations ------------------------------------------------------------------------------------------

TEST(SlideComputations, DesiredLengthFollowsTheRunAndTheCarriedWeight) {
    struct Case {
        const char* what;
        float weight;
        float start;
        bool running;
        float seconds;
        float expected;
    };
    // Traced with weight 0: one second of running gives 4 + 2 × 1 = 6, and five seconds would give
    // 14 but stop at 7. Weight 50 scales that upper end to 7 × 0.7 = 4.9. Half a second without
    // running gives 7 - 3 × 0.5 = 5.5, and five seconds would fall to -8 but stop at 4.
    const Case cases[] = {
        {"created at 0, it is at least the shortest slide", 0, 0, false, 0.0f, 4.0f},
        {"running grows it by 2 a second", 0, 4, true, 1.0f, 6.0f},
        {"a long run reaches the run's length", 0, 4, true, 5.0f, 7.0f},
        {"carried weight 50 shortens the run's length", 50, 4, true, 5.0f, 4.9f},
        {"not running brings it back by 3 a second", 0, 7, false, 0.5f, 5.5f},
        {"never below the shortest slide", 0, 7, false, 5.0f, 4.0f},
    };
    for (const Case& c : cases) {
        FirstPersonCharacterController controller;
        controller.SetWeight(c.weight);
        controller.m_DesiredSlidingDistance = c.start;
        EXPECT_NEAR(controller.NextDesiredSlidingDistance(c.running, c.seconds), c.expected, 1e-5f) << c.what;
    }
}

TEST(SlideComputations, PushFadesFromTheThrustToTheCrouchSpeed) {
    struct Case {
        const char* what;
        float weight;
        float distance;
        float expected;
    };
    const Case cases[] = {
        {"at the start", 0, 0, 12.0f},
        {"half way", 0, 3.5f, 7.0f},
        {"at the end", 0, 7, 2.0f},
        {"past the end", 0, 20, 2.0f},
        {"weighed down, at the start", 50, 0, 12.0f * 0.7f},
    };
    for (const Case& c : cases) {
        FirstPersonCharacterController controller;
        controller.SetWeight(c.weight);
        controller.m_DesiredSlidingDistance = 7.0f;
        EXPECT_NEAR(controller.SlidingThrustAfter(c.distance), c.expected, 1e-5f) << c.what;
    }
    // The share of the slide already covered cannot be computed by dividing by a length of 0, so
    // this case must come out at the crouch speed instead of an infinite or undefined value.
    FirstPersonCharacterController noLength;
    noLength.m_DesiredSlidingDistance = 0.0f;
    EXPECT_NEAR(noLength.SlidingThrustAfter(1.0f), noLength.m_CrouchForce, 1e-6f) << "a slide of no length";
}

TEST(VaultComputations, OffsetCarriesTheFeetOverTheTopAndBeyondTheFace) {
    // The height worked through: obstacle 1.25 + half the body 0.9 + step offset 0.25 = 2.4 for
    // the centre. From 0.9 that is 1.5 up, from 2.9 it is 0.5 down. The forward part is 0.15 + 2 ×
    // 0.4 = 0.95, and it follows the facing, as the second case shows by getting it on x.
    FirstPersonCharacterController controller;  // the default sizes: radius 0.4, height 1.8
    // A 1-unit box whose face is 0.1 ahead of the forward sphere: top 1 + step offset, 0.1 × 1.5 ahead.
    controller.m_ObstaclePosition = Vector3(0.0f, 1.25f, 0.15f);
    ExpectNear(controller.VaultOffset({0, 0.9f, 0}, Vector3::forward(), Vector3::up()), {0, 1.5f, 0.95f}, 1e-5f,
               "facing +z, centre 0.9 above the ground: the feet end 0.5 above the top");
    ExpectNear(controller.VaultOffset({3, 2.9f, 1}, Vector3::right(), Vector3::up()), {0.95f, -0.5f, 0}, 1e-5f,
               "standing higher than the top: the offset goes down to the same height");
}

TEST(LadderComputations, PushFollowsTheLookAndTurnsUpwardNearTheTop) {
    FirstPersonCharacterController controller;
    const Vector3 up = Vector3::up(), right = Vector3::right(), level = Vector3::forward();
    const Vector3 lookingUp = Vector3(0, 1, 1).normalized();
    struct Case {
        const char* what;
        Vector2 input;
        Vector3 cameraForward;
        float belowTop;
        Vector3 expected;
    };
    // The distances of 5 and 1 lie on either side of the height of 1.8 passed in. Near the top, up
    // × (1 + the look's own rise) is added before normalizing: a level look gives (0, 1, 1), and a
    // 45 degree look gives about (0, 2.41, 0.71), which points some 74 degrees above level.
    const Case cases[] = {
        {"far below the top the look decides", {0, 1}, lookingUp, 5.0f, lookingUp},
        {"looking level far below the top goes nowhere up", {0, 1}, level, 5.0f, level},
        {"near the top a level look turns half upward", {0, 1}, level, 1.0f, Vector3(0, 1, 1).normalized()},
        {"near the top looking up turns nearly straight up", {0, 1}, lookingUp, 1.0f,
         (lookingUp + up * (1.0f + lookingUp.y)).normalized()},
        {"sideways input moves along the rungs", {1, 0}, lookingUp, 5.0f, right},
        {"backward input climbs down when looking up", {0, -1}, lookingUp, 5.0f, -lookingUp},
    };
    for (const Case& c : cases)
        ExpectNear(controller.ClimbingDirection(c.input, c.cameraForward, up, right, c.belowTop, 1.8f), c.expected,
                   1e-5f, c.what);

    // At the default speed of 3.5 the phase turns 350 degrees a second: pulses peak every 0.514 s.
    EXPECT_NEAR(controller.ClimbingPulse(0.0f), 0.0f, 1e-6f);
    // The quarter turns pin the shape down: 90 and 270 degrees both give 1, where a plain sine
    // would give -1 at 270. The pulse is the sine's size without its sign, so it does not pull the
    // climber back down in the second half of the turn.
    EXPECT_NEAR(controller.ClimbingPulse(90.0f / 350.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(controller.ClimbingPulse(180.0f / 350.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(controller.ClimbingPulse(270.0f / 350.0f), 1.0f, 1e-5f);
}

class LadderTriggerSetup : public testing_support::WorldTest {};

// The three setups share one object name and differ in the collider alone. Requiring a count of
// exactly 1 catches a missing error as well as one repeated on the second frame.
TEST_F(LadderTriggerSetup, AVolumeThatCannotReportIsNamedInAnError) {
    struct Case {
        const char* what;
        bool collider;
        bool trigger;
        const char* message;  // null: no error
    };
    const Case cases[] = {
        {"no collider", false, false, "'Broken Ladder' needs a collider set as a trigger volume"},
        {"a solid collider", true, false, "'Broken Ladder': its collider is solid, not a trigger volume"},
        {"a trigger volume", true, true, nullptr},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        engine::GameObject* object = Make("Broken Ladder");
        // The collider is in place before the ladder component is added, so the component finds
        // the setup the case describes however early it looks.
        if (c.collider) object->AddComponent<engine::BoxCollider>()->isTrigger = c.trigger;
        object->AddComponent<Tarrow::Core::Player::LadderTrigger>();
        Frames(2);
        if (c.message) {
            EXPECT_EQ(log.Count(c.message, engine::LogLevel::Error), 1) << c.what;
        } else {
            // With no message to look for, the object's name is searched instead, so an error of
            // another wording that names this volume fails the case too.
            EXPECT_EQ(log.Count("Broken Ladder", engine::LogLevel::Error), 0) << c.what;
        }
        // Removed at once, because a volume left over from this case would still be in the world
        // during the next one's frames and could log into its capture.
        engine::Object::DestroyImmediate(object);
    }
}

// Reports are fed in by hand, without a ladder or a scene. The first pair shows that a report
// switches climbing on and off, which makes the last part meaningful: the same report has no
// effect once ladders are turned off.
TEST(LadderReports, WithoutLaddersThePlayerNeverClimbs) {
    FirstPersonCharacterController controller;
    controller.ClimbingLadder(true, {1, 6, 2}, nullptr);
    EXPECT_TRUE(controller.m_Climbing);
    ExpectNear(controller.m_LadderTopEdge, {1, 6, 2}, 0, "the top edge is kept");
    controller.ClimbingLadder(false, Vector3::zero(), nullptr);
    EXPECT_FALSE(controller.m_Climbing);
    // Climbing is already false here after the report before it, so the final expectation can only
    // fail if the next report is taken despite the setting.
    controller.m_Ladder = false;
    controller.ClimbingLadder(true, {1, 6, 2}, nullptr);
    EXPECT_FALSE(controller.m_Climbing);
}

// ---- In the test range -------------------------------------------------------------------------------------

class Movement : public testing_support::TestRangeTest {
protected:
    // Half of the standing height of 1.8. It turns a height of the body's centre into a height of
    // the feet and back.
    static constexpr float kStandingHeight = 0.9f;  // the body's centre above what the player stands on

    // Half the shoulder width, which is how far the centre stays from a face the player is pressed
    // against. A centre more than this beyond an edge means the whole capsule is past it.
    float Radius() const { return player->m_CharacterShoulderWidth * 0.5f; }
    // The frame counter goes up inside the step, so what the coming step raises is recorded under
    // the current count plus one.
    int NextFrame() const { return engine::Time::frameCount() + 1; }
    // Taps a key and steps the frame that reads it; returns that frame.
    int Press(const char* key) {
        // Taken before the step. Asked for afterwards, it would name the frame after the one that
        // read the key, and the comparisons with recorded event frames would be off by one.
        const int frame = NextFrame();
        Tap(key);
        Step(kFrame);
        return frame;
    }
    // Holds forward and run (held sprint) from the named spot.
    void RunFrom(const std::string& spot) {
        Enter(spot);
        // Set after the scene is loaded, because the settings are reached through the gameplay
        // manager. With a held sprint the player runs for as long as shift stays down, so a test
        // decides the end of the run by releasing it.
        Settings().m_SprintStyle = ActionMode::Hold;
        Hold("w");
        Hold("left shift");
    }
    void StopRunning() {
        Release("w");
        Release("left shift");
    }
    // These limits count upward as positive, the opposite of TargetPitch: a maximum of 60 here
    // shows as a target pitch of -60 when the player looks up as far as he can.
    bool PitchLimitsAre(float minimum, float maximum) const {
        return player->m_CameraController.m_MinPitch == minimum && player->m_CameraController.m_MaxPitch == maximum;
    }
    // Gives the named object's surface identifier a surface of silent stand-in clips, `seconds` long: two
    // footsteps, two sprinting steps and two slide clips (before the player first looks at it).
    Tarrow::Core::Surface::SurfaceType* GiveSurface(const std::string& object, float seconds) {
        // The surface and its clips are handed to the world as assets, because the identifier and
        // the caller get plain pointers. Without that the pointers would dangle as soon as the
        // local shared pointers go out of scope.
        auto surface = std::make_shared<Tarrow::Core::Surface::SurfaceType>();
        surface->name = object + " surface";
        auto clip = [&](const std::string& name) {
            engine::SoundData sound;
            // One zero sample per tick at 44100 a second: 3 seconds give 132300 samples, 0.05
            // seconds give 2205.
            sound.samples.assign(static_cast<std::size_t>(44100 * seconds), 0.0f);
            auto made = std::make_shared<engine::AudioClip>(object + " " + name, sound);
            world.AddAsset(made);
            return engine::Ref<engine::AudioClip>(made.get());
        };
        // Two clips of each kind, so that a clip drawn anew on each frame can show up as a change
        // of clip.
        surface->m_FootstepsSounds = {clip("step 1"), clip("step 2")};
        surface->m_SprintingFootstepsSounds = {clip("sprint 1"), clip("sprint 2")};
        surface->m_SlidingSounds = {clip("slide 1"), clip("slide 2")};
        world.AddAsset(surface);
        auto* identifier = world.Find(object)->GetComponent<Tarrow::Core::Surface::SurfaceIdentifier>();
        // The object's list is brought to a single entry, so this surface is the one its steps and
        // slides can come from.
        identifier->m_SurfaceList.resize(1);
        identifier->m_SurfaceList[0].m_SurfaceType = surface.get();
        return surface.get();
    }
    static bool OneOf(const std::vector<engine::Ref<engine::AudioClip>>& clips, const engine::AudioClip* clip) {
        return std::any_of(clips.begin(), clips.end(), [&](const auto& c) { return c.get() == clip; });
    }
    // Looks up 45 degrees: five frames of 9.
    void LookUpAtTheRungs() {
        // The axis keeps its value from frame to frame until it is set again. Here 3 units turn
        // the view 9 degrees a frame, and without the reset to 0 the view would go on turning
        // through the rest of the test.
        LookUp(3.0f);
        for (int i = 0; i < 5; ++i) Step(kFrame);
        LookUp(0.0f);
    }
    // The camera's target pitch in degrees, negative looking up.
    float TargetPitch() const {
        // Euler angles come back from 0 to 360, so looking up 60 degrees reads as 300. Angles
        // above 180 are moved down a full turn, which makes it -60.
        float x = player->m_CameraController.m_CameraTargetRot.eulerAngles().x;
        return x > 180.0f ? x - 360.0f : x;
    }
};

// ---- Vaulting ----------------------------------------------------------------------------------------------

struct VaultCase {
    const char* what;
    const char* spot;
    const char* box;
    bool readyToVault;  // the held weapon allows vaulting
    bool vaults;
    friend void PrintTo(const VaultCase& c, std::ostream* out) { *out << c.what; }
};
// The fixture already derives from the test base class, so the parameter comes in through the
// interface alone. TestWithParam would bring in a second test base.
class Vaulting : public Movement, public ::testing::WithParamInterface<VaultCase> {};

// The player walks against the box, the vault check's verdict is read, and then space is pressed.
// A refused vault has to turn into an ordinary jump. An accepted one is followed through its
// start, its half-way point, its end and the walk away behind the box.
TEST_P(Vaulting, GoesOverBoxesBetweenKneeAndHeadOnly) {
    const VaultCase& c = GetParam();
    Enter(c.spot);
    player->SetReadyToVault(c.readyToVault);
    const engine::Bounds box = BoundsOf(c.box);
    Hold("w");
    Seconds(1.2f);
    // Pressed against the face, the centre is one radius short of it. This guards the rest of the
    // test: a player who stopped early would be refused the vault for being too far away, and the
    // refusing cases would pass for the wrong reason.
    ASSERT_NEAR(Position().z, box.min().z - Radius(), 0.1f) << "walked up against the box's face";
    ASSERT_TRUE(player->Grounded());

    EXPECT_EQ(player->CanVault(), c.vaults);

    const Vector3 start = Position();
    const int pressFrame = Press("space");
    if (!c.vaults) {
        Seconds(1.5f);
        EXPECT_TRUE(vaultFrames.empty());
        EXPECT_EQ(jumps, 1) << "a normal jump instead";
        // A jump clears half a unit; a box taller than the jump's rise still stands in the way.
        if (box.max().y > 1.0f) {
            EXPECT_LT(Position().z, box.min().z) << "still before the box";
        }
        return;
    }

    EXPECT_EQ(vaultFrames, std::vector<int>{pressFrame}) << "the vault starts with the press";
    EXPECT_FALSE(player->Controllable());
    // Control and capsule are both off while the vault moves the body, so the box cannot stop it
    // and keys cannot steer it. Both have to be back when the vault ends.
    EXPECT_FALSE(player->m_Capsule->enabled());
    // The move is eased by s × curve(s): a quarter of the way at half the time (the curve alone would be half).
    const float startTime = engine::Time::time();
    // The same height sum as in the offset computation: obstacle 1.25 + 0.9 + 0.25 - a start at
    // 0.9 gives a rise of 1.5. It has to be read after the press, while the obstacle that was
    // vaulted is still the one on record.
    const float offsetY = player->m_ObstaclePosition.y + 0.5f * player->m_CharacterHeight + player->m_StepOffset - start.y;
    ASSERT_TRUE(Until([&] { return engine::Time::time() - startTime >= player->m_VaultDuration * 0.5f; }, 1.0f));
    const float halfWay = (Position().y - start.y) / offsetY;
    // At half the time the easing gives 0.5 × 0.5 = 0.25. The band leaves room for the frame that
    // overshoots the half-way time, yet shuts out the 0.5 that the curve would give by itself.
    EXPECT_GT(halfWay, 0.15f);
    EXPECT_LT(halfWay, 0.35f);

    float highest = Position().y;
    ASSERT_TRUE(Until([&] {
        // The condition runs once a frame, so it also serves to track the highest point on the
        // way. Looking at the height after the wait would miss it, since the player is on his way
        // down or standing by then.
        highest = std::max(highest, Position().y);
        return player->Controllable();
    }, player->m_VaultDuration + 0.1f)) << "the vault lasts its duration";
    // The lower bound to go with the wait's upper one: together they hold the vault to its set
    // duration, within a frame below and about a tenth of a second above.
    EXPECT_GE(engine::Time::time() - startTime, player->m_VaultDuration - kFrame);
    EXPECT_TRUE(player->m_Capsule->enabled());
    EXPECT_GT(highest - kStandingHeight, box.max().y) << "the feet went over the top";

    // Forward is still held, so the player walks clear of the box before he is stopped. The half
    // second after the release lets him come to rest, as the height is then compared to a
    // hundredth.
    Seconds(1.0f);
    Release("w");
    Seconds(0.5f);
    EXPECT_GT(Position().z, box.max().z + Radius()) << "beyond the box";
    EXPECT_NEAR(Position().y, kStandingHeight, 0.01f) << "on the ground behind it";
    EXPECT_TRUE(player->Grounded());
    EXPECT_EQ(jumps, 0) << "a vault is no jump";
    EXPECT_EQ(vaultFrames.size(), 1u);
}

// The last row uses the first row's spot and box again, so the held weapon alone accounts for the
// different outcome.
INSTANTIATE_TEST_SUITE_P(
    Boxes, Vaulting,
    ::testing::Values(VaultCase{"OverTheOneUnitBox", "Spot Vault Box 1", "Vault Box 1", true, true},
                      VaultCase{"NotOverTheTwoUnitBox", "Spot Vault Box 2", "Vault Box 2", true, false},
                      VaultCase{"NotOverTheHalfUnitBox", "Spot Boxes", "Box 0.5", true, false},
                      VaultCase{"NotWhileTheWeaponForbidsIt", "Spot Vault Box 1", "Vault Box 1", false, false}),
    [](const auto& info) { return std::string(info.param.what); });

// A box whose top lies just above or just below the obstacle check's height: the check's sphere strikes the box's
// face, or its top edge with a normal still within a few degrees of level. Either way the geometry allows the vault.
class VaultingAtTheTopEdge : public Movement, public ::testing::WithParamInterface<float> {};

TEST_P(VaultingAtTheTopEdge, TheCheckStrikingNearTheTopStillVaults) {
    const float checkAboveTop = GetParam();
    Enter("Spot Open Ground");
    // With the default height of 1.8 the check runs at 0.9 + 0.09 = 0.99. The parameter -0.01 then
    // makes a box 1.0 high, whose face is struck, and 0.01 makes one 0.98 high, whose top edge is
    // struck.
    const float checkHeight = kStandingHeight + 0.05f * player->m_CharacterHeight;
    const float height = checkHeight - checkAboveTop;  // the ground's top is at 0
    engine::GameObject* box = world.CreateGameObject("Edge Box");
    box->isStatic = true;
    // Raised by half its height, the box stands on the ground. Being 1 deep and centred 2 ahead,
    // it has its face 1.5 in front of the starting point, which is well within the walk that
    // follows.
    box->transform().SetPosition({Position().x, height * 0.5f, Position().z + 2.0f});
    box->AddComponent<engine::BoxCollider>()->size = Vector3(2, height, 1);
    Hold("w");
    Seconds(1.2f);
    ASSERT_NEAR(Position().z, box->transform().position().z - 0.5f - Radius(), 0.1f) << "against the box";
    EXPECT_TRUE(player->CanVault());
    Press("space");
    EXPECT_EQ(vaultFrames.size(), 1u);
    Seconds(1.5f);
    Release("w");
    EXPECT_GT(Position().z, box->transform().position().z + 0.5f + Radius()) << "beyond the box";
}

INSTANTIATE_TEST_SUITE_P(Heights, VaultingAtTheTopEdge, ::testing::Values(-0.01f, 0.01f),
                         [](const auto& info) {
                             return std::string(info.param < 0 ? "CheckJustBelowTheTop" : "CheckJustAboveTheTop");
                         });

// Jumping at the 2-unit box, the player's head clears its top near the jump's highest point: there the box is fit
// to vault, and a vault from the air is a wall jump, made only where allowed.
class WallJumping : public Movement, public ::testing::WithParamInterface<bool> {};

// The player jumps against the box and presses space again at the moment the box becomes fit to
// vault. The two runs differ just in the rule, so what the second press does is the rule's doing.
TEST_P(WallJumping, VaultsFromTheAirOnlyWhereAllowed) {
    const bool allowed = GetParam();
    Enter("Spot Vault Box 2");
    player->m_AllowWallJumping = allowed;
    const engine::Bounds box = BoundsOf("Vault Box 2");
    Hold("w");
    Seconds(1.2f);
    // Standing, the head is at 1.8 and the box at 2. A jump of about half a unit lifts the head to
    // about 2.3, which opens a short window in which the box no longer reaches it.
    ASSERT_FALSE(player->CanVault()) << "from the ground the box reaches the head";
    Press("space");
    // The check runs every 0.1 s; here it is asked each frame so as not to miss the highest point.
    ASSERT_TRUE(Until([&] {
        player->CheckObstaclesAhead();
        return player->CanVault();
    }, 0.5f)) << "the head never cleared the top";
    // Without this the second press could be an ordinary vault from the ground, which does not
    // depend on the wall jump rule.
    ASSERT_FALSE(player->Grounded());
    Press("space");
    EXPECT_EQ(vaultFrames.size(), allowed ? 1u : 0u);
    // Holds under both rules: the allowed press becomes a vault and the forbidden one is dropped,
    // so the jump from the ground stays the single one.
    EXPECT_EQ(jumps, 1) << "no second jump in the air";
    Seconds(1.5f);
    Release("w");
    if (allowed) {
        EXPECT_GT(Position().z, box.max().z + Radius()) << "over the box";
    } else {
        EXPECT_LT(Position().z, box.min().z) << "still before the box";
    }
    EXPECT_TRUE(player->Grounded());
}

INSTANTIATE_TEST_SUITE_P(Rules, WallJumping, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Allowed" : "NotAllowed"; });

// A vault takes away the capsule and the control and gives them back when it ends. Deactivating
// the player cuts it off before that end, so both have to be restored another way, or he would
// come back unable to move and falling through the ground.
TEST_F(Movement, AVaultCutShortByDeactivationLeavesThePlayerWhole) {
    Enter("Spot Vault Box 1");
    Hold("w");
    Seconds(1.2f);
    ASSERT_TRUE(player->CanVault());
    Press("space");
    Seconds(0.2f);
    ASSERT_FALSE(player->Controllable());
    player->gameObject().SetActive(false);
    Step(kFrame);
    player->gameObject().SetActive(true);
    // Checked straight after reactivation, with no frame stepped in between: the player must be
    // whole before his next update.
    EXPECT_TRUE(player->m_Capsule->enabled());
    EXPECT_TRUE(player->Controllable());
    Release("w");
    Seconds(1.0f);
    EXPECT_TRUE(player->Grounded()) << "the player stands again somewhere, with his collider";
}

// ---- Sliding -----------------------------------------------------------------------------------------------

struct SlideCase {
    const char* what;
    float weight;
    float length;  // the slide's length after a long run
    friend void PrintTo(const SlideCase& c, std::ostream* out) { *out << c.what; }
};
class SlidingInTheOpen : public Movement, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SlidingInTheOpen, CoversItsLengthAndStandsUp) {
    const SlideCase& c = GetParam();
    RunFrom("Spot Slide Lane");
    // No frame has been stepped since the keys went down, so the weight is in force from the first
    // running frame. The length then grows at 2 a second: from 4 it needs 1.5 seconds to reach 7,
    // and under half a second to reach 4.9.
    player->SetWeight(c.weight);
    ASSERT_TRUE(Until([&] {
        return player->State() == MotionState::Running && player->m_DesiredSlidingDistance >= c.length - 1e-4f;
    }, 4.0f));
    EXPECT_NEAR(player->m_DesiredSlidingDistance, c.length, 1e-4f);
    // Three units beyond the slide's length have to be free before the low ceiling, since a slide
    // that ended beneath it would leave the player crouched and fail the checks on standing up.
    ASSERT_LT(Position().z, BoundsOf("Slide Ceiling").min().z - c.length - 3.0f) << "room ahead to slide";

    const int pressFrame = Press("left ctrl");
    ASSERT_TRUE(player->IsSliding());
    const Vector3 start = player->m_SlidingStartPosition;
    EXPECT_EQ(slideStartFrames, std::vector<int>{pressFrame}) << "raised on the slide's first frame";
    EXPECT_NEAR(player->m_Capsule->height, 0.9f, 1e-6f);
    EXPECT_TRUE(PitchLimitsAre(-40, 60)) << "the slide's own pitch limits";

    // Looking up as far as possible during the slide stops at the slide's limit of 60.
    LookUp(10.0f);
    Step(kFrame);
    Step(kFrame);
    LookUp(0.0f);
    EXPECT_NEAR(TargetPitch(), -60.0f, 0.01f);

    Vector3 end;
    ASSERT_TRUE(Until([&] {
        // Overwritten on each sliding frame, so after the wait it holds the position of the last
        // frame that still counted as sliding. The position at the end itself is read separately
        // below.
        if (player->IsSliding()) end = Position();
        return !player->IsSliding();
    }, 3.0f)) << "the slide never ended";
    const int endFrame = engine::Time::frameCount();
    EXPECT_EQ(gettingUpFrames, std::vector<int>{endFrame}) << "raised once, as the slide ends";
    EXPECT_EQ(slideStartFrames.size(), 1u);
    const float covered = Vector3::Distance(start, Position());
    EXPECT_GE(Vector3::Distance(start, end), player->m_SlidingDistance.x - 0.3f) << "the last sliding frame";
    EXPECT_GT(covered, c.length) << "the slide ends once past its length";
    // At the starting push of 12 units a second one frame covers 0.2, and far less near the end,
    // so 0.3 allows for the frame on which the length is passed but not for a slide that runs on.
    EXPECT_LT(covered, c.length + 0.3f) << "and not much later";
    EXPECT_FALSE(player->IsCrouched()) << "stands up in the open";
    EXPECT_TRUE(PitchLimitsAre(-75, 80)) << "the usual pitch limits are back";
    // Compared before another frame is stepped, while the clock still shows the time at which the
    // slide ended. The delay counts from the end of the slide and not from its start.
    EXPECT_NEAR(player->m_NextSlidingTime, engine::Time::time() + player->m_DelayToGetUp, 1e-4f);
    // The length drops back to the shortest slide, so the next long one has to be earned by
    // running again.
    EXPECT_NEAR(player->m_DesiredSlidingDistance, player->m_SlidingDistance.x, 1e-6f);
    // The capsule gets its full height back on the frame after the slide's end, so it is measured
    // one step later than the crouch state.
    Step(kFrame);
    EXPECT_NEAR(player->m_Capsule->height, player->m_CharacterHeight, 1e-6f);

    // Looking up now goes up to the usual 80 again.
    LookUp(10.0f);
    Step(kFrame);
    Step(kFrame);
    LookUp(0.0f);
    EXPECT_NEAR(TargetPitch(), -80.0f, 0.01f);

    // Still running, a second slide within the delay does not start.
    Seconds(0.3f);
    // Shows that the delay is what refuses the next press. A player who was not running would be
    // refused a slide for that reason alone.
    ASSERT_EQ(player->State(), MotionState::Running);
    Press("left ctrl");
    Seconds(0.2f);
    EXPECT_FALSE(player->IsSliding());
    EXPECT_EQ(slideStartFrames.size(), 1u);
    EXPECT_EQ(gettingUpFrames.size(), 1u);
    StopRunning();
}

INSTANTIATE_TEST_SUITE_P(Weights, SlidingInTheOpen,
                         ::testing::Values(SlideCase{"Unburdened", 0, 7.0f}, SlideCase{"CarryingTheLargestWeight", 50, 4.9f}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Movement, ASlideSoundsFromTheGroundInsteadOfStepsAndFallsSilentAtItsEnd) {
    Load("Spot Slide Lane");
    // Given between loading and settling, before the player's first frame. The clips last 3
    // seconds, as long as the wait for the slide's end below, so silence at that end means the
    // sound was stopped and did not just run out.
    Tarrow::Core::Surface::SurfaceType* ground = GiveSurface("Ground", 3.0f);
    Settings().m_SprintStyle = ActionMode::Hold;
    Settle();
    Hold("w");
    Hold("left shift");
    ASSERT_TRUE(Until([&] { return player->State() == MotionState::Running; }, 2.0f));
    // The extra running lengthens the slide, at 2 units for each second, which leaves more frames
    // on which the clip can be watched.
    Seconds(0.5f);
    Tarrow::Core::Managers::AudioEmitter* feet = player->m_PlayerFootstepsSource;
    ASSERT_NE(feet, nullptr);
    Press("left ctrl");
    ASSERT_TRUE(player->IsSliding());
    Step(kFrame);
    ASSERT_TRUE(feet->IsPlaying());
    const engine::AudioClip* slideClip = feet->m_Source->clip.get();
    EXPECT_TRUE(OneOf(ground->m_SlidingSounds, slideClip)) << "a slide clip of the ground's surface";
    EXPECT_FLOAT_EQ(feet->m_Source->volume, player->m_SlidingVolume);
    bool silentAtTheEnd = false;
    int otherClipFrames = 0;
    ASSERT_TRUE(Until([&] {
        if (!player->IsSliding()) {
            // Read on the very frame the slide ends. A frame or more later the running player's
            // next footstep could already be playing from the same source and hide whether the
            // slide's sound had stopped.
            silentAtTheEnd = !feet->IsPlaying();
            return true;
        }
        // Compared with the clip the slide began with: a switch to the other slide clip counts as
        // much as a footstep cutting in.
        if (feet->m_Source->clip.get() != slideClip) ++otherClipFrames;
        return false;
    }, 3.0f));
    EXPECT_EQ(otherClipFrames, 0) << "the clip slides on, not drawn again each frame";
    EXPECT_TRUE(silentAtTheEnd) << "the slide's sound stops with it";
    StopRunning();
}

TEST_F(Movement, AMovableCrateNeverMakesAnObstacleToVault) {
    Enter("Spot Open Ground");
    // A crate as high as the vault box, but on a physics body (kinematic, so walking into it does not push it).
    engine::GameObject* crate = world.CreateGameObject("Crate");
    // The centre is at 0.9 - 0.4 = 0.5 and the box is 1 high, so it spans 0 to 1 like the box that
    // can be vaulted. The physics body is what sets it apart. Starting on open ground matters,
    // since no vaultable box was seen earlier whose verdict could still stand.
    crate->transform().SetPosition(Position() + Vector3(0, -0.4f, 1.5f));
    crate->AddComponent<engine::BoxCollider>()->size = Vector3(2, 1, 0.5f);
    crate->AddComponent<engine::Rigidbody>()->isKinematic = true;
    Hold("w");
    Seconds(1.0f);
    ASSERT_NEAR(Position().z, crate->transform().position().z - 0.25f - Radius(), 0.1f) << "against the crate";
    EXPECT_FALSE(player->CanVault()) << "nothing fit was seen before the crate, and the crate changes nothing";
    Press("space");
    Seconds(1.0f);
    EXPECT_TRUE(vaultFrames.empty());
    EXPECT_EQ(jumps, 1);
}

TEST_F(Movement, ASlideUnderTheLowCeilingEndsCrouched) {
    RunFrom("Spot Slide Lane");
    const engine::Bounds ceiling = BoundsOf("Slide Ceiling");
    // Pressed 1.2 units before the ceiling's edge, a slide of at least 4 units carries the player
    // well under it before its length runs out.
    ASSERT_TRUE(Until([&] { return Position().z > ceiling.min().z - 1.2f; }, 6.0f));
    ASSERT_EQ(player->State(), MotionState::Running);
    Press("left ctrl");
    ASSERT_TRUE(player->IsSliding());
    ASSERT_TRUE(Until([&] { return !player->IsSliding(); }, 3.0f));
    // One radius past the edge puts the whole capsule under the ceiling, and the next check makes
    // sure he has not come out at the far side, where he could stand up.
    EXPECT_GT(Position().z, ceiling.min().z + Radius());
    EXPECT_LT(Position().z, ceiling.max().z);
    EXPECT_TRUE(player->IsCrouched()) << "no room to stand under the ceiling";
    // The end of a slide is raised even when the player stays crouched: it tells that the slide is
    // over, not that he stands.
    EXPECT_EQ(gettingUpFrames.size(), 1u);
    StopRunning();
    // Half a second more shows that the crouch holds for as long as the ceiling is overhead, and
    // not just on the slide's last frame.
    Seconds(0.5f);
    EXPECT_TRUE(player->IsCrouched());
    EXPECT_NEAR(player->m_Capsule->height, player->m_CrouchingHeight, 1e-6f);
    EXPECT_LT(Position().y, kStandingHeight + 0.01f) << "not pushed up into the ceiling";
}

// Two runs over the same ramp. In the first the press comes on the slope and has to be refused, in
// the second it comes on the flat ground before it and the slope has to end the slide.
TEST_F(Movement, NoSlideStartsUpASlopeSteeperThanTheLimitAndOneReachingItEnds) {
    // Up the ramp: the press is refused.
    RunFrom("Spot Slide Slope");
    const engine::Bounds slope = BoundsOf("Slide Slope");
    const float foot = slope.min().z + 0.3f;  // where the ramp leaves the ground, near its box's lowest corner
    ASSERT_TRUE(Until([&] { return Position().z > foot + 2.5f; }, 3.0f));
    ASSERT_EQ(player->State(), MotionState::Running);
    // The angle is signed by the direction of travel: positive where the ground rises ahead,
    // negative where it falls. The limit applies to the rising side.
    ASSERT_GT(player->m_GroundRelativeAngle, player->m_SlidingSlopeLimit) << "on the rising ramp";
    Press("left ctrl");
    Seconds(0.3f);
    EXPECT_FALSE(player->IsSliding());
    EXPECT_TRUE(slideStartFrames.empty());
    EXPECT_TRUE(gettingUpFrames.empty());
    // The keys are let go before the scene is loaded again, so the second run starts from a
    // standing player who settles on his spot.
    StopRunning();

    // Sliding into the ramp: the slide ends on it, short of its length.
    RunFrom("Spot Slide Slope");
    // From 1.5 units before the foot, even the shortest slide of 4 would carry 2.5 units past it
    // on level ground, so the slide is sure to meet the ramp.
    ASSERT_TRUE(Until([&] { return player->State() == MotionState::Running && Position().z > foot - 1.5f; }, 3.0f));
    Press("left ctrl");
    ASSERT_TRUE(player->IsSliding());
    const Vector3 start = player->m_SlidingStartPosition;
    ASSERT_TRUE(Until([&] { return !player->IsSliding(); }, 3.0f));
    // The event lists are not cleared when the range is loaded a second time. One entry is the
    // right number because the first run was shown to add none.
    EXPECT_EQ(gettingUpFrames.size(), 1u);
    EXPECT_GT(Position().z, foot);
    // Ending short of the shortest slide's length rules out that the length ran out, which leaves
    // the slope as the cause.
    EXPECT_LT(Vector3::Distance(start, Position()), player->m_SlidingDistance.x);
    StopRunning();
}

TEST_F(Movement, DownASlopeSteeperThanTheLimitASlideStartsAndRunsItsLength) {
    RunFrom("Spot Slide Slope Top");
    // This run goes towards smaller z, down from the top, so the player is on the ramp once his z
    // has dropped below 34.
    ASSERT_TRUE(Until([&] { return player->State() == MotionState::Running && Position().z < 34.0f; }, 2.0f));
    ASSERT_LT(player->m_GroundRelativeAngle, -player->m_SlidingSlopeLimit) << "on the falling ramp, nothing ahead";
    Press("left ctrl");
    ASSERT_TRUE(player->IsSliding()) << "a falling slope never stops a slide";
    const Vector3 start = player->m_SlidingStartPosition;
    // Kept while the slide is under way, because its end sets the field back to the shortest
    // length, and comparing with that would prove too little.
    const float length = player->m_DesiredSlidingDistance;
    ASSERT_TRUE(Until([&] { return !player->IsSliding(); }, 3.0f));
    StopRunning();
    EXPECT_EQ(slideStartFrames.size(), 1u);
    EXPECT_EQ(gettingUpFrames.size(), 1u);
    EXPECT_GT(Vector3::Distance(start, Position()), length) << "ended by its length, not by the slope";
}

TEST_F(Movement, ASlideOffTheLedgeIsCutOffWithoutGettingUp) {
    RunFrom("Spot Ledge");
    const engine::Bounds ledge = BoundsOf("Ledge");
    // Two units before the edge is less than the shortest slide, so the player leaves the ledge
    // while still sliding.
    ASSERT_TRUE(Until([&] { return player->State() == MotionState::Running && Position().z > ledge.max().z - 2.0f; }, 3.0f));
    Press("left ctrl");
    ASSERT_TRUE(player->IsSliding());
    ASSERT_TRUE(Until([&] { return !player->IsSliding(); }, 3.0f));
    EXPECT_EQ(player->State(), MotionState::Flying) << "cut off in the air";
    // This separates the two ways a slide stops: running its course raises the getting-up event,
    // while losing the ground does not.
    EXPECT_TRUE(gettingUpFrames.empty()) << "a slide cut off raises nothing";
    EXPECT_EQ(slideStartFrames.size(), 1u);
    EXPECT_NEAR(player->m_Capsule->height, player->m_CharacterHeight, 1e-6f) << "standing at once";
    // The camera belongs 0.4 × 1.8 = 0.72 above the centre when standing. The view has to jump
    // back together with the capsule, with no crouched phase in the air.
    EXPECT_NEAR(player->m_MainCamera->localPosition().y, 0.4f * player->m_CharacterHeight, 1e-6f);
    EXPECT_TRUE(PitchLimitsAre(-75, 80));
    EXPECT_TRUE(player->m_PreviouslySliding) << "the slide stays announced";
    StopRunning();
    ASSERT_TRUE(Until([&] { return !landings.empty(); }, 3.0f));
    EXPECT_EQ(landings, std::vector<float>{0.0f});
}

// ---- Ladders -----------------------------------------------------------------------------------------------

class Climbing : public Movement, public ::testing::WithParamInterface<bool> {};

// One route with ladders switched on and off. Off, the player must stay at the foot for the whole
// time. On, he is followed through getting on, climbing, hanging still and stepping off at the
// top, with the ladder reports checked at each stage.
TEST_P(Climbing, TheLadderLeadsToTheTowersTopAndOffIt) {
    const bool laddersOn = GetParam();
    Enter("Spot Ladder");
    player->m_Ladder = laddersOn;
    const engine::Bounds tower = BoundsOf("Tower");
    const engine::Bounds volume = BoundsOf("Ladder Volume");
    auto* rungs = world.Find("Ladder Volume")->GetComponent<Tarrow::Core::Surface::SurfaceIdentifier>();
    LookUpAtTheRungs();
    Seconds(0.3f);
    Hold("w");

    if (!laddersOn) {
        Seconds(4.0f);
        EXPECT_NEAR(Position().y, kStandingHeight, 0.01f) << "without ladders nobody climbs";
        EXPECT_FALSE(player->m_Climbing);
        EXPECT_FALSE(ladderReports.empty());
        // The controller goes on reporting with ladders turned off, so the list is not empty, but
        // no entry may claim the player is on one.
        for (const auto& [frame, onLadder] : ladderReports) EXPECT_FALSE(onLadder) << "frame " << frame;
        return;
    }

    ASSERT_TRUE(Until([&] { return player->State() == MotionState::Climbing; }, 2.0f));
    ASSERT_FALSE(ladderReports.empty()) << "standing at the ladder's foot is reported as off it";
    EXPECT_FALSE(ladderReports.back().second) << "the state is new; the frame step reports it from the next frame";
    Step(kFrame);
    EXPECT_EQ(ladderReports.back(), std::make_pair(engine::Time::frameCount(), true));
    EXPECT_FALSE(body->useGravity) << "the ladder holds the body";
    ExpectNear(player->m_LadderTopEdge, volume.max(), 1e-4f, "the top edge is the volume's top corner");
    ASSERT_TRUE(Until([&] { return Position().y > 3.5f; }, 4.0f)) << "stuck on the ladder at " << Position().y;
    EXPECT_EQ(player->m_Surface.get(), rungs) << "the rungs sound under the feet";
    EXPECT_FALSE(player->Grounded());

    // Letting go hangs on the rungs.
    Release("w");
    // The pause lets the last of the climbing speed die away before the height is noted. Measured
    // at the release, the remaining rise would count as drift.
    Seconds(0.3f);
    const float hanging = Position().y;
    const std::size_t reportsBefore = ladderReports.size();
    Seconds(1.0f);
    // One second is 60 steps of a sixtieth, so hanging still must add exactly 60 reports, and the
    // loop after it checks that they all say he is on the ladder.
    ASSERT_EQ(ladderReports.size(), reportsBefore + 60) << "one report a frame";
    for (std::size_t i = reportsBefore; i < ladderReports.size(); ++i) EXPECT_TRUE(ladderReports[i].second);
    EXPECT_NEAR(Position().y, hanging, 0.02f) << "let go on the ladder";
    EXPECT_EQ(player->State(), MotionState::Climbing);
    EXPECT_TRUE(body->IsSleeping());
    Hold("w");

    // Grounded and a full radius past the far side of the volume: the capsule is clear of the
    // ladder, so the player is not just touching the edge while still climbing.
    ASSERT_TRUE(Until([&] { return player->Grounded() && Position().z > volume.max().z + Radius(); }, 6.0f))
        << "never stepped off at the top, at " << Position().y;
    Release("w");
    Seconds(0.5f);
    EXPECT_NEAR(Position().y, tower.max().y + kStandingHeight, 0.01f) << "standing on the tower's top";
    EXPECT_FALSE(player->m_Climbing);
    EXPECT_TRUE(body->useGravity) << "gravity is back off the ladder";
    EXPECT_NE(player->State(), MotionState::Climbing);
    // At most one report a frame, and off the ladder since the player stood on the top.
    for (std::size_t i = 1; i < ladderReports.size(); ++i)
        EXPECT_LT(ladderReports[i - 1].first, ladderReports[i].first);
    EXPECT_FALSE(ladderReports.back().second);
    // Reports go on after the player has left the ladder, so the newest one carries the current
    // frame.
    EXPECT_EQ(ladderReports.back().first, engine::Time::frameCount());
    EXPECT_EQ(jumps, 0);
    // Stepping off at the top may count as a landing, but it must not hurt.
    for (float damage : landings) EXPECT_EQ(damage, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Ladders, Climbing, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "LaddersOn" : "LaddersOff"; });

TEST_F(Movement, LeavingTheLadderSidewaysFallsFromWhereItWasLeft) {
    Enter("Spot Ladder");
    const engine::Bounds volume = BoundsOf("Ladder Volume");
    LookUpAtTheRungs();
    Hold("w");
    ASSERT_TRUE(Until([&] { return Position().y > 5.5f; }, 6.0f));
    Release("w");
    Hold("d");
    float leftAt = 0.0f;
    ASSERT_TRUE(Until([&] {
        // Keeps the height of the last frame on the ladder. Once climbing turns false the player
        // is already falling, and a height read then would come out too low.
        if (player->m_Climbing) leftAt = Position().y;
        return !player->m_Climbing;
    }, 2.0f)) << "still on the ladder";
    Release("d");
    EXPECT_GT(Position().x, volume.max().x) << "left by the side";
    ASSERT_TRUE(Until([&] { return !landings.empty(); }, 3.0f));
    EXPECT_TRUE(body->useGravity);
    // Feet height is centre height less 0.9: left at 5.5, the fall must measure about 4.6.
    // Counting from the ground where he got on would give nearly no fall, and no damage.
    EXPECT_NEAR(fallDistances[0], leftAt - kStandingHeight, 0.1f) << "the fall counts from where the ladder was left";
    ASSERT_EQ(landings.size(), 1u);
    EXPECT_GT(landings[0], 0.0f) << "a fall from high on the ladder hurts";
    // Gravity's y points down, so it is negated to make the damage positive. The part of the fall
    // beyond the threshold counts, rounded to a whole number, and the comparison can be exact
    // because it starts from the distance the controller itself measured.
    EXPECT_EQ(landings[0], engine::Mathf::Round(player->m_DamageMultiplier * -engine::Physics::gravity().y *
                                                (fallDistances[0] - player->m_HeightThreshold)));
}

TEST_F(Movement, ClimbingStepsSoundFromTheRungsAtTheClimbingPace) {
    Load("Spot Ladder");
    // Clips of 0.05 seconds last about three frames, so one found playing was started by the step
    // just seen and is not left over from much earlier.
    Tarrow::Core::Surface::SurfaceType* rungs = GiveSurface("Ladder Volume", 0.05f);
    Settle();
    Tarrow::Core::Managers::AudioEmitter* feet = player->m_PlayerFootstepsSource;
    ASSERT_NE(feet, nullptr);
    LookUpAtTheRungs();
    Hold("w");
    // High enough that the ground is out of the ground check's reach and only the rungs are underfoot.
    ASSERT_TRUE(Until([&] { return Position().y > 2.5f; }, 4.0f));
    std::vector<float> steps;
    int sounded = 0;
    // The controller moves this time forward when it makes a step, so a change in it marks a step
    // without relying on the sound.
    float next = player->m_NextStep;
    // The clock bound stops the loop if the player gets stuck below the height. The demand for
    // three steps then fails in place of a test that hangs.
    while (Position().y < 5.0f && engine::Time::time() < 20.0f) {
        Step(kFrame);
        if (player->m_NextStep == next) continue;
        next = player->m_NextStep;
        steps.push_back(engine::Time::time());
        EXPECT_EQ(player->State(), MotionState::Climbing);
        if (feet->IsPlaying() && OneOf(rungs->m_FootstepsSounds, feet->m_Source->clip.get())) {
            ++sounded;
            EXPECT_FLOAT_EQ(feet->m_Source->volume, player->m_WalkingVolume);
        }
    }
    ASSERT_GE(steps.size(), 3u);
    EXPECT_GE(sounded, 2) << "hands and feet on the rungs are heard while climbing";
    for (std::size_t i = 1; i < steps.size(); ++i) {
        // Steps are noticed once a frame, so the gap can be longer than the interval by up to one
        // frame but not shorter. The 0.002 covers rounding in the summed times.
        EXPECT_GE(steps[i] - steps[i - 1], player->m_ClimbingInterval - 0.002f);
        EXPECT_LE(steps[i] - steps[i - 1], player->m_ClimbingInterval + kFrame + 0.002f);
    }
    Release("w");
}

// ---- Replays ----------------------------------------------------------------------------------------------

struct MoveReplay {
    const char* what;
    const char* script;
    const char* spot;
    std::vector<std::string> events;  // printed once each, in this order
    Vector3 end;                      // where the player stands at the end
    friend void PrintTo(const MoveReplay& r, std::ostream* out) { *out << r.what; }
};
class MoveReplays : public ::testing::TestWithParam<MoveReplay> {};

// The replay's printout goes to a temporary file and is read back as one string. The expected
// events are then looked for in order, and the player's final state and place are compared with
// the row.
TEST_P(MoveReplays, PlayFromTheirSpotAndReportEachEventOnce) {
    const MoveReplay& r = GetParam();
    std::FILE* out = std::tmpfile();
    Tarrow::Core::Player::PlayerReplayOptions options;
    options.m_SceneName = "TestRange";
    options.m_ScriptPath = (std::filesystem::path(__FILE__).parent_path() / "replays" / r.script).string();
    options.m_SpotName = r.spot;
    options.m_Out = out;
    const auto result = Tarrow::Core::Player::RunPlayerReplay(options);
    // The stream was just written to, so it has to be repositioned before it can be read, and the
    // printout starts at the beginning.
    std::rewind(out);
    std::string printed;
    for (int c; (c = std::fgetc(out)) != EOF;) printed += static_cast<char>(c);
    std::fclose(out);
    // Checked after the file is closed, since a failed assertion returns from the test at once and
    // would leave it open.
    ASSERT_TRUE(result.m_Ok);
    std::size_t from = 0;
    for (const std::string& event : r.events) {
        // The colon in front and the line break behind make the match cover the whole event text,
        // so an event that merely begins with the same words is not taken for it.
        const std::string line = ": " + event + "\n";
        const std::size_t at = printed.find(line, from);
        ASSERT_NE(at, std::string::npos) << event << " after the previous events in\n" << printed;
        EXPECT_EQ(printed.find(line, at + 1), std::string::npos) << event << " printed twice";
        // The next search starts behind this match, which is what enforces the order: an event
        // printed too early is not found any more.
        from = at + 1;
    }
    EXPECT_EQ(result.m_State, MotionState::Idle);
    ExpectNear(result.m_Position, r.end, 0.6f, "where the replay ends");
    // Along the ground the end may vary by 0.6, but the height is held to 0.02, as it tells which
    // surface the player is standing on.
    EXPECT_NEAR(result.m_Position.y, r.end.y, 0.02f);
}

// The end heights are the centre's: 6.9 is 0.9 above the tower's top at 6, and 0.9 is standing on
// the ground at 0.
INSTANTIATE_TEST_SUITE_P(
    Scripts, MoveReplays,
    ::testing::Values(MoveReplay{"UpTheLadder", "TestRangeLadder.json", "Spot Ladder", {"LadderEvent on", "LadderEvent off"},
                                 {10, 6.9f, 10.8f}},
                      MoveReplay{"SlideDownTheLane", "TestRangeSlide.json", "Spot Slide Lane",
                                 {"StartSlidingEvent", "GettingUpEvent"}, {26, 0.9f, 13.3f}}),
    [](const auto& info) { return std::string(info.param.what); });

// The script is one that plays through in the table above, so the unknown spot is the single
// reason to refuse. The replay must stop with one error naming both scene and spot, and not start
// from wherever the scene puts the player.
TEST(MoveReplays, RefuseASpotTheSceneDoesNotHave) {
    Tarrow::Core::Player::PlayerReplayOptions options;
    options.m_SceneName = "TestRange";
    options.m_ScriptPath = (std::filesystem::path(__FILE__).parent_path() / "replays/TestRangeSlide.json").string();
    options.m_SpotName = "Spot Nowhere";
    options.m_Out = nullptr;
    engine::LogCapture log;
    EXPECT_FALSE(Tarrow::Core::Player::RunPlayerReplay(options).m_Ok);
    EXPECT_EQ(log.Count("scene \"TestRange\" has no object \"Spot Nowhere\"", engine::LogLevel::Error), 1);
}

}  // namespace
