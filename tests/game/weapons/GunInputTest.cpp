// The gun in the player's hands in the test range, driven by scripted buttons at a fixed frame of 1/128 s:
// the fire modes, reloads by magazine and round by round, the fire-mode switch, aiming with its zoom, the
// melee strike, the animation states played, and the failures of a gun set up without its references.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/core/managers/GameplaySettings.h"
#include "game/player/TestRangeFixture.h"
#include "game/weapons/GunTestSupport.h"

namespace {

using namespace engine;
using guntest::Delivery;
using guntest::RecordingAnimator;
using guntest::TargetRecorder;
using Tarrow::Core::Managers::ActionMode;
using Tarrow::Core::Weapons::Gun;
using Tarrow::Core::Weapons::GunData;

constexpr float kGunFrame = 1.0f / 128.0f;  // exact in binary; 0.1 s is 12.8 frames, never a frame's edge

// The gun keeps a bare pointer to `data`, so a test can edit the definition after `Equip` and the
// gun sees the change at once, except for values it has already copied, such as its fire interval.
// `Run`, `Until` and `FramesFired` all advance the world by `kGunFrame`, which lets the tests
// count whole frames instead of comparing times.
class GunInputTest : public testing_support::TestRangeTest {
protected:
    std::shared_ptr<GunData> data = std::make_shared<GunData>();
    Gun* gun = nullptr;
    GameObject* camera = nullptr;
    RecordingAnimator* animator = nullptr;

    // The player on the range holding a new gun; `configure` runs before the gun is created.
    void Equip(const std::function<void(GunData&, Gun&)>& configure = {}, const std::string& spot = "") {
        Enter(spot);
        // A fatal assertion inside `Enter` returns only from `Enter` itself. Without this check
        // the code below would go on to use a range and a player that were never set up.
        if (HasFatalFailure()) return;
        data->name = "Range Gun";
        data->m_RoundsPerMagazine = 30;
        data->m_AffectedLayers = 1;
        world.AddAsset(data);
        camera = world.Find("Main Camera");
        ASSERT_NE(camera, nullptr);
        GameObject* object = Make("Gun");
        // The object stays inactive while it is put together, because the gun checks its
        // references as it is activated. Activated earlier, it would report them as missing.
        object->SetActive(false);
        object->transform().SetParent(&camera->transform(), false);
        animator = object->AddComponent<RecordingAnimator>();
        gun = object->AddComponent<Gun>();
        gun->m_GunData = data.get();
        gun->m_CameraTransformReference = &camera->transform();
        gun->m_FPController = player;
        gun->m_GunAnimator.m_Animator = animator;
        // Runs after the defaults above and before activation, so a test can override them: a
        // magazine of 5 set here replaces the 30.
        if (configure) configure(*data, *gun);
        object->SetActive(true);
        // The gun gets its first frame before it is selected. Selecting only starts the draw, so
        // the wait below runs until the gun answers and fails the test if that takes over 3 s.
        Run(kGunFrame);
        gun->Select();
        ASSERT_TRUE(Until([&] { return gun->m_GunActive; }, 3.0f));
    }
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest whole frame: 0.1 s is 12.8 frames and runs 13, 0.3 s is
        // 38.4 and runs 38, 0.25 s is exactly 32.
        const int frames = static_cast<int>(seconds / kGunFrame + 0.5f);
        for (int i = 0; i < frames; ++i) Step(kGunFrame);
    }
    template <class Condition>
    bool Until(Condition condition, float seconds) {
        // The condition is tested before each step, so one that already holds costs no frame. The
        // sum of frames stays exact in binary: 3 s is 384 steps.
        for (float t = 0; t < seconds; t += kGunFrame) {
            if (condition()) return true;
            Step(kGunFrame);
        }
        // Looks once more, since the last step of the loop may be the one that made the condition
        // true.
        return condition();
    }
    // Frames of a run at which the rounds in the gun went down.
    std::vector<int> FramesFired(int frames) {
        // The indices count from the start of this call, not from the pull of the trigger. A frame
        // counts once however many rounds it spends, and a frame in which a reload raises the
        // count is left out.
        std::vector<int> fired;
        for (int i = 0; i < frames; ++i) {
            const int before = gun->CurrentRounds;
            Step(kGunFrame);
            if (gun->CurrentRounds < before) fired.push_back(i);
        }
        return fired;
    }
};

