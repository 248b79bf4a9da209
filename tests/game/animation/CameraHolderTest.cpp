// The test range's player: his camera hangs from a holder that the camera animator bobs by the motion state,
// dips for jumps and landings, and leaves still while he stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data/Data.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "game/core/player/CameraAnimator.h"
#include "game/player/PlayerHealth.h"
#include "game/player/TestRangeFixture.h"

namespace {

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;
using Tarrow::Core::Player::CameraAnimator;
using Tarrow::Core::Player::MotionState;

class CameraHolder : public testing_support::TestRangeTest {
protected:
    // These three point into the world's objects and own nothing. They are null until EnterRange
    // has run, so a test calls it before it measures or steers anything.
    engine::Transform* holder = nullptr;
    engine::Transform* camera = nullptr;
    CameraAnimator* animator = nullptr;

    void EnterRange() {
        Enter("Spot Open Ground");
        // A fatal assertion inside Enter returns from Enter alone, so its failure is looked up
        // here before the objects are searched for.
        ASSERT_FALSE(HasFatalFailure());
        engine::GameObject* object = world.Find("Player/Camera Holder");
        ASSERT_NE(object, nullptr);
        holder = &object->transform();
        animator = object->GetComponent<CameraAnimator>();
        ASSERT_NE(animator, nullptr);
        ASSERT_NE(world.Find("Player/Camera Holder/Gyro Yaw/Gyro Pitch/Main Camera"), nullptr);
        camera = &world.Find("Player/Camera Holder/Gyro Yaw/Gyro Pitch/Main Camera")->transform();
        // The camera found by its path must be the one the player uses, or the tests would measure
        // a view he does not see through.
        ASSERT_EQ(player->m_MainCamera.get(), camera);
    }
    // The nod of the view: degrees of the holder's pitch (positive looks down).
    float Pitch() const { return -std::asin((holder->localRotation() * Vector3::forward()).y) * Mathf::Rad2Deg; }
    // The whole angle away from rest in degrees, about whatever axis and without a sign: a nod and
    // a roll both count. Pitch and Roll tell the direction.
    float Tilt() const { return Quaternion::Angle(Quaternion::identity(), holder->localRotation()); }

