// The camera animator on the test range's player: the landing dip, the hit kick and the blast shake start on
// the controller's and the health controller's events and end on time; holding the breath while aiming.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "game/core/managers/AudioManager.h"
#include "game/core/player/CameraAnimator.h"
#include "game/core/player/DamageHandler.h"
#include "game/core/player/HealthController.h"
#include "game/player/PlayerHealth.h"
#include "game/player/TestRangeFixture.h"
#include "game/core/SceneNames.h"

namespace {

using engine::Quaternion;
using engine::Time;
using engine::Vector3;
using Tarrow::Core::Player::BodyPart;
using Tarrow::Core::Player::CameraAnimator;
using Tarrow::Core::Player::DamageHandler;
using Tarrow::Core::Player::HealthController;

// Checks how the view's offsets answer to events and damage, and how the breath is held while
// aiming, by stepping the loaded range frame by frame. RangeCamera enters the range and looks up
// the camera holder, the animator and the player's health controller. The tests then raise an
// event, hurt a body part or press a key, and read the offsets straight from the animator's
// m_MotionAnimation. CameraReactions runs one timing loop over a table of causes, and
// HoldingBreath adds clips and aiming. EnterRange has to come first, since the pointers are null
// until then.
class RangeCamera : public testing_support::TestRangeTest {
public:
    CameraAnimator* animator = nullptr;
    HealthController* health = nullptr;
    engine::Transform* holder = nullptr;

