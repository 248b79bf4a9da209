// The first-person look: sensitivities, inversion, pitch limits (normal and sliding), smoothing and pause.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/core/player/CameraController.h"
#include "game/core/player/CameraControllerReplay.h"
#include "game/input/GameInputFixture.h"

using namespace engine;
using Tarrow::Core::Managers::GameplayManager;
using Tarrow::Core::Managers::GameplaySettings;
using Tarrow::Core::Player::CameraController;

namespace {

// Plays the character controller's part: initialises the look before the first frame, turns it each frame.
class LookDriver : public Behaviour {
public:
    CameraController look;
    bool aiming = false;
    Transform* camera = nullptr;
    // Dereferences the camera, so it has to be assigned before the first frame. Control is
    // switched on here, as the look does not turn without it.
    void Start() override {
        look.Init(transform(), *camera);
        look.SetControllable(true);
    }
    void Update() override { look.UpdateRotation(aiming); }
};

// Brings an Euler angle above 180 into the negative range, so 357 becomes -3 and looking up can be
// compared with a negative number. 180 itself stays as it is.
float Signed(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

class CameraControllerTest : public testing_support::GameInputTest {
protected:
    std::shared_ptr<GameplaySettings> settings = std::make_shared<GameplaySettings>();
    LookDriver* driver = nullptr;
    Transform* body = nullptr;
    Transform* camera = nullptr;

    CameraControllerTest() {
        world.AddAsset(settings);
        Make("Managers")->AddComponent<GameplayManager>()->m_GameplaySettings = settings.get();
        GameObject* player = Make("Player");
        GameObject* head = Make("Camera");
        // As a child the camera follows the body's yaw, so its own local rotation holds the pitch
        // alone.
        head->transform().SetParent(&player->transform());
        head->transform().SetLocalPosition(Vector3(0, 1.6f, 0));
        body = &player->transform();
        camera = &head->transform();
        // The player is inactive while the driver is added, and wakes when its camera and
        // smoothness are set.
        player->SetActive(false);
        driver = player->AddComponent<LookDriver>();
        driver->camera = camera;
        driver->look.m_Smoothness = 0.0f;  // exact angles unless a test smooths
        player->SetActive(true);
    }
    // Holds both axes for the given frames, then returns them to zero so that later frames add
    // nothing. Without smoothing the turn is value × sensitivity × frames: 10 over 10 frames at
    // sensitivity 3 asks for 300°.
    void Look(float x, float y, int frames = 1) {
        keys->SetAxis(VirtualAxis::MouseX, x);
        keys->SetAxis(VirtualAxis::MouseY, y);
        Frames(frames);
        keys->SetAxis(VirtualAxis::MouseX, 0);
        keys->SetAxis(VirtualAxis::MouseY, 0);
    }
    float Yaw() const { return Signed(body->localEulerAngles().y); }
    // Positive looks down.
    float Pitch() const { return Signed(camera->localEulerAngles().x); }
};

}  // namespace

TEST_F(CameraControllerTest, LookAxesTurnBodyAndCameraBySensitivity) {
    Look(2.0f, 1.0f);
    EXPECT_NEAR(Yaw(), 6.0f, 1e-3f);     // 2 × 3
    EXPECT_NEAR(Pitch(), -3.0f, 1e-3f);  // pushing up looks up
    // CurrentYaw is the turn of the last frame, not the heading: it drops to 0 below while the
    // body stays at 6°.
    EXPECT_NEAR(driver->look.CurrentYaw(), 6.0f, 1e-4f);
    EXPECT_EQ(driver->look.CurrentSensitivity(), Vector2(3, 3));
    EXPECT_NEAR(camera->localEulerAngles().y, 0.0f, 1e-3f);  // the camera only pitches
    Frames(3);
    EXPECT_EQ(driver->look.CurrentYaw(), 0.0f);  // still input turns nothing
    EXPECT_NEAR(Yaw(), 6.0f, 1e-3f);
}

TEST_F(CameraControllerTest, AimingTurnsAtOneThirdOfTheSpeed) {
    driver->aiming = true;
    Look(2.0f, -1.0f);
    EXPECT_NEAR(Yaw(), 2.0f, 1e-3f);
    EXPECT_NEAR(Pitch(), 1.0f, 1e-3f);
    EXPECT_EQ(driver->look.CurrentSensitivity(), Vector2(1, 1));
}

TEST_F(CameraControllerTest, OverallSensitivityAndInversionFromTheSettings) {
    struct Case {
        float overall;
        bool invertX, invertY;
        float yaw, pitch;
    };
    // At base sensitivity 3, an overall 2 turns 1 × 3 × 2 = 6°. An overall 0 still turns 0.3°, so
    // the lowest setting does not freeze the look.
    for (Case c : {Case{2.0f, false, false, 6.0f, -6.0f}, Case{1.0f, true, false, -3.0f, -3.0f},
                   Case{1.0f, false, true, 3.0f, 3.0f}, Case{0.0f, false, false, 0.3f, -0.3f}}) {
        settings->SetOverallMouseSensitivity(c.overall);
        settings->SetInvertHorizontalAxis(c.invertX);
        settings->SetInvertVerticalAxis(c.invertY);
        // The cases share one player and their turns add up, so each is judged by its change. The
        // pitch runs through -6, -9, -6 and -6.3, far from the limits that would cut a turn short.
        const float yaw0 = Yaw(), pitch0 = Pitch();
        Look(1.0f, 1.0f);
        EXPECT_NEAR(Yaw() - yaw0, c.yaw, 1e-3f) << c.overall << c.invertX << c.invertY;
        EXPECT_NEAR(Pitch() - pitch0, c.pitch, 1e-3f) << c.overall << c.invertX << c.invertY;
    }
}

TEST_F(CameraControllerTest, PitchStopsAtTheLimits) {
    Look(0.0f, 10.0f, 10);  // 300° of upward input
    EXPECT_NEAR(Pitch(), -80.0f, 1e-2f);
    // CurrentPitch is the tangent of half the angle, not degrees: at -80° it is tan(-40°), about
    // -0.839.
    EXPECT_NEAR(driver->look.CurrentPitch(), std::tan(-40.0f * Mathf::Deg2Rad), 1e-4f);
    Look(0.0f, -10.0f, 10);
    EXPECT_NEAR(Pitch(), 75.0f, 1e-2f);
    driver->look.m_LimitPitchRotation = false;
    // Three units at sensitivity 3 add 9° to the 75° reached, which shows that the limit no longer
    // holds.
    Look(0.0f, -3.0f, 1);
    EXPECT_NEAR(Pitch(), 84.0f, 1e-2f);
}

TEST_F(CameraControllerTest, SlideLimitsApplyWhileOverriddenAndTheNormalOnesComeBack) {
    Step();  // initialised
    // The limits count upward as positive, the opposite of Pitch(): a maximum of 60 reads as -60
    // here, and a minimum of -40 as 40.
    driver->look.OverrideCameraPitchLimit(true, -40.0f, 60.0f);
    Look(0.0f, 10.0f, 5);
    EXPECT_NEAR(Pitch(), -60.0f, 1e-2f);
    Look(0.0f, -10.0f, 10);
    EXPECT_NEAR(Pitch(), 40.0f, 1e-2f);
    // The zeros passed when the override ends are not taken as limits; -75 and 80 come back. Two
    // frames of 30° from 40° would then reach 100°, and stop at 75°.
    driver->look.OverrideCameraPitchLimit(false, 0.0f, 0.0f);
    EXPECT_EQ(driver->look.m_MinPitch, -75.0f);
    EXPECT_EQ(driver->look.m_MaxPitch, 80.0f);
    Look(0.0f, -10.0f, 2);
    EXPECT_NEAR(Pitch(), 75.0f, 1e-2f);
}

TEST_F(CameraControllerTest, NoTurningWhilePausedOrNotControllable) {
    Time::SetTimeScale(0.0f);
    Look(5.0f, 5.0f, 5);
    // The time scale is set through a static call and would stay at zero for the second half,
    // which must show that a lack of control alone stops the turn.
    Time::SetTimeScale(1.0f);
    EXPECT_NEAR(Yaw(), 0.0f, 1e-4f);
    EXPECT_NEAR(Pitch(), 0.0f, 1e-4f);
    driver->look.SetControllable(false);
    Look(5.0f, 5.0f, 5);
    EXPECT_NEAR(Yaw(), 0.0f, 1e-4f);
}

TEST_F(CameraControllerTest, SmoothingMovesPartWayEachFrame) {
    driver->look.m_Smoothness = 0.3f;
    keys->SetAxis(VirtualAxis::MouseX, 10.0f);  // one 30° turn
    Step(1.0f / 60.0f);
    keys->SetAxis(VirtualAxis::MouseX, 0.0f);
    // 10 ÷ 0.3 × 1/60 ≈ 0.556 of the way in the first frame, then the rest closes in.
    EXPECT_NEAR(Yaw(), 30.0f * (10.0f / 0.3f / 60.0f), 0.2f);
    // The first frame covers about 16.7° of the 30°. No input follows, so the remaining 13.3° come
    // from the kept target rotation.
    Frames(30);
    EXPECT_NEAR(Yaw(), 30.0f, 0.05f);
    EXPECT_NEAR(Signed(driver->look.m_CharacterTargetRot.eulerAngles().y), 30.0f, 1e-3f);
}

TEST_F(CameraControllerTest, LookAtTurnsTheBodyTowardAPointOnTheLevel) {
    for (int i = 0; i < 60; ++i) {
        // The point is 5 units up, yet the pitch must stay 0: just the horizontal direction
        // counts. The call is repeated over 60 updates before the yaw is judged.
        InUpdate([&] { driver->look.LookAt(Vector3(10, 5, 0)); });
    }
    EXPECT_NEAR(Yaw(), 90.0f, 0.5f);  // +x lies to the right of +z
    EXPECT_NEAR(Pitch(), 0.0f, 1e-3f);
    const float before = Yaw();
    InUpdate([&] { driver->look.LookAt(body->position() + Vector3(0, 3, 0)); });  // straight above: no direction
    EXPECT_NEAR(Yaw(), before, 1e-4f);
}

TEST(CameraControllerReplay, ScriptedLookDrivesTheControllerInAHeadlessScene) {
    // The path is built from this source file's place, so the working directory does not matter.
    const std::string script =
        (std::filesystem::path(__FILE__).parent_path() / "../../input/replays/LookAround.json").string();
    Tarrow::Core::Player::LookReplayOptions options;
    options.m_ScriptPath = script;
    options.m_Frames = 200;  // long enough for the smoothing to settle
    options.m_Out = nullptr;
    auto result = Tarrow::Core::Player::RunLookReplay(options);
    ASSERT_TRUE(result.m_Ok);
    EXPECT_EQ(result.m_Frames, 200);
    // 90° right, up to the 80° limit, 90° back left while aiming (a third of the speed), then 90° down.
    EXPECT_NEAR(result.m_Yaw, 0.0f, 0.05f);
    // The limit cuts the upward look at -80°, and 90° down from there leaves 10°. Without the
    // limit the turns would cancel to 0.
    EXPECT_NEAR(result.m_Pitch, 10.0f, 0.05f);

    options.m_ScriptPath = "/nonexistent/replay.json";
    LogCapture log;
    EXPECT_FALSE(Tarrow::Core::Player::RunLookReplay(options).m_Ok);
    EXPECT_TRUE(log.Contains("/nonexistent/replay.json"));
}