    struct Bob {
        // The bounds start the wrong way round so that the first sample sets both. With no sample
        // at all, Range would be negative.
        float low = 1e9f, high = -1e9f;
        int nods = 0;  // turns from nodding down to coming up
        float Range() const { return high - low; }
    };
    // Moves the world on by the given time and samples the pitch after each frame, so the recorded
    // seconds have passed for the player too.
    Bob Record(float seconds) {
        Bob bob;
        float previous = Pitch(), direction = 0;
        for (float t = 0; t < seconds; t += kFrame) {
            Step(kFrame);
            const float pitch = Pitch();
            bob.low = std::min(bob.low, pitch);
            bob.high = std::max(bob.high, pitch);
            const float change = pitch - previous;
            // Changes of 1e-4 degrees or less keep the last direction, so a pause at the lowest
            // point does not hide the turn. Pitches of 0, 0.3, 0.5, 0.5, 0.2 change by +0.3, +0.2,
            // 0 and -0.3, which makes one nod. As direction starts at 0, a recording that begins
            // on the way up counts nothing until the view has gone down and turned.
            if (std::fabs(change) > 1e-4f) {
                if (direction > 0 && change < 0) ++bob.nods;
                direction = change;
            }
            previous = pitch;
        }
        return bob;
    }
};

TEST_F(CameraHolder, WalkingNodsTheViewAndStandingStillStopsIt) {
    EnterRange();
    EXPECT_LT(Tilt(), 0.01f) << "standing: the view is still";
    EXPECT_LT(holder->localPosition().magnitude(), 1e-4f);

    Hold("w");
    ASSERT_TRUE(Until([&] { return player->State() == MotionState::Walking; }, 1.0f));
    // Leaves the change from standing to walking out of the recording, which should hold the
    // steady gait alone.
    Seconds(0.5f);
    const Bob walking = Record(2.0f);
    EXPECT_GT(walking.Range(), 0.2f) << "the view nods while walking";
    EXPECT_LT(walking.Range(), 2.0f) << "gently";
    // Two nods a second make four in the two seconds recorded. The range of 3 to 6 leaves room for
    // where in the cycle the recording starts and ends.
    EXPECT_GE(walking.nods, 3) << "about two nods a second";
    EXPECT_LE(walking.nods, 6);
    // The eye moves with the nod: the camera's view direction swings relative to the body.
    const Vector3 look = player->transform().InverseTransformDirection(camera->forward());
    // In the body's space a camera looking straight ahead has x and y of 0, whichever way the
    // player faces. Adding the absolute values lets a swing to the side or up and down count.
    EXPECT_GT(std::fabs(look.x) + std::fabs(look.y), 1e-4f);

    Release("w");
    ASSERT_TRUE(Until([&] { return player->State() == MotionState::Idle; }, 1.0f));
    Seconds(1.5f);
    EXPECT_LT(Tilt(), 0.02f) << "the bob settles once he stands";
    // A single small tilt could be a bob passing through its middle; a second of recording shows
    // that the view has really stopped.
    const Bob idle = Record(1.0f);
    EXPECT_LT(idle.Range(), 0.01f) << "and stays settled";
    EXPECT_LT(holder->localPosition().magnitude(), 1e-4f);
}

TEST_F(CameraHolder, RunningAndHurtLegsBobHarderThanWalking) {
    EnterRange();
    Hold("w");
    ASSERT_TRUE(Until([&] { return player->State() == MotionState::Walking; }, 1.0f));
    Seconds(0.5f);
    const Bob walking = Record(1.5f);
    // W stays down to the end of the test, so the gaits differ by shift, the legs and aiming, and
    // not by a new start.
    Hold("left shift");
    ASSERT_TRUE(Until([&] { return player->State() == MotionState::Running; }, 1.0f));
    Seconds(0.5f);
    const Bob running = Record(1.5f);
    Release("left shift");
    testing_support::BreakLegs(player->gameObject());
    // Hurt legs still report Walking, so the state cannot tell limping from walking; the size of
    // the bob has to.
    ASSERT_TRUE(Until([&] { return player->State() == MotionState::Walking; }, 1.0f));
    Seconds(0.5f);
    const Bob limping = Record(1.5f);
    // If walking nods over 1 degree, running must exceed 1.3 degrees, and limping must exceed
    // whatever running reached.
    EXPECT_GT(running.Range(), walking.Range() * 1.3f);
    EXPECT_GT(limping.Range(), running.Range());
    // Aiming walks on the normal gait even with hurt legs.
    player->SetIsAiming(true);
    Seconds(0.5f);
    const Bob aiming = Record(1.5f);
    EXPECT_LT(aiming.Range(), limping.Range() * 0.7f);
}

TEST_F(CameraHolder, AStandingJumpBracesRisesAndLandsBackAtRest) {
    EnterRange();
    // Both start at the rest value of 0, so a view that does not move leaves them there and fails
    // the checks below.
    float lowest = 0, highestPitch = 0;
    Tap("space");
    // The brace and the take-off nod are short, so their extremes are collected frame by frame
    // instead of being read once at the end.
    for (float t = 0; t < 0.4f; t += kFrame) {
        Step(kFrame);
        lowest = std::min(lowest, holder->localPosition().y);
        highestPitch = std::max(highestPitch, Pitch());
    }
    EXPECT_EQ(jumps, 1);
    EXPECT_LT(lowest, -0.05f) << "the brace crouches the view (toward 0.2, followed smoothly)";
    EXPECT_GT(highestPitch, 4.0f) << "and the take-off nods it";
    ASSERT_TRUE(Until([&] { return !landings.empty(); }, 3.0f));
    // Measured anew from the moment of landing, so the crouch before the jump cannot pass for the
    // landing's dip.
    float landingDip = 0;
    for (float t = 0; t < 0.3f; t += kFrame) {
        Step(kFrame);
        landingDip = std::min(landingDip, holder->localPosition().y);
    }
    EXPECT_LT(landingDip, -0.02f) << "landing dips the view";
    Seconds(1.5f);
    EXPECT_LT(holder->localPosition().magnitude(), 1e-3f);
    EXPECT_LT(Tilt(), 0.05f);
}

TEST_F(CameraHolder, HitAndRecoilKickTheViewAndReturn) {
    EnterRange();
    animator->Hit();
    // Read early, while the kick is still under way; the two seconds after the recoil then have to
    // bring the view back.
    Seconds(0.1f);
    EXPECT_GT(Tilt(), 0.5f) << "the hit kicks the standing view";
    animator->ApplyRecoil(true, {-2, -1, 0}, {-1, 1, 0}, 0.05f, 0.1f);
    // Checked before any frame has run: the recoil is in force as soon as ApplyRecoil returns.
    EXPECT_TRUE(animator->m_MotionAnimation.CameraRecoil());
    Seconds(2.0f);
    EXPECT_LT(Tilt(), 0.05f);
}

TEST_F(CameraHolder, ASecondExplosionReplacesTheRunningShake) {
    EnterRange();
    // A reference, so the settings below change the animator's own shake and not a copy.
    auto& motion = animator->m_MotionAnimation;
    motion.m_ExplosionShake.m_Strength = 0.1f;
    motion.m_ExplosionShake.m_MinSpeed = 1.0f;
    motion.m_ExplosionShake.m_MaxSpeed = 2.0f;
    motion.m_ExplosionShake.m_Duration = 10.0f;  // would shake for ten seconds...
    animator->GrenadeExplosion();
    Seconds(0.2f);
    EXPECT_GT(motion.m_ExplosionPos.magnitude(), 0.0f);
    motion.m_ExplosionShake.m_Duration = 0.5f;  // ...but the next blast's short shake replaces it
    animator->GrenadeExplosion();
    // One second outlasts the second shake's 0.5 but not the first one's 10. Zero offsets here
    // therefore mean that the first was stopped, not that it ran out.
    Seconds(1.0f);
    EXPECT_EQ(motion.m_ExplosionPos, Vector3::zero());
    EXPECT_EQ(motion.m_ExplosionRot, Vector3::zero());
    // Looks again later, in case the first shake were to write its offsets once more after the
    // second has ended.
    Seconds(0.5f);
    EXPECT_EQ(motion.m_ExplosionPos, Vector3::zero()) << "nothing of the first shake is left";
}

TEST_F(CameraHolder, TheShippedGaitsLoadAndTheWeaponSwingsMoreThanTheView) {
    using Tarrow::Core::Animation::MotionData;
    for (const char* gait : {"walking", "running", "broken_legs"}) {
        SCOPED_TRACE(gait);
        auto* view = engine::Assets::Load<MotionData>(std::string("data/motion/camera_") + gait);
        auto* weapon = engine::Assets::Load<MotionData>(std::string("data/motion/weapon_") + gait);
        // Both have to be there before either is read; a gait whose file does not load ends the
        // test here.
        ASSERT_TRUE(view && weapon);
        EXPECT_GT(view->Speed(), 0.0f);
        EXPECT_GT(view->Smoothness(), 0.0f);
        EXPECT_GT(weapon->VerticalAmplitude(), view->VerticalAmplitude());
        EXPECT_GT(weapon->HorizontalAmplitude(), view->HorizontalAmplitude());
        // With different speeds the two bobs would drift out of step with each other.
        EXPECT_EQ(weapon->Speed(), view->Speed()) << "the weapon keeps step with the view";
    }
}

// Leaning: the holder slides 0.2 to the side and rolls 10 degrees away from it.
struct LeanCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* what;
    Tarrow::Core::Managers::ActionMode style;
};
class Leaning : public CameraHolder, public ::testing::WithParamInterface<LeanCase> {
protected:
    // Starts a lean in the style under test: the key goes down and stays down for Hold, and is
    // tapped once for Toggle.
    void Lean(const char* key) {
        if (GetParam().style == Tarrow::Core::Managers::ActionMode::Hold) {
            Hold(key);
        } else {
            Tap(key);
        }
        Seconds(1.0f);  // the lean comes in quickly, the holder follows it at its rest rate
    }
    // Ends what Lean began and needs the same key: Hold lets go of it, Toggle taps it a second
    // time.
    void Upright(const char* key) {
        if (GetParam().style == Tarrow::Core::Managers::ActionMode::Hold) {
            Release(key);
        } else {
            Tap(key);
        }
        Seconds(1.0f);  // the lean comes in quickly, the holder follows it at its rest rate
    }
    // The sideways part of the holder's up direction, which is the sine of the roll. A full lean
    // of 10 degrees gives about 0.17, so the checks against 0.1 ask for roughly 6 degrees to the
    // correct side.
    float Roll() const { return (holder->localRotation() * Vector3::up()).x; }  // < 0 rolled left
};