TEST_F(GunInputTest, FullAutoFiresAtItsRateWhileHeld) {
    struct Case {
        int roundsPerMinute;
        std::size_t roundsInASecond;
        int framesApart;
    };
    // 0.1 s is 12.8 frames: each round waits for the 13th. 0.125 s is exactly 16 frames, and a timestamp
    // allows only once it is strictly past: the 17th.
    const Case cases[] = {{600, 10, 13}, {480, 8, 17}};
    Equip([](GunData& d, Gun&) { d.m_MaxMagazines = 10; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roundsPerMinute);
        data->m_PrimaryRateOfFire = c.roundsPerMinute;
        // The gun fires by its own copy of the interval, so a new rate in the definition has to be
        // copied over by hand. 600 rounds a minute becomes 60 / 600 = 0.1 s.
        gun->m_FireInterval = data->PrimaryRateOfFire();
        gun->SetAmmo(30, 0);
        Hold("mouse 0");
        // With a first round on frame 0, rounds 13 frames apart fall on 0, 13 and so on to 117,
        // ten within 128 frames. At 17 apart the last falls on 119, which makes eight.
        const std::vector<int> fired = FramesFired(128);  // one second held
        EXPECT_EQ(fired.size(), c.roundsInASecond);
        for (std::size_t i = 1; i < fired.size(); ++i) EXPECT_EQ(fired[i] - fired[i - 1], c.framesApart);
        Release("mouse 0");
        // Half a second is several intervals at either rate, so a trigger that stayed down after
        // the release would show up in the count below.
        Run(0.5f);
        EXPECT_EQ(gun->CurrentRounds, 30 - static_cast<int>(c.roundsInASecond));
    }
}

TEST_F(GunInputTest, SingleFireNeedsANewPress) {
    Equip([](GunData& d, Gun&) { d.m_PrimaryFireMode = GunData::FireMode::Single; });
    Hold("mouse 0");
    // A whole second is far longer than one interval, so only the need for a new press can hold
    // the count at 29.
    Run(1.0f);
    EXPECT_EQ(gun->CurrentRounds, 29);
    Release("mouse 0");
    Run(0.1f);
    Tap("mouse 0");
    Run(0.1f);
    EXPECT_EQ(gun->CurrentRounds, 28);
}

TEST_F(GunInputTest, BurstSpacesItsRoundsAndPausesAfter) {
    Equip([](GunData& d, Gun&) {
        d.m_PrimaryFireMode = GunData::FireMode::Burst;
        d.m_BulletsPerBurst = 3;
        d.m_PrimaryRateOfFire = 600;
    });
    Tap("mouse 0");
    // Forty frames cover the whole burst: with its first round on frame 0, the others come on 13
    // and 26.
    std::vector<int> fired = FramesFired(40);
    ASSERT_EQ(fired.size(), 3u);
    // 0, 0.1 and 0.2 s after the pull (each wait ends on the first frame at or past it).
    EXPECT_EQ(fired[1] - fired[0], 13);
    EXPECT_EQ(fired[2] - fired[1], 13);
    const int pulledAt = fired[0];
    // The trigger stays blocked for four intervals: a pull at 0.39 s does nothing, at 0.41 s it fires.
    const int framesToBlocked = static_cast<int>(0.39f / kGunFrame) - 40 + pulledAt;
    // 0.39 s is 49.92 frames, cut to 49. Forty have already run, so a burst that began on frame 0
    // leaves nine to go. A negative number here would mean the blocked moment had passed before it
    // could be tested.
    ASSERT_GT(framesToBlocked, 0);
    Run(framesToBlocked * kGunFrame);
    // This press comes at frame 49 and is watched up to frame 52, while four intervals of 0.1 s
    // end at 51.2. The next press therefore lands just past the block, and three frames show only
    // the first round of its burst, 27 to 26.
    Tap("mouse 0");
    Run(3 * kGunFrame);
    EXPECT_EQ(gun->CurrentRounds, 27);
    Tap("mouse 0");
    Run(3 * kGunFrame);
    EXPECT_EQ(gun->CurrentRounds, 26);

    // With two rounds left a burst fires two.
    Run(1.0f);
    // The second run just before lets the previous burst finish and its block lapse, so these two
    // rounds can be spent only by the new pull.
    gun->SetAmmo(2, 0);
    Tap("mouse 0");
    Run(0.5f);
    EXPECT_EQ(gun->CurrentRounds, 0);
}

