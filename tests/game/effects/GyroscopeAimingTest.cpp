// Gyroscope aiming: how far each component turns its object for a scripted rotation rate — gain, sign, raw or
// drift-corrected rate, roll, the reduced gain on the secondary button, axis locks — and that it switches the
// gyroscope on and turns nothing while the game is paused.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSubsystem.h"
#include "game/effects/Gyr_Aim2.h"
#include "game/effects/Gyr_AimSub.h"
#include "game/effects/Gyr_E4.h"
#include "game/effects/Gyr_E5.h"

namespace {

using namespace engine;

// Angles compared as rotations, so that 359.9° and -0.1° agree.
std::string Angles(const Quaternion& q) {
    const Vector3 a = q.eulerAngles();
    return "(" + std::to_string(a.x) + ", " + std::to_string(a.y) + ", " + std::to_string(a.z) + ")";
}

// The limit is on the single angle between the two rotations, so no one axis is judged alone, and
// the Euler angles are printed only to make a failure readable.
void ExpectRotation(const Quaternion& actual, const Quaternion& expected, const std::string& what) {
    EXPECT_LT(Quaternion::Angle(actual, expected), 0.01f)
        << what << ": got " << Angles(actual) << ", wanted " << Angles(expected);
}

// A case pairs a component, set up by add, with a model of its turn. The model in frame is applied
// once per world step to a running expected rotation, so it must describe a single frame,
// including any clamping or dropped roll.
struct GyroCase {
    const char* name;
    Vector3 raw, corrected;         // rad/s
    float frameSeconds;
    int frames;
    Vector3 startAngles;            // the object's world rotation before the first frame
    std::vector<KeyCode> held;
    std::function<void(GameObject&)> add;
    // The rotation after one frame from `q` (degrees about the object's own axes unless stated).
    std::function<Quaternion(Quaternion q, float dt)> frame;
};

class GyroscopeAimingTest : public ::testing::Test {
protected:
    std::unique_ptr<World> world;
    std::shared_ptr<ScriptedInput> device;