TEST_P(Leaning, LeansAroundCornersAndComesBackUpright) {
    EnterRange();
    Settings().m_LeanStyle = GetParam().style;
    Lean("e");
    EXPECT_EQ(animator->LeanDirection(), 1);
    EXPECT_NEAR(holder->localPosition().x, 0.2f, 0.01f);
    EXPECT_NEAR(Tilt(), 10.0f, 0.3f);
    EXPECT_GT(Roll(), 0.1f) << "leaning right rolls the view right";
    Upright("e");
    EXPECT_EQ(animator->LeanDirection(), 0);
    EXPECT_LT(holder->localPosition().magnitude(), 0.01f);
    Lean("q");
    EXPECT_EQ(animator->LeanDirection(), -1);
    EXPECT_NEAR(holder->localPosition().x, -0.2f, 0.01f);
    EXPECT_LT(Roll(), -0.1f);
    // Running straightens up.
    Hold("w");
    // Q is still held, or still toggled on, from the lean above, so it is the running that has to
    // end the lean.
    Hold("left shift");
    ASSERT_TRUE(Until([&] { return player->State() == MotionState::Running; }, 1.0f));
    // One more frame lets the animator act on the new state before its direction is read.
    Step(kFrame);
    EXPECT_EQ(animator->LeanDirection(), 0);
}