TEST_F(GunInputTest, MagazineReloadCountsTheChamber) {
    struct Case {
        const char* what;
        bool chamber;
        int rounds, reserve;
        int expectedRounds, expectedReserve;
    };
    // Rounds and reserve together stay the same in each row. With a chamber and 5 rounds left the
    // gun fills to 31, taking 26 of 100. Without one it takes 25. From empty it fills to 30 even
    // with a chamber, since no round was left in it, and a reserve of 20 goes in whole.
    const Case cases[] = {
        {"tactical with a chamber keeps the chambered round", true, 5, 100, 31, 74},
        {"tactical without a chamber", false, 5, 100, 30, 75},
        {"full reload from empty", true, 0, 20, 20, 0},
        {"full reload with more than a magazine in reserve", true, 0, 100, 30, 70},
    };
    Equip([](GunData& d, Gun&) { d.m_MaxMagazines = 10; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Changed on the shared definition while the gun is in hand. The reload reads it when it
        // happens, so one gun serves all the rows.
        data->m_HasChamber = c.chamber;
        gun->SetAmmo(c.rounds, c.reserve);
        Tap("r");
        Run(0.25f);
        EXPECT_FALSE(gun->m_IsReloading);
        EXPECT_EQ(gun->CurrentRounds, c.expectedRounds);
        EXPECT_EQ(gun->Magazines, c.expectedReserve);
    }
}

TEST_F(GunInputTest, ReloadIsRefusedWhenFullOrWithoutReserve) {
    Equip();
    gun->SetAmmo(30, 60);
    Tap("r");
    Step(kGunFrame);
    EXPECT_FALSE(gun->m_IsReloading);
    EXPECT_EQ(animator->Count("Reload") + animator->Count("FullReload"), 0);
    // Here there is room for twenty rounds but none to put in, so the request must leave both
    // numbers alone.
    gun->SetAmmo(10, 0);
    Tap("r");
    Run(0.25f);
    EXPECT_EQ(gun->CurrentRounds, 10);
    EXPECT_EQ(gun->Magazines, 0);
}

TEST_F(GunInputTest, AnEmptyGunReloadsOnTheTriggerOrClicksWithoutReserve) {
    Equip();
    // With rounds in reserve, the trigger of an empty gun starts a reload: 30 of the 40 go in and
    // 10 stay.
    gun->SetAmmo(0, 40);
    Hold("mouse 0");
    Step(kGunFrame);
    EXPECT_TRUE(gun->m_IsReloading);
    // The gun is full-auto, so a trigger still held when the reload ended could fire some of the
    // new rounds and spoil the count of 30.
    Release("mouse 0");
    Run(0.25f);
    EXPECT_EQ(gun->CurrentRounds, 30);
    EXPECT_EQ(gun->Magazines, 10);

    gun->SetAmmo(0, 0);
    EXPECT_TRUE(gun->OutOfAmmo());
    Hold("mouse 0");
    Step(kGunFrame);
    // Read after the step, so it is the time of the frame in which the gun clicked. A click pushes
    // the next allowed shot 0.25 s ahead, and the test sees clicks only through that field.
    const float clickedAt = Time::time();
    EXPECT_FLOAT_EQ(gun->m_NextFireTime, clickedAt + 0.25f);
    Run(0.125f);
    EXPECT_FLOAT_EQ(gun->m_NextFireTime, clickedAt + 0.25f);  // no second click within 0.25 s
    // The trigger is still held 0.375 s after the click, past the pause of 0.25 s, so a second
    // click has moved the time on. With nothing in reserve no reload starts.
    Run(0.25f);
    EXPECT_GT(gun->m_NextFireTime, clickedAt + 0.25f);
    EXPECT_FALSE(gun->m_IsReloading);
}

class RoundByRoundTest : public GunInputTest {
protected:
    // The clips go in once `Equip` has run the gun's first frame, so the waits the gun took then
    // don't include them. A test that depends on the timing has to copy them into the gun
    // afterwards.
    void EquipShotgun() {
        Equip([](GunData& d, Gun& g) {
            d.m_PrimaryFireMode = GunData::FireMode::ShotgunSingle;
            d.m_ReloadMode = GunData::ReloadMode::BulletByBullet;
            d.m_RoundsPerMagazine = 5;
            d.m_HasChamber = true;
            g.m_GunAnimator.m_Reload = true;
        });
        animator->clips = {{"Start Reload", 0.5f}, {"Insert Chamber", 0.4f}, {"Insert Reload", 0.3f},
                           {"Stop Reload", 0.2f}};
    }
};

TEST_F(RoundByRoundTest, AnEmptyGunChambersFirstThenInsertsToCapacity) {
    // The waits come from the clips, read when the gun first runs: add them before it does.
    Enter();
    ASSERT_FALSE(HasFatalFailure());
    data->m_ReloadMode = GunData::ReloadMode::BulletByBullet;
    data->m_RoundsPerMagazine = 5;
    data->m_HasChamber = true;
    world.AddAsset(data);
    camera = world.Find("Main Camera");
    GameObject* object = Make("Shotgun");
    object->SetActive(false);
    object->transform().SetParent(&camera->transform(), false);
    animator = object->AddComponent<RecordingAnimator>();
    animator->clips = {{"Start Reload", 0.5f}, {"Insert Chamber", 0.4f}, {"Insert Reload", 0.3f},
                       {"Stop Reload", 0.2f}};
    gun = object->AddComponent<Gun>();
    gun->m_GunData = data.get();
    gun->m_CameraTransformReference = &camera->transform();
    gun->m_FPController = player;
    gun->m_GunAnimator.m_Animator = animator;
    gun->m_GunAnimator.m_Reload = true;
    object->SetActive(true);
    Run(kGunFrame);
    // The start waits for its whole clip, while both insert waits are half of theirs: 0.4 s gives
    // 0.2 and 0.3 s gives 0.15.
    EXPECT_FLOAT_EQ(gun->m_StartReloadDuration, 0.5f);
    EXPECT_FLOAT_EQ(gun->m_InsertInChamberDuration, 0.2f);
    EXPECT_FLOAT_EQ(gun->m_InsertDuration, 0.15f);
    gun->Select();
    ASSERT_TRUE(Until([&] { return gun->m_GunActive; }, 1.0f));

    // Ten in reserve is more than the gun can hold. One round goes to the chamber and five to the
    // tube, so six leave the reserve and four remain.
    gun->SetAmmo(0, 10);
    Tap("r");
    Run(0.3f);  // half-way through chambering: the chamber round is in
    EXPECT_EQ(gun->CurrentRounds, 1);
    EXPECT_EQ(gun->Magazines, 9);
    Run(3.0f);
    EXPECT_FALSE(gun->m_IsReloading);
    EXPECT_EQ(gun->CurrentRounds, 6);  // five in the tube and one in the chamber
    EXPECT_EQ(gun->Magazines, 4);
    EXPECT_EQ(animator->Count("Insert Chamber"), 1);
    EXPECT_EQ(animator->Count("Insert Reload"), 5);
    EXPECT_EQ(animator->Count("Stop Reload"), 1);
    // From empty, the chambering clip takes the place of the start clip, so the start clip must
    // not play at all.
    EXPECT_EQ(animator->Count("Start Reload"), 0);

    // Out of reserve part-way: the reload stops with what was inserted.
    gun->SetAmmo(3, 1);
    Run(0.3f);
    Tap("r");
    Run(2.0f);
    // Three rounds leave room for three more, but the reserve holds just one: 3 + 1 = 4, and the
    // reload ends by itself instead of waiting for more.
    EXPECT_EQ(gun->CurrentRounds, 4);
    EXPECT_EQ(gun->Magazines, 0);
    EXPECT_FALSE(gun->m_IsReloading);
}

TEST_F(RoundByRoundTest, AFirePressEndsTheReloadOnlyWithMoreThanTheChamberedRound) {
    EquipShotgun();
    // Clips added after the first frame leave every wait at 0: re-read them as the first frame does.
    gun->m_StartReloadDuration = gun->m_GunAnimator.StartReloadAnimationLength();
    gun->m_InsertInChamberDuration = gun->m_GunAnimator.InsertInChamberAnimationLength() * 0.5f;
    gun->m_InsertDuration = gun->m_GunAnimator.InsertAnimationLength() * 0.5f;
    gun->m_StopReloadDuration = gun->m_GunAnimator.StopReloadAnimationLength();

    gun->SetAmmo(1, 10);  // only the chambered round: a press does not interrupt
    Tap("r");
    // The start clip lasts 0.5 s and the gun is not empty, so at 0.1 s no round has gone in yet
    // and the press below meets a count of exactly one.
    Run(0.1f);
    ASSERT_TRUE(gun->m_IsReloading);
    Tap("mouse 0");
    Run(kGunFrame * 2);
    EXPECT_TRUE(gun->m_IsReloading);
    EXPECT_EQ(gun->CurrentRounds, 1);  // and it did not fire either
    ASSERT_TRUE(Until([&] { return gun->CurrentRounds == 2; }, 2.0f));
    // Now two rounds are in, more than the chambered one alone, so the same press ends the reload.
    Tap("mouse 0");
    Run(kGunFrame * 2);
    EXPECT_FALSE(gun->m_IsReloading);
    EXPECT_EQ(animator->Count("Stop Reload"), 1);
    // Long enough for several more inserts of 0.3 s. The count of 2 also shows that the press
    // which ended the reload did not fire a round.
    Run(1.0f);
    EXPECT_EQ(gun->CurrentRounds, 2);  // nothing more went in
    EXPECT_EQ(gun->Magazines, 9);
}

TEST_F(GunInputTest, AccuracyDropsWhileShootingAndRecoversOnlyAfter) {
    // The two rates differ by a factor of four, so the test can tell which of them is at work from
    // how far the accuracy moves in a few frames.
    Equip([](GunData& d, Gun&) {
        d.m_PrimaryFireMode = GunData::FireMode::Single;
        d.m_BaseAccuracy = 0.5f;
        d.m_HIPAccuracy = 0.8f;
        d.m_AIMAccuracy = 0.9f;
        d.m_DecreaseRateByWalking = 1.0f;
        d.m_DecreaseRateByShooting = 0.25f;
    });
    Run(1.0f);
    ASSERT_EQ(player->State(), Tarrow::Core::Player::MotionState::Idle);
    EXPECT_FLOAT_EQ(gun->Accuracy(), 0.8f);  // from the hip, standing still
    Tap("mouse 0");
    Step(kGunFrame);
    ASSERT_EQ(gun->CurrentRounds, 29);
    Run(11 * kGunFrame);  // still within 0.1 s of the round: toward the base at the shooting rate
    // Twelve frames, the shot's own and eleven more, last 0.094 s. The loss is 0.25 × 12 / 128 =
    // 0.023, which leaves about 0.777.
    EXPECT_NEAR(gun->Accuracy(), 0.8f - 0.25f * 12 * kGunFrame, 1e-4f);
    // Six frames, of which the first few win back the 0.023 at 1 / 128 a frame. The rest show that
    // the accuracy stops at the hip value and does not climb past it.
    Run(0.05f);  // the round is past: back to the hip at the walking rate, four times as fast
    EXPECT_FLOAT_EQ(gun->Accuracy(), 0.8f);
}

TEST_F(GunInputTest, RunningStopsFiringAimingAndSwitchingButNotAReload) {
    // The second mode gives the switch button something to switch to. Without it the mode would
    // stay full-auto anyway, and the check below would prove nothing about running.
    Equip(
        [](GunData& d, Gun&) { d.m_SecondaryFireMode = GunData::FireMode::Single; }, "Spot Open Ground");
    // Sprinting lasts only while the key is down in this style, so releasing it later really ends
    // the run.
    Settings().m_SprintStyle = ActionMode::Hold;
    Hold("w");
    Hold("left shift");
    ASSERT_TRUE(Until([&] { return player->State() == Tarrow::Core::Player::MotionState::Running; }, 3.0f));
    gun->SetAmmo(10, 60);
    Hold("mouse 0");
    Tap("mouse 1");
    Tap("b");
    Run(0.1f);
    EXPECT_EQ(gun->CurrentRounds, 10);
    EXPECT_FALSE(gun->m_Aiming);
    EXPECT_EQ(gun->FireMode, GunData::FireMode::FullAuto);
    // The trigger must be up before the reload. Left held, it could fire the fresh rounds as soon
    // as the player slowed down.
    Release("mouse 0");
    Tap("r");
    Step(kGunFrame);
    EXPECT_TRUE(gun->m_IsReloading);
    Run(0.1f);
    EXPECT_EQ(gun->CurrentRounds, 30);
    // Stopping lets the trigger through again.
    Release("left shift");
    Release("w");
    // The gun goes by the player's state and not by the keys, so the test waits for the state to
    // change before it pulls the trigger.
    ASSERT_TRUE(Until([&] { return player->State() != Tarrow::Core::Player::MotionState::Running; }, 3.0f));
    Hold("mouse 0");
    Run(0.2f);
    EXPECT_LT(gun->CurrentRounds, 30);
}

TEST_F(GunInputTest, FireModeButtonTogglesBetweenTheTwoModes) {
    Equip([](GunData& d, Gun&) {
        d.m_PrimaryRateOfFire = 700;
        d.m_SecondaryFireMode = GunData::FireMode::Burst;
        d.m_SecondaryRateOfFire = 900;
    });
    // The interval must follow the mode: 700 rounds a minute gives 60 / 700 = 0.086 s, and the
    // burst mode at 900 gives 0.067 s. A second press has to restore both the mode and its rate.
    EXPECT_TRUE(gun->HasSecondaryMode());
    EXPECT_FLOAT_EQ(gun->m_FireInterval, 60.0f / 700.0f);
    Tap("b");
    Run(kGunFrame * 2);
    EXPECT_EQ(gun->FireMode, GunData::FireMode::Burst);
    EXPECT_FLOAT_EQ(gun->m_FireInterval, 60.0f / 900.0f);
    Tap("b");
    Run(kGunFrame * 2);
    EXPECT_EQ(gun->FireMode, GunData::FireMode::FullAuto);
    EXPECT_FLOAT_EQ(gun->m_FireInterval, 60.0f / 700.0f);

    // Taken away while the gun is in hand: the button finds no second mode and leaves the first in
    // place.
    data->m_SecondaryFireMode = GunData::FireMode::None;
    Tap("b");
    Run(kGunFrame * 2);
    EXPECT_EQ(gun->FireMode, GunData::FireMode::FullAuto);
}

TEST_F(GunInputTest, AimingZoomsToTheAimFieldOfViewAndBack) {
    Camera* lens = nullptr;
    // Runs before the gun is activated, so the camera already has a lens when the gun starts. The
    // lambda captures by reference because it also hands that lens back to the test.
    Equip([&](GunData&, Gun& g) {
        lens = world.Find("Main Camera")->GetComponent<Camera>();
        if (!lens) lens = world.Find("Main Camera")->AddComponent<Camera>();
        g.m_GunAnimator.m_AimAnimation = true;
        g.m_GunAnimator.m_AimingPosition = {0, -0.05f, 0.1f};
        g.m_GunAnimator.m_ZoomAnimation = true;
        g.m_GunAnimator.m_AimFOV = 50;
    });
    Settings().SetAimStyle(ActionMode::Toggle);
    const float normal = Settings().FieldOfView();
    EXPECT_FALSE(gun->IsAiming());
    // Two presses before the pose is reached leave the gun aiming.
    Tap("mouse 1");
    Step(kGunFrame);
    Tap("mouse 1");
    Step(kGunFrame);
    // `m_Aiming` changes with the press, but `IsAiming` answers true only once the gun has reached
    // its pose, which is why it is waited for below.
    EXPECT_TRUE(gun->m_Aiming);
    ASSERT_TRUE(Until([&] { return gun->IsAiming(); }, 2.0f));
    // The zoom gets a further second to settle, because the pose and the field of view need not
    // arrive together.
    Run(1.0f);
    EXPECT_NEAR(lens->fieldOfView, 50.0f, 0.1f);
    EXPECT_TRUE(player->IsAiming());
    EXPECT_NEAR((gun->transform().localPosition() - Vector3(0, -0.05f, 0.1f)).magnitude(), 0.0f, 1e-3f);

    // With the pose reached, this press does end the aiming. The field of view must come back to
    // the value in the settings.
    Tap("mouse 1");
    Run(2.0f);
    EXPECT_FALSE(gun->m_Aiming);
    EXPECT_FALSE(gun->IsAiming());
    EXPECT_NEAR(lens->fieldOfView, normal, 0.1f);
}

TEST_F(GunInputTest, AnimationStatesPlayAtTheirMoments) {
    // A magazine of three makes the third shot the last one, so a single magazine shows both the
    // list of fire clips and the clip that overrides it.
    Equip([&](GunData& d, Gun& g) {
        d.m_RoundsPerMagazine = 3;
        d.m_PrimaryFireMode = GunData::FireMode::Single;
        d.m_SecondaryFireMode = GunData::FireMode::FullAuto;
        g.m_GunAnimator.m_Draw = g.m_GunAnimator.m_Hide = g.m_GunAnimator.m_Fire = true;
        g.m_GunAnimator.m_Reload = g.m_GunAnimator.m_Melee = g.m_GunAnimator.m_SwitchMode = true;
        g.m_GunAnimator.m_FireAnimationList = {"Fire A", "Fire B"};
        g.m_GunAnimator.m_OverrideLastFire = true;
    });
    EXPECT_EQ(animator->states.front(), "Draw");
    Tap("mouse 0");
    Run(0.2f);
    Tap("mouse 0");
    Run(0.2f);
    Tap("mouse 0");
    Run(0.2f);
    ASSERT_EQ(gun->CurrentRounds, 0);
    // The list plays in order, and the round that empties the gun plays "Last Fire" instead of
    // starting the list again. The draw came before, so three states can be counted back from the
    // end.
    const std::vector<std::string> fired(animator->states.end() - 3, animator->states.end());
    EXPECT_EQ(fired, (std::vector<std::string>{"Fire A", "Fire B", "Last Fire"}));
    Tap("r");
    Run(0.2f);
    EXPECT_EQ(animator->states.back(), "FullReload");
    // One shot leaves the gun neither empty nor full. The next reload is accepted and plays
    // "Reload", where the empty gun before it played "FullReload".
    Tap("mouse 0");
    Run(0.2f);
    Tap("r");
    Run(0.2f);
    EXPECT_EQ(animator->states.back(), "Reload");
    Tap("v");
    Run(0.2f);
    EXPECT_EQ(animator->states.back(), "Melee");
    Tap("b");
    Run(0.2f);
    EXPECT_EQ(animator->states.back(), "SwitchMode");
    // Putting the gun away works at once: the hide state and the inactive flag are checked with no
    // frame in between.
    gun->Deselect();
    EXPECT_EQ(animator->states.back(), "Hide");
    EXPECT_FALSE(gun->m_GunActive);
}

TEST_F(GunInputTest, DrawWaitsForItsClipBeforeTheGunAnswers) {
    Enter();
    ASSERT_FALSE(HasFatalFailure());
    world.AddAsset(data);
    camera = world.Find("Main Camera");
    GameObject* object = Make("Gun");
    object->SetActive(false);
    object->transform().SetParent(&camera->transform(), false);
    animator = object->AddComponent<RecordingAnimator>();
    // Added before activation, so the gun knows the length of its draw when it first runs.
    animator->clips = {{"Draw", 0.5f}};
    gun = object->AddComponent<Gun>();
    gun->m_GunData = data.get();
    gun->m_CameraTransformReference = &camera->transform();
    gun->m_FPController = player;
    gun->m_GunAnimator.m_Animator = animator;
    gun->m_GunAnimator.m_Draw = true;
    gun->m_GunAnimator.m_DrawSpeed = 2;  // a clip of 0.5 s at twice the speed
    object->SetActive(true);
    Run(kGunFrame);
    EXPECT_FLOAT_EQ(gun->m_GunAnimator.DrawAnimationLength(), 0.25f);
    EXPECT_FLOAT_EQ(gun->m_GunAnimator.HideAnimationLength(), 0.0f);  // no such clip
    gun->Select();
    // The clip starts inside `Select` itself, before another frame has run; only the readiness of
    // the gun waits.
    EXPECT_EQ(animator->states, std::vector<std::string>{"Draw"});
    EXPECT_FLOAT_EQ(animator->lastSpeed, 2.0f);
    // 26 frames are 0.203 s, short of the 0.25 s draw. The 13 that follow bring it to 0.305 s,
    // past its end.
    Run(0.2f);
    EXPECT_FALSE(gun->m_GunActive);
    Run(0.1f);
    EXPECT_TRUE(gun->m_GunActive);
    // The gun was attached straight to the camera above, but once running it hangs from a pivot of
    // its own.
    EXPECT_EQ(gun->transform().parent()->gameObject().name, "WeaponSwing");
}

TEST_F(GunInputTest, MeleeStrikesWhatIsWithinReach) {
    Equip([](GunData& d, Gun& g) {
        d.m_MeleeDamage = 50;
        d.m_Size = 1;
        g.m_GunAnimator.m_Melee = true;
    });
    animator->clips = {{"Melee", 0.5f}};
    const Transform& eye = camera->transform();
    GameObject* box = Make("Dummy");
    // The box is 0.2 deep, so its near face lies 0.65 from the eye. Turning it with the eye below
    // keeps that thin side along the strike.
    box->transform().SetPosition(eye.position() + eye.forward() * 0.75f);  // within 0.5 + the capsule's radius
    box->transform().SetRotation(eye.rotation());
    box->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.2f};
    auto* target = box->AddComponent<TargetRecorder>();
    Step(kGunFrame);
    Tap("v");
    Step(kGunFrame);
    EXPECT_TRUE(gun->MeleeAttacking());
    // The blow is not expected in the frame of the press, so the test waits up to a second for it.
    ASSERT_TRUE(Until([&] { return !target->deliveries.empty(); }, 1.0f));
    ASSERT_EQ(target->deliveries.size(), 1u);
    // A strike arrives as a projectile with no penetration power left, not through the kill
    // contract a bullet uses for a direct hit.
    EXPECT_EQ(target->deliveries[0].kind, Delivery::Projectile);
    EXPECT_FLOAT_EQ(target->deliveries[0].damage, 50);
    EXPECT_FLOAT_EQ(target->deliveries[0].penetrationPower, 0);
    ASSERT_TRUE(Until([&] { return !gun->MeleeAttacking(); }, 1.0f));
}

