// Tilting the device aims the real player's view: in the test range, a scripted drift-corrected rotation rate
// turns the eye by about as many degrees as the device turned, without rolling it, while the body keeps its
// facing, and walking still goes where the body faces.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Core.h"
#include "game/effects/Gyr_E5.h"
#include "game/player/TestRangeFixture.h"

namespace {

using engine::Mathf;
using engine::Vector3;

class GyroAimOnThePlayerTest : public testing_support::TestRangeTest {
protected:
    engine::Transform* eye = nullptr;

    void SetUp() override {
        Enter("Spot Open Ground");
        ASSERT_FALSE(HasFatalFailure());
        eye = &player->m_MainCamera->transform();
        for (const char* pivot : {"Player/Camera Holder/Gyro Yaw", "Player/Camera Holder/Gyro Yaw/Gyro Pitch"}) {
            engine::GameObject* object = world.Find(pivot);
            ASSERT_TRUE(object && object->GetComponent<Gyr_E5>()) << pivot << " aims with the gyroscope";
        }
    }
    // Turns the device at `rate` (rad/s about its own axes) for `seconds`, then holds it still.
    void Tilt(Vector3 rate, float seconds) {
        keys->SetGyro(rate);
        keys->SetGyroUnbiased(rate);
        Seconds(seconds);
        keys->SetGyro(Vector3::zero());
        keys->SetGyroUnbiased(Vector3::zero());
        Seconds(0.1f);
    }
    // Degrees the eye looks above the horizon, and to the left of `facing` about the vertical.
    float Elevation() const { return std::asin(eye->forward().y) * Mathf::Rad2Deg; }
    static float LeftOf(Vector3 forward, Vector3 facing) {
        const float degrees = (std::atan2(facing.x, facing.z) - std::atan2(forward.x, forward.z)) * Mathf::Rad2Deg;
        return std::remainder(degrees, 360.0f);  // headings grow to the right, seen from above
    }
};

TEST_F(GyroAimOnThePlayerTest, TiltingTheDeviceTurnsTheViewAsFarAsTheDeviceTurnedLevelAndNotTheBody) {
    const Vector3 facing = player->transform().forward();
    ASSERT_NEAR(Elevation(), 0.0f, 1.0f);
    // Half a radian a second for a second is 28.6 degrees of device turn; the view turns 57 degrees a radian.
    // The device's x points right and its y up, counter-clockwise positive.
    const float expected = 0.5f * 57.0f;
    Tilt({0.5f, 0, 0}, 1.0f);
    EXPECT_NEAR(Elevation(), expected, 1.5f) << "the top tilted back looks up";
    EXPECT_NEAR(LeftOf(eye->forward(), facing), 0.0f, 1.0f);
    const engine::Quaternion held = eye->rotation();
    Seconds(1.0f);
    EXPECT_LT(engine::Quaternion::Angle(eye->rotation(), held), 0.05f) << "a device held still turns nothing";
    Tilt({-0.5f, 0, 0}, 1.0f);
    EXPECT_NEAR(Elevation(), 0.0f, 1.0f) << "tilted forward again";
    Tilt({0, 0.5f, 0}, 1.0f);
    EXPECT_NEAR(LeftOf(eye->forward(), facing), expected, 1.5f) << "turned to the left, the view turns left";
    EXPECT_NEAR(Elevation(), 0.0f, 1.0f);
    // Both at once, back and forth: the horizon stays level.
    for (int sweep = 0; sweep < 3; ++sweep) {
        Tilt({0.6f, -0.9f, 0.3f}, 0.5f);
        Tilt({-0.6f, 0.9f, -0.3f}, 0.5f);
    }
    EXPECT_NEAR(eye->right().y, 0.0f, 0.01f) << "the view does not roll";
    EXPECT_NEAR(LeftOf(eye->forward(), facing), expected, 1.5f);

    EXPECT_LT(Vector3::Angle(player->transform().forward(), facing), 0.1f) << "the body keeps its facing";
    const Vector3 start = Position();
    Hold("w");
    Seconds(1.0f);
    Release("w");
    const Vector3 walked = Position() - start;
    EXPECT_GT(Vector3::Dot(walked, facing), 2.0f) << "walking goes where the body faces";
    EXPECT_NEAR(LeftOf(walked, facing), 0.0f, 3.0f);
}

}  // namespace