    // A failed ASSERT leaves just this function and not the test that called it, so
    // HoldingBreath::SetUp asks HasFatalFailure() again before it uses the pointers.
    void EnterRange(const std::string& spot = "") {
        Enter(spot);
        ASSERT_FALSE(HasFatalFailure());
        engine::GameObject* object = world.Find("Player/Camera Holder");
        ASSERT_NE(object, nullptr);
        holder = &object->transform();
        animator = object->GetComponent<CameraAnimator>();
        health = player->GetComponent<HealthController>();
        ASSERT_NE(animator, nullptr);
        ASSERT_NE(health, nullptr);
        // The tests cause damage through this player's body parts, so the animator has to refer to
        // this very health controller for their causes to reach it.
        ASSERT_EQ(animator->m_HealthController.get(), health);
    }
    DamageHandler* Chest() { return testing_support::FindBodyPart(player->gameObject(), BodyPart::Chest); }
    // One angle for the whole rotation, whichever axis it turned about, so a single comparison
    // tells whether the view is level again.
    float Tilt() const { return Quaternion::Angle(Quaternion::identity(), holder->localRotation()); }
    // Makes silence of a given length, counted at 44100 samples a second: 0.5 s is 22050 zeros.
    // The length matters, since the breath is held for as long as the hold clip lasts.
    std::shared_ptr<engine::AudioClip> Clip(const std::string& name, float seconds) {
        engine::SoundData sound;
        sound.samples.assign(static_cast<size_t>(44100 * seconds), 0.0f);
        auto clip = std::make_shared<engine::AudioClip>(name, sound);
        world.AddAsset(clip);
        return clip;
    }
};

// ---- Reactions to events -----------------------------------------------------------------------------------

struct Reaction {
    const char* what;
    std::function<void(RangeCamera&)> cause;
    std::function<bool(RangeCamera&)> running;  // whether its offset is away from rest
    float endsAt;     // seconds after the cause; 0: it must not start at all
    float tolerance;  // of the end
};

class CameraReactions : public RangeCamera, public ::testing::WithParamInterface<Reaction> {};

TEST_P(CameraReactions, StartOnTheirEventAndEndOnTime) {
    const Reaction& c = GetParam();
    EnterRange();
    ASSERT_FALSE(c.running(*this)) << "at rest before";
    const float start = Time::time();
    c.cause(*this);
    // -1 means not seen running. Measured times are positive, because the clock is read after a
    // step, so the sign alone tells whether the reaction began.
    float lastRunning = -1, firstRunning = -1;
    // Three seconds reach well past the longest reaction (1.2 s plus 0.25 s), so an offset that
    // stays on gives a last time near 3 and fails the check of its end.
    for (float t = 0; t < 3.0f; t += kFrame) {
        Step(kFrame);
        if (c.running(*this)) {
            if (firstRunning < 0) firstRunning = Time::time() - start;
            lastRunning = Time::time() - start;
        }
    }
    // Rows with endsAt 0 pass when no frame showed the offset. They must return here, as the
    // checks below require a start.
    if (c.endsAt == 0) {
        EXPECT_LT(firstRunning, 0) << c.what << " must not move the view";
        return;
    }
    EXPECT_GE(firstRunning, 0) << c.what << " never started";
    EXPECT_LE(firstRunning, 0.05f) << c.what << " starts on its event";
    EXPECT_NEAR(lastRunning, c.endsAt, c.tolerance) << c.what;
    // The running functions look at one offset each. The holder's own transform shows that nothing
    // else was left on the view either.
    EXPECT_LT(Tilt(), 0.05f) << c.what << ": the view is back at rest";
    EXPECT_LT(holder->localPosition().magnitude(), 0.002f) << c.what;
}

// Landing, Kick and Shake each read a separate offset, so motion from another source does not
// count as the reaction under test.
bool Landing(RangeCamera& t) { return t.animator->m_MotionAnimation.m_LandingAnimation.Position() != Vector3::zero(); }
bool Kick(RangeCamera& t) { return t.animator->m_MotionAnimation.m_DamageRot != Vector3::zero(); }
bool Shake(RangeCamera& t) { return t.animator->m_MotionAnimation.m_ExplosionPos != Vector3::zero(); }

// The names become test name suffixes, so they have to be unique and hold no spaces. Rows of one
// body part differ in the call: Damage with a point and direction kicks, Damage with the amount
// alone does not. The shake may end between 0.95 and 1.45 s.
INSTANTIATE_TEST_SUITE_P(
    Events, CameraReactions,
    ::testing::Values(
        // The dip goes down in 0.15 s and back in 0.15 s, hurt or not.
        Reaction{"HarmlessLandingDips", [](RangeCamera& t) { t.player->LandingEvent.Invoke(0); }, Landing, 0.3f, 0.04f},
        Reaction{"HurtingLandingDipsTheSame", [](RangeCamera& t) { t.player->LandingEvent.Invoke(40); }, Landing, 0.3f,
                 0.04f},
        // The kick holds 0.1 s and returns in 0.1 s.
        Reaction{"BulletKicks", [](RangeCamera& t) { t.Chest()->ProjectileDamage(5, {}, {}, 0); }, Kick, 0.2f, 0.04f},
        Reaction{"BurningKicks", [](RangeCamera& t) { t.Chest()->Damage(5, {}, {}); }, Kick, 0.2f, 0.04f},
        Reaction{"QuietDamageDoesNotKick", [](RangeCamera& t) { t.Chest()->Damage(5); }, Kick, 0, 0},
        Reaction{"BlastDamageDoesNotKick", [](RangeCamera& t) { t.Chest()->ExplosionDamage(5, {}, {}); }, Kick, 0, 0},
        // The Player's shake dies out over about 1.2 s.
        Reaction{"StrongBlastShakes", [](RangeCamera& t) { t.Chest()->DeafnessEffect(1); }, Shake, 1.2f, 0.25f},
        Reaction{"HalfIntensityBlastDoesNotShake", [](RangeCamera& t) { t.Chest()->DeafnessEffect(0.5f); }, Shake, 0,
                 0}),
    [](const auto& info) { return std::string(info.param.what); });

// Here the landing comes from a walk off the tower instead of an invoked event, so the path from
// the controller's fall to the animator's dip is covered as a whole.
TEST_F(RangeCamera, ARealFallFromTheTowerDipsTheViewOnLanding) {
    EnterRange("Spot Tower");
    Hold("w");
    ASSERT_TRUE(Until([&] { return !landings.empty(); }, 6.0f));
    Release("w");
    float lowest = 0;
    // 0.3 s spans the whole dip, down and back. The lowest point is gathered on each frame because
    // the offset has returned by the end.
    for (float t = 0; t < 0.3f; t += kFrame) {
        Step(kFrame);
        lowest = std::min(lowest, animator->m_MotionAnimation.m_LandingAnimation.Position().y);
    }
    EXPECT_LT(lowest, -0.05f);
}

// ---- Holding the breath ------------------------------------------------------------------------------------

class HoldingBreath : public RangeCamera {
protected:
    // The animator is handed plain pointers from get(), so the fixture holds the clips for the
    // length of the test.
    std::shared_ptr<engine::AudioClip> hold, exhale;
    Tarrow::Core::Managers::AudioEmitter* generic = nullptr;