TEST_F(GunInputTest, TheControllersEventsMoveTheGunOnlyWhileItIsDrawn) {
    Equip([](GunData&, Gun& g) { g.m_GunAnimator.m_Vault = true; });
    // Raised directly, without moving the player. The gun answers within the call, so the count is
    // checked with no step.
    player->VaultEvent.Invoke();
    EXPECT_EQ(animator->Count("Vault"), 1);
    player->GettingUpEvent.Invoke();  // getting up from a slide vaults the gun when it could vault
    EXPECT_EQ(animator->Count("Vault"), 2);
    player->PreJumpEvent.Invoke();
    // The jump only shows as an offset of the gun after a frame has moved its animation.
    Step(kGunFrame);
    EXPECT_NE(gun->m_MotionAnimation.m_JumpAnimation.Position(), Vector3::zero());
    gun->Deselect();
    player->VaultEvent.Invoke();
    player->GettingUpEvent.Invoke();
    EXPECT_EQ(animator->Count("Vault"), 2);
}

TEST_F(GunInputTest, AnUnknownReloadModeIsRefusedBeforeTheFirstFrame) {
    Enter();
    ASSERT_FALSE(HasFatalFailure());
    // A value outside the known modes, as a damaged definition might carry. The error must repeat
    // the number.
    data->m_ReloadMode = static_cast<GunData::ReloadMode>(7);
    world.AddAsset(data);
    GameObject* object = Make("Gun");
    object->SetActive(false);
    object->transform().SetParent(&world.Find("Main Camera")->transform(), false);
    gun = object->AddComponent<Gun>();
    gun->m_GunData = data.get();
    gun->m_CameraTransformReference = &world.Find("Main Camera")->transform();
    gun->m_FPController = player;
    // Listens from before the activation, so an error reported at any point from then on is
    // caught.
    LogCapture log;
    object->SetActive(true);
    Step(kGunFrame);
    EXPECT_EQ(log.Count("unknown reload mode 7", LogLevel::Error), 1);
    // Selecting a refused gun must do nothing: half a second later it is still not in use.
    gun->Select();
    Run(0.5f);
    EXPECT_FALSE(gun->m_GunActive);
}