    // Gives a test, or one case in the table, a world and input device with no keys, rates or
    // objects left over. Call it before touching world or device, which are null until then.
    void Fresh() {
        // The old world goes first. Assigning the new one directly would build it while the old
        // one was still alive.
        world.reset();
        world = std::make_unique<World>();
        device = std::make_shared<ScriptedInput>();
        // The test keeps its own pointer to the device, so rates and keys can still be scripted
        // after the input subsystem has it.
        world->GetSubsystem<InputSubsystem>().AddSource(device);
    }
};

TEST_F(GyroscopeAimingTest, EachComponentTurnsItsObjectByItsGainAndRate) {
    // The two rates differ in size about x and in sign about y and z, so a component reading the
    // wrong one ends far from its expected rotation.
    const Vector3 corrected(0.6f, -0.9f, 0.4f);
    const Vector3 raw(1.5f, 0.7f, -1.2f);  // a drifting sensor: only the raw-rate component reads this
    const float dt = 1.0f / 60.0f;
    const std::vector<GyroCase> cases = {
        {"Gyr_Aim2 at rest with no offsets stays", {}, {}, dt, 30, {10, 20, 0}, {},
         [](GameObject& o) { o.AddComponent<Gyr_Aim2>(); },
         [](Quaternion q, float) { return q; }},
        {"Gyr_Aim2 at rest with xValues 1 pitches 1 degree a frame", {}, {}, dt, 10, {}, {},
         [](GameObject& o) { o.AddComponent<Gyr_Aim2>()->xValues = 1; },
         [](Quaternion q, float) { return q * Quaternion::Euler(1, 0, 0); }},
        {"Gyr_Aim2 turns against the corrected rate at gain 200", raw, corrected, dt, 20, {0, 45, 0}, {},
         [](GameObject& o) { o.AddComponent<Gyr_Aim2>()->yValues = 0.5f; },
         [=](Quaternion q, float t) {
             // The offset is added per frame without a time factor, while the rate is scaled by
             // it. Here the pitch is -0.6 * 200 / 60 = -2 degrees and the yaw 0.5 + 0.9 * 200 / 60
             // = 3.5 degrees a frame.
             return q * Quaternion::Euler(-corrected.x * t * 200, 0.5f - corrected.y * t * 200, 0);
         }},
        {"Gyr_AimSub turns each physics step at gain 150, rolling with the rate", raw, corrected, 0.02f, 10, {}, {},
         [](GameObject& o) { o.AddComponent<Gyr_AimSub>()->zValues = 0.25f; },
         [=](Quaternion q, float t) {
             // With t = 0.02 the gain comes to 3 degrees per rad/s, so a frame pitches -1.8, yaws
             // 2.7 and rolls 0.25 + 1.2 = 1.45 degrees. Roll takes the rate's own sign, unlike the
             // other two axes.
             return q * Quaternion::Euler(-corrected.x * t * 150, -corrected.y * t * 150, 0.25f + corrected.z * t * 150);
         }},
        {"Gyr_E4 on the raw rate at gSpeed, by the frame time squared, never rolling", raw, corrected, dt, 20,
         {0, 0, 30}, {}, [](GameObject& o) { o.AddComponent<Gyr_E4>(); },
         [=](Quaternion q, float t) {
             // Time enters twice, so the turn shrinks with the square of the frame time: 1400 *
             // 1.5 / 3600 is about 0.58 degrees of pitch at 60 frames a second.
             Vector3 a = (q * Quaternion::Euler(1400 * -raw.x * t * t, 1400 * -raw.y * t * t, 0)).eulerAngles();
             return Quaternion::Euler(a.x, a.y, 0);
         }},
        {"Gyr_E4 with the secondary button held turns at 500", raw, corrected, dt, 20, {}, {KeyCode::Mouse1},
         [](GameObject& o) { o.AddComponent<Gyr_E4>(); },
         [=](Quaternion q, float t) {
             // Same form as the case above with 500 for 1400, about 0.21 degrees of pitch a frame.
             Vector3 a = (q * Quaternion::Euler(-500 * raw.x * t * t, -500 * raw.y * t * t, 0)).eulerAngles();
             return Quaternion::Euler(a.x, a.y, 0);
         }},
        {"Gyr_E5 pitches by yax + 1 and yaws by 1 + xax, as two turns", raw, corrected, dt, 20, {5, 0, 0}, {},
         [](GameObject& o) {
             auto* e5 = o.AddComponent<Gyr_E5>();
             e5->yax = 2;
             e5->xax = 3;
         },
         [=](Quaternion q, float t) {
             // yax scales the pitch of the first turn and xax the yaw of the second. The sums are
             // 2 + 1 = 3 times the pitch rate and 1 + 3 = 4 times the yaw rate, but the turns stay
             // separate because rotations do not commute.
             q = q * Quaternion::Euler(t * -corrected.x * 2, t * -corrected.y, 0);
             return q * Quaternion::Euler(t * -corrected.x, t * -corrected.y * 3, 0);
         }},
        {"Gyr_E5 after ajustSpeed(0) still turns at the base rate", raw, corrected, dt, 20, {}, {},
         [](GameObject& o) {
             auto* e5 = o.AddComponent<Gyr_E5>();
             e5->yax = 4;
             // Called after yax is set, so the 4 must be overwritten: the model below has no pitch
             // in its first turn and no yaw in its second.
             e5->ajustSpeed(0);
             e5->freeze();  // clears the offsets, which turn nothing anyway
         },
         [=](Quaternion q, float t) {
             q = q * Quaternion::Euler(0, t * -corrected.y, 0);
             return q * Quaternion::Euler(t * -corrected.x, 0, 0);
         }},
        {"Gyr_E5 with lockZ keeps the start roll", raw, corrected, dt, 30, {0, 0, 20}, {},
         [](GameObject& o) {
             auto* e5 = o.AddComponent<Gyr_E5>();
             e5->ajustSpeed(1);
             e5->lockZ = true;
         },
         [=](Quaternion q, float t) {
             q = q * Quaternion::Euler(t * -corrected.x, t * -corrected.y, 0);
             q = q * Quaternion::Euler(t * -corrected.x, t * -corrected.y, 0);
             Vector3 a = q.eulerAngles();
             return Quaternion::Euler(a.x, a.y, 20);
         }},
        {"Gyr_E5 with lockX and lockY keeps its heading and pitch", raw, corrected, dt, 30, {10, 30, 0}, {},
         [](GameObject& o) {
             auto* e5 = o.AddComponent<Gyr_E5>();
             e5->lockX = e5->lockY = true;
         },
         [=](Quaternion q, float t) {
             q = q * Quaternion::Euler(0, t * -corrected.y, 0);
             q = q * Quaternion::Euler(t * -corrected.x, 0, 0);
             // Pitch and yaw return to the start angles every frame. Only the roll left by
             // combining the two turns carries over.
             Vector3 a = q.eulerAngles();
             return Quaternion::Euler(10, 30, a.z);
         }},
    };
    for (const GyroCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Equal to the frame time of the Gyr_AimSub case, so that its model can count one physics
        // step per frame.
        Time::SetFixedDeltaTime(0.02f);
        device->SetGyro(c.raw);
        device->SetGyroUnbiased(c.corrected);
        for (KeyCode key : c.held) device->Hold(key);
        GameObject* object = world->CreateGameObject("View");
        // Set before the component is added, so one that remembers its starting angles, as the
        // lock cases expect, finds these.
        object->transform().SetEulerAngles(c.startAngles);
        c.add(*object);
        world->Step(c.frameSeconds);  // Start switches the gyroscope on; the script's rates arrive
        EXPECT_TRUE(Input::gyro().enabled());
        // Taken after the first step, so whatever that step turned is left out of the comparison.
        // Only the end is compared, with errors from every frame added up.
        Quaternion expected = object->transform().rotation();
        for (int i = 0; i < c.frames; ++i) {
            world->Step(c.frameSeconds);
            expected = c.frame(expected, c.frameSeconds);
        }
        ExpectRotation(object->transform().rotation(), expected, c.name);
    }
}

TEST_F(GyroscopeAimingTest, ARateOfOneRadianASecondTurnsGyrAim2ByThreeAndAThirdDegreesAFrame) {
    Fresh();
    device->SetGyro(Vector3(1, 0, 0));  // lying still otherwise: the drift estimate starts from zero
    device->SetGyroUnbiased(Vector3(1, 0, 0));
    GameObject* object = world->CreateGameObject("View");
    object->AddComponent<Gyr_Aim2>();
    world->Step(1.0f / 60.0f);
    const Quaternion before = object->transform().rotation();
    world->Step(1.0f / 60.0f);
    EXPECT_NEAR(Quaternion::Angle(before, object->transform().rotation()), 200.0f / 60.0f, 1e-3f);
    // The device's nose up (a positive x rate) pitches the view up: negative angles about x.
    EXPECT_GT((object->transform().forward()).y, 0.0f);
}

TEST_F(GyroscopeAimingTest, NothingTurnsWhileTheGameIsPaused) {
    Fresh();
    device->SetGyro(Vector3(1, 1, 1));
    device->SetGyroUnbiased(Vector3(1, 1, 1));
    GameObject* object = world->CreateGameObject("View");
    // This offset has no time factor, so a frame time of zero would not stop it by itself.
    // Unpaused, 30 frames would pitch the view by 30 degrees from the offset alone.
    object->AddComponent<Gyr_Aim2>()->xValues = 1;
    object->AddComponent<Gyr_AimSub>()->yValues = 1;
    object->AddComponent<Gyr_E4>();
    object->AddComponent<Gyr_E5>();
    world->Step(1.0f / 60.0f);
    const Quaternion before = object->transform().rotation();
    // Paused only after one running step, so the components have started and the gyroscope is
    // already delivering rates when the reference rotation is taken.
    Time::SetTimeScale(0.0f);
    for (int i = 0; i < 30; ++i) world->Step(1.0f / 60.0f);
    ExpectRotation(object->transform().rotation(), before, "paused");
}

}  // namespace