TEST_P(Leaning, AWallAtTheSideKeepsTheViewUpright) {
    EnterRange();
    Settings().m_LeanStyle = GetParam().style;
    // A wall 0.1 beyond the capsule on the right: closer than twice the lean amount.
    engine::GameObject* wall = Make("Wall");
    // The wall is 0.2 thick and its centre is put 0.6 to the right, so its near face is 0.5 from
    // the middle of the body. That is 0.1 beyond a capsule of radius 0.4, and less than twice the
    // lean of 0.2.
    wall->AddComponent<engine::BoxCollider>()->size = Vector3(0.2f, 3, 3);
    const engine::Transform& body = player->transform();
    // Placed along the body's own right and turned with it, so the wall stands flat at his side
    // whichever way he faces.
    wall->transform().SetPositionAndRotation(body.position() + body.right() * 0.6f, body.rotation());
    // The collider is new, so a frame passes before the animator is asked what is in the way.
    Step(kFrame);
    EXPECT_FALSE(animator->CanLean(1));
    EXPECT_TRUE(animator->CanLean(-1));
    Lean("e");
    EXPECT_EQ(animator->LeanDirection(), 0);
    EXPECT_LT(holder->localPosition().magnitude(), 0.02f);
    // E is released, or tapped again, before the other side is tried, so the blocked lean has no
    // key of its own left down.
    Upright("e");
    Lean("q");
    EXPECT_EQ(animator->LeanDirection(), -1) << "the open side still leans";
}

// Runs each Leaning test once per style, with names that end in /Hold or /Toggle.
INSTANTIATE_TEST_SUITE_P(Styles, Leaning,
                         ::testing::Values(LeanCase{"Hold", Tarrow::Core::Managers::ActionMode::Hold},
                                           LeanCase{"Toggle", Tarrow::Core::Managers::ActionMode::Toggle}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(CameraHolder, InTheToggleStyleRightWhileLeaningLeftComesBackUprightFirst) {
    EnterRange();
    Settings().m_LeanStyle = Tarrow::Core::Managers::ActionMode::Toggle;
    Tap("q");
    // Long enough for the direction to change but not for the view to settle, which is why this
    // test reads LeanDirection and not the holder.
    Seconds(0.2f);
    EXPECT_EQ(animator->LeanDirection(), -1);
    Tap("e");
    Seconds(0.2f);
    EXPECT_EQ(animator->LeanDirection(), 0);
    Tap("e");
    Seconds(0.2f);
    EXPECT_EQ(animator->LeanDirection(), 1);
}

// A bare world without the range or its player, so the animator has no controller to find.
class CameraAnimatorAlone : public testing_support::WorldTest {};

TEST_F(CameraAnimatorAlone, WithoutTheControllerItStopsWithAClearError) {
    engine::LogCapture log;
    engine::GameObject* object = Make("Holder");
    auto* animator = object->AddComponent<CameraAnimator>();
    // Three frames and exactly one error: the animator disables itself after the first, so the
    // message is not repeated each frame.
    Frames(3);
    EXPECT_EQ(log.Count("'Holder' needs m_FPController", engine::LogLevel::Error), 1);
    EXPECT_FALSE(animator->enabled());
}

}  // namespace