TEST(GunCreation, AMissingReferenceIsReportedAndLeavesTheGunUnusable) {
    struct Case {
        const char* message;
        bool data, camera, controller;
    };
    const Case cases[] = {
        {"Gun Controller was not assigned", false, true, true},
        {"Camera Transform Reference was not assigned", true, false, true},
        {"FPController was not assigned", true, true, false},
        {"Gun Controller was not assigned", false, false, false},  // the definition is named first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A new world for each row, so no object or gun from the row before can take part.
        World world;
        auto data = std::make_shared<GunData>();
        world.AddAsset(data);
        GameObject* root = world.CreateGameObject("Player");
        root->SetActive(false);
        auto* controller = root->AddComponent<Tarrow::Core::Player::FirstPersonCharacterController>();
        // The controller serves only as something to refer to. Disabled, it does not run on an
        // object that has none of its usual setup.
        controller->SetEnabled(false);
        Gun* gun = root->AddComponent<Gun>();
        if (c.data) gun->m_GunData = data.get();
        if (c.camera) gun->m_CameraTransformReference = &root->transform();
        if (c.controller) gun->m_FPController = controller;
        LogCapture log;
        root->SetActive(true);
        // Counted before any step, so the report has to come from the activation itself, and just
        // once.
        EXPECT_EQ(log.Count(c.message, LogLevel::Error), 1);
        gun->Select();
        world.Step(0.1f);
        world.Step(0.1f);
        EXPECT_FALSE(gun->m_GunActive);
    }
}

}  // namespace