    void SetUp() override {
        EnterRange();
        ASSERT_FALSE(HasFatalFailure());
        hold = Clip("hold", 1.0f);
        exhale = Clip("exhale", 0.5f);
        animator->m_HoldBreath = hold.get();
        animator->m_Exhale = exhale.get();
        // Permission and aiming are both needed before the key does anything; a later test takes
        // them away one at a time.
        animator->SetHoldBreath(true);
        player->SetIsAiming(true);
        generic = animator->m_PlayerGenericSource;
        ASSERT_NE(generic, nullptr);
        ASSERT_EQ(generic, Tarrow::Core::Managers::AudioManager::Instance()->GetSource(Tarrow::Core::Emitters::k_Generic));
    }
    // No sound playing and a source without a clip give the same result. The clip is tested before
    // its name is read.
    std::string Playing() const {
        return generic->IsPlaying() && generic->m_Source->clip ? generic->m_Source->clip->name : "";
    }
};

TEST_F(HoldingBreath, HeldTooLongItIsExhaledAndCannotBeHeldAgainForAWhile) {
    // A reference, so each later read gives the current progress; swaying and held are copies to
    // compare it with.
    const float& breathing = animator->m_MotionAnimation.m_BreathingProgress;
    Seconds(0.2f);
    const float swaying = breathing;
    Seconds(0.2f);
    EXPECT_GT(breathing, swaying) << "aiming sways with the breath";
    Hold("left shift");
    Step(kFrame);
    EXPECT_EQ(Playing(), "hold");
    EXPECT_GT(animator->m_HoldBreathDuration, 0);
    const float held = breathing;
    // With the frame above, this stays just short of the hold clip's 1 s, so the breath is still
    // held; the exhale must follow within the next 0.2 s.
    Seconds(0.9f);
    EXPECT_EQ(Playing(), "hold") << "still held";
    EXPECT_FLOAT_EQ(breathing, held) << "a held breath does not sway";
    ASSERT_TRUE(Until([&] { return Playing() == "exhale"; }, 0.2f)) << "out of breath after the clip's length";
    EXPECT_EQ(animator->m_HoldBreathDuration, 0);
    const float again = animator->m_NextHoldBreathTime;
    EXPECT_NEAR(again - Time::time(), 3 + 1.0f, kFrame * 1.5f) << "three seconds and the time it was held";
    // The key stays down throughout. 3.3 s is past the fixed three seconds but short of the four
    // that apply, so leaving out the held time would show here. Another 0.9 s makes 4.2 s, and the
    // breath is held again without a new press.
    Seconds(3.3f);
    EXPECT_EQ(animator->m_HoldBreathDuration, 0) << "still recovering, though Run is held";
    Seconds(0.9f);
    EXPECT_GT(animator->m_HoldBreathDuration, 0) << "held again";
}

TEST_F(HoldingBreath, LettingGoLateExhalesAndEarlyDoesNot) {
    struct Case {
        float heldFor;
        bool exhales;
    };
    for (const Case c : {Case{0.5f, false}, Case{0.8f, true}}) {
        // Lifts any recovery left by an earlier case, so each one can hold at once.
        animator->m_NextHoldBreathTime = 0;
        Hold("left shift");
        Seconds(c.heldFor);
        Release("left shift");
        Step(kFrame);
        EXPECT_EQ(Playing(), c.exhales ? "exhale" : "") << "held " << c.heldFor;
        EXPECT_EQ(animator->m_HoldBreathDuration, 0);
        // The recovery goes with the exhale: letting go after 0.5 s of the 1 s clip sets no
        // waiting time, after 0.8 s it does.
        EXPECT_EQ(animator->m_NextHoldBreathTime > Time::time(), c.exhales) << "held " << c.heldFor;
        generic->Stop();
    }
}

TEST_F(HoldingBreath, NeitherWithoutAimingNorWithTremblingHandsNorWhenNotAllowed) {
    // The injury comes last because the loop restores aiming and permission before each case but
    // does not heal the arms.
    const std::function<void()> prevent[] = {
        [&] { player->SetIsAiming(false); },
        [&] { animator->SetHoldBreath(false); },
        [&] {
            DamageHandler* arms = testing_support::FindBodyPart(player->gameObject(), BodyPart::Arm);
            ASSERT_NE(arms, nullptr);
            // The amount is the vitality above the arms' threshold. The ASSERT before it leaves
            // just this lambda, which keeps a null pointer from being used.
            arms->Damage(arms->CurrentVitality() - arms->m_DamageThreshold);
        },
    };
    for (const auto& stop : prevent) {
        player->SetIsAiming(true);
        animator->SetHoldBreath(true);
        stop();
        // One frame passes before the key goes down, so the condition is in force when the press
        // is seen.
        Step(kFrame);
        Hold("left shift");
        Seconds(0.3f);
        EXPECT_EQ(animator->m_HoldBreathDuration, 0);
        EXPECT_EQ(Playing(), "");
        Release("left shift");
        Step(kFrame);
    }
}

}  // namespace
