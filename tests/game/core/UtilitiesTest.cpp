// The math helpers, the particle destroyer and the screenshot key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/particles/Particles.h"
#include "engine/render/Screenshot.h"
#include "game/core/utility/MathfUtilities.h"
#include "game/core/utility/ParticleDestroyer.h"
#include "game/core/utility/Screenshot.h"
#include "game/input/GameInputFixture.h"
#include "support/PngSize.h"

using namespace engine;
using Tarrow::Core::MathfUtilities;
namespace fs = std::filesystem;

namespace {
// For a turn by angle a about x, x is sin(a/2) and w is cos(a/2), so twice the arctangent of x / w
// gives a back. Using the ratio makes the length of the quaternion irrelevant, which matters
// because the clamped result is not normalised.
float PitchOf(Quaternion q) { return 2.0f * Mathf::Rad2Deg * std::atan(q.x / q.w); }
}  // namespace

TEST(MathfUtilitiesTest, ClampRotationAroundXAxisKeepsPitchInsideTheLimits) {
    struct Case {
        float pitch, expected;
    };
    // The limits differ in size, so mixing up the lower and upper one would show: 100 comes down
    // to 75 while -100 comes up to -80. A pitch exactly on the limit, -80, stays as it is.
    for (Case c : {Case{100, 75}, Case{-100, -80}, Case{30, 30}, Case{-80, -80}, Case{0, 0}}) {
        // Yaw and roll in the input are dropped.
        Quaternion q = Quaternion::Euler(c.pitch, 0, 0);
        Quaternion clamped = MathfUtilities::ClampRotationAroundXAxis(q, -80.0f, 75.0f);
        EXPECT_NEAR(PitchOf(clamped), c.expected, 1e-3f) << c.pitch;
        EXPECT_EQ(clamped.y, 0.0f);
        EXPECT_EQ(clamped.z, 0.0f);
        // With w fixed at 1, x holds the tangent of half the pitch, about 0.767 for 75 degrees.
        EXPECT_EQ(clamped.w, 1.0f);  // not normalised
    }
    // A quaternion with w = 0 cannot be divided through by w; the result must be the identity, not
    // NaN.
    Quaternion level = MathfUtilities::ClampRotationAroundXAxis(Quaternion(0, 0, 0, 0), -80, 75);
    EXPECT_EQ(level, Quaternion::identity());
}

TEST(MathfUtilitiesTest, RandomInsideBoundsAndMidpoint) {
    Random::InitState(7);
    // Both corners have z = 5, so this also covers a range of zero width, where the result must be
    // exactly 5.
    const Vector3 min(-1, 2, 5), max(1, 3, 5);
    for (int i = 0; i < 200; ++i) {
        Vector3 p = MathfUtilities::RandomInsideBounds(min, max);
        EXPECT_TRUE(p.x >= -1 && p.x <= 1 && p.y >= 2 && p.y <= 3 && p.z == 5) << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_EQ(MathfUtilities::Midpoint(Vector3(0, 2, 4), Vector3(2, 4, -4)), Vector3(1, 3, 0));
}

class ParticleDestroyerTest : public testing_support::WorldTest {
protected:
    // The object is inactive while the system is set up, so every setting is in place when
    // SetActive(true) starts it. Emission lasts 0.1 s, so the last particle dies about 0.1 s plus
    // the lifetime after the start.
    ParticleSystem* Effect(GameObject* object, float lifetime) {
        object->SetActive(false);
        auto* system = object->AddComponent<ParticleSystem>();
        system->loop = false;
        system->duration = 0.1f;
        system->startLifetime = lifetime;
        system->rateOverTime = 50.0f;
        object->SetActive(true);
        return system;
    }
};

TEST_F(ParticleDestroyerTest, RemovesTheEffectAtTheFirstCheckAfterEverySystemDied) {
    GameObject* effect = Make("Impact");
    Effect(effect, 1.2f);
    GameObject* sparks = Make("Sparks");
    sparks->transform().SetParent(&effect->transform());
    Effect(sparks, 2.5f);  // the child outlives the parent's particles
    effect->AddComponent<Tarrow::Core::ParticleDestroyer>();
    Ref<GameObject> alive = effect;
    // The parent's particles are gone after about 1.3 s and the child's after about 2.6 s, so at
    // the 2 s check only the child keeps the effect.
    Frames(140, 0.02f);  // 2.8 s: checks at 0, 1 and 2 s found something alive
    EXPECT_TRUE(alive);
    Frames(20, 0.02f);   // the check at 3 s
    EXPECT_FALSE(alive);
}

TEST_F(ParticleDestroyerTest, WithoutAParticleSystemTheObjectStaysAndItIsSaid) {
    GameObject* object = Make("Empty");
    object->AddComponent<Tarrow::Core::ParticleDestroyer>();
    LogCapture log;
    Frames(150, 0.02f);
    // Three seconds is long enough for several checks, yet the warning must come only once.
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
    EXPECT_EQ(world.Find("Empty"), object);
}

class ScreenshotKeyTest : public testing_support::GameInputTest {
protected:
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path folder = fs::path(::testing::TempDir()) / ("tarrow_screenshot_key_" + std::to_string(getpid()));
    std::chrono::system_clock::time_point now;
    ScreenshotKeyTest() {
        fs::remove_all(folder);
        ScreenCapture::SetCaptureFolder(folder.string());
        ScreenCapture::SetScreenSize(32, 16);
        // The clock is frozen at this moment, so a test can work out the expected file name from
        // the same value.
        now = std::chrono::system_clock::now();
        Tarrow::Core::Screenshot::m_Clock = [this] { return now; };
    }
    ~ScreenshotKeyTest() override {
        // The clock function captures this fixture, so it must be cleared before the fixture is
        // gone.
        Tarrow::Core::Screenshot::m_Clock = nullptr;
        ScreenCapture::SetCaptureFolder("");
        ScreenCapture::SetScreenSize(1280, 720);
        fs::remove_all(folder);
    }
    std::size_t FileCount() const {
        // Iterating over a missing folder would throw; before the first capture the count is
        // simply 0.
        if (!fs::exists(folder / "Screenshots")) return 0;
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder / "Screenshots"), {}));
    }
};

TEST_F(ScreenshotKeyTest, FileNameIsTheLocalDateAndTime) {
    // tm_year counts from 1900 and tm_mon from 0, so month 2 is March. A tm_isdst of -1 lets
    // mktime work out whether summer time applies.
    std::tm moment{};
    moment.tm_year = 2024 - 1900;
    moment.tm_mon = 2;
    moment.tm_mday = 5;
    moment.tm_hour = 14;
    moment.tm_min = 7;
    moment.tm_sec = 9;
    moment.tm_isdst = -1;
    auto when = std::chrono::system_clock::from_time_t(std::mktime(&moment));
    EXPECT_EQ(Tarrow::Core::Screenshot::FileNameFor(when), "Screenshots/Screenshot_05-03-2024-14-07-09.png");
    // Names are only as fine as a second, which is why two quick captures can want the same one.
    EXPECT_EQ(Tarrow::Core::Screenshot::FileNameFor(when + std::chrono::milliseconds(900)),
              Tarrow::Core::Screenshot::FileNameFor(when));
}

TEST_F(ScreenshotKeyTest, PrtScPressCapturesAtTheSuperSampledSizeIntoACreatedFolder) {
    auto* shooter = Make("Screenshot")->AddComponent<Tarrow::Core::Screenshot>();
    shooter->m_SuperSampling = 2;
    Step();
    ASSERT_TRUE(shooter->m_PrtSc);
    keys->Tap(KeyCode::PrintScreen);
    Step();
    const std::string name = Tarrow::Core::Screenshot::FileNameFor(now);
    ASSERT_TRUE(fs::exists(folder / name));
    const testing_support::PngSize size = testing_support::ReadPngSize(folder / name);
    EXPECT_EQ(size.width, 64);  // the 32×16 screen, twice over
    EXPECT_EQ(size.height, 32);
    EXPECT_EQ(FileCount(), 1u);
    Step();  // no new press, no new file
    EXPECT_EQ(FileCount(), 1u);
}

TEST_F(ScreenshotKeyTest, TwoCapturesInTheSameSecondKeepBothPictures) {
    auto* shooter = Make("Screenshot")->AddComponent<Tarrow::Core::Screenshot>();
    Step();
    const std::string first = shooter->DoSomething();
    const std::string second = shooter->DoSomething();
    EXPECT_EQ(first, Tarrow::Core::Screenshot::FileNameFor(now));
    // The clock stands still, so both calls start from the same name. Cutting the four characters
    // of ".png" leaves the stem that the suffix is added to.
    EXPECT_EQ(second, first.substr(0, first.size() - 4) + "_2.png");
    EXPECT_EQ(FileCount(), 2u);
}

TEST_F(ScreenshotKeyTest, NoCaptureWhilePaused) {
    Make("Screenshot")->AddComponent<Tarrow::Core::Screenshot>();
    // This step runs before the pause, so a count of 0 means the key was ignored and not that the
    // component had yet to start.
    Step();
    Time::SetTimeScale(0.0f);
    keys->Tap(KeyCode::PrintScreen);
    Step();
    Time::SetTimeScale(1.0f);
    EXPECT_EQ(FileCount(), 0u);
}
