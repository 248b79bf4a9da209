// The procedural offsets of a first-person transform: out-and-back animations, the bob and its rest, breathing,
// leaning, the hit kick, recoil and the explosion shake, stepped headless with a chosen frame time.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/math/Mathf.h"
#include "game/core/animation/MotionAnimation.h"
#include "support/WorldFixture.h"

namespace {

using engine::Mathf;
using engine::Quaternion;
using engine::Time;
using engine::Vector3;
using Tarrow::Core::Animation::ExplosionShakeProperties;
using Tarrow::Core::Animation::LerpAnimation;
using Tarrow::Core::Animation::MotionAnimation;
using Tarrow::Core::Animation::MotionData;

// Checks the offsets that MotionAnimation computes, without a player or a camera. Per-frame
// methods such as PerformMovementAnimation are called directly and take their step from the
// current frame time, so a test steps the world once beforehand and can then call them hundreds of
// times at that same step. Routines such as Play, Shake or RecoilAnimation run on the Host
// instead, through RunToEnd, which samples the offsets after each frame and returns the game time
// of the end. Each test gets a new MotionAnimation, but the cases looped over inside one test
// share it, so their order can matter.
constexpr float kFrame = 0.02f;  // one physics step per frame
constexpr float kTwoPi = 2.0f * Mathf::PI;

// Runs the routines under test, as an owner would.
class Host : public engine::Behaviour {};

// Compares by distance, since offsets reached through many small steps carry rounding errors.
bool Near(Vector3 a, Vector3 b, float tolerance = 1e-5f) { return (a - b).magnitude() <= tolerance; }

class MotionAnimationTest : public testing_support::WorldTest {
protected:
    // The world from the base class is built before this member, so Make can be used here.
    Host* host = Make("Owner")->AddComponent<Host>();
    MotionAnimation motion;

    // Steps frames for `seconds`, calling `sample` after each with the game time.
    void Run(float seconds, const std::function<void(float)>& sample) {
        // The half frame of slack keeps rounding in t from adding a step: for 0.1 seconds t runs
        // 0, 0.02, 0.04, 0.06, 0.08, and about 0.10 is past the limit of 0.09, which makes five
        // steps.
        for (float t = 0; t < seconds - kFrame * 0.5f; t += kFrame) {
            Step(kFrame);
            sample(Time::time());
        }
    }
    // Runs a routine to its end (at most `seconds`) and says when it ended; -1 if it did not.
    float RunToEnd(engine::Routine routine, float seconds, const std::function<void(float)>& sample = {}) {
        // Shared with the wrapper because a routine that outlasts `seconds` stays suspended on the
        // host and may still write its end time after this function has returned.
        auto ended = std::make_shared<float>(-1.0f);
        // Takes what it needs as parameters, which are kept in the coroutine's own frame. Captures
        // would live in the lambda object, which is gone once this function returns.
        auto wrap = [](engine::Routine inner, std::shared_ptr<float> end) -> engine::Routine {
            co_await std::move(inner);
            *end = Time::time();
        };
        host->StartCoroutine(wrap(std::move(routine), ended));
        Run(seconds, [&](float time) {
            // A frame in which the routine ends is no longer sampled, so the tests check the final
            // rest pose themselves after the call.
            if (sample && *ended < 0) sample(time);
        });
        return *ended;
    }
};

// ---- Out-and-back animations --------------------------------------------------------------------------------

TEST_F(MotionAnimationTest, EachOutAndBackAnimationPeaksAtItsTargetsAndRestsOnTime) {
    struct Case {
        const char* name;
        // A pointer to member lets one loop run the same checks on each of the animations.
        LerpAnimation MotionAnimation::*animation;
        Vector3 position, rotation;
        float duration, returnDuration;
    };
    const Case cases[] = {
        {"brace", &MotionAnimation::m_BraceForJumpAnimation, {0, -0.2f, 0}, {5, 0, 0}, 0.25f, 0.2f},
        {"jump", &MotionAnimation::m_JumpAnimation, {0, 0.05f, 0}, {10, 0, 0}, 0.15f, 0.25f},
        {"landing", &MotionAnimation::m_LandingAnimation, {0, -0.075f, 0}, {0, 0, 0}, 0.15f, 0.15f},
        {"vault", &MotionAnimation::m_VaultAnimation, {0, 0, 0}, {-10, 0, 10}, 0.3f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LerpAnimation& animation = motion.*c.animation;
        // First makes sure that the defaults are those of the table, because the expected peaks
        // and times below are computed from the table.
        ASSERT_TRUE(Near(animation.m_TargetPosition, c.position));
        ASSERT_TRUE(Near(animation.m_TargetRotation, c.rotation));
        ASSERT_FLOAT_EQ(animation.m_Duration, c.duration);
        ASSERT_FLOAT_EQ(animation.m_ReturnDuration, c.returnDuration);

        const float start = Time::time();
        float peak = -1, largest = 0;
        // Position and rotation magnitudes are simply added, as for `size` below: the brace peaks
        // at 0.2 + 5 = 5.2. A sum above that means that one of them overshot.
        const float scale = c.position.magnitude() + c.rotation.magnitude();
        const float ended = RunToEnd(animation.Play(), 1.0f, [&](float time) {
            const float size = animation.Position().magnitude() + animation.Rotation().magnitude();
            largest = std::max(largest, size);
            if (peak < 0 && Near(animation.Position(), c.position) && Near(animation.Rotation(), c.rotation))
                peak = time - start;
            // Before the full time is up some offset must remain; the small margin leaves out the
            // frame that falls right on the end.
            if (time - start < c.duration + c.returnDuration - 1e-4f) {
                EXPECT_GT(size, 0.0f) << "at rest too soon";
            }
        });
        // Targets are reached on a whole frame: the brace's 0.25 seconds are 12.5 frames, so the
        // peak shows at 0.26.
        EXPECT_NEAR(peak, c.duration, kFrame + 1e-4f);
        EXPECT_NEAR(largest, scale, 1e-4f) << "never beyond its targets";
        ASSERT_GT(ended, 0) << "never came back";
        // The way out and the way back can each run over by part of a frame, hence two frames of
        // tolerance.
        EXPECT_NEAR(ended - start, c.duration + c.returnDuration, 2 * kFrame + 1e-4f);
        EXPECT_EQ(animation.Position(), Vector3::zero());
        EXPECT_EQ(animation.Rotation(), Vector3::zero());
    }
}

TEST_F(MotionAnimationTest, StopRunsOnlyTheWayBackFromTheTargets) {
    LerpAnimation animation({0, 1, 0}, {10, 0, 0}, 0.5f, 0.2f);
    std::vector<float> heights;
    const float start = Time::time();
    // Play has not run, so a first height close to 1 shows that Stop begins at the targets,
    // wherever the offset stood before.
    const float ended = RunToEnd(animation.Stop(), 1.0f, [&](float) { heights.push_back(animation.Position().y); });
    ASSERT_FALSE(heights.empty());
    EXPECT_LE(heights.front(), 1.0f);
    EXPECT_GT(heights.front(), 0.8f);
    EXPECT_NEAR(ended - start, 0.2f, 2 * kFrame);
    // The height may stay equal between frames but must not rise, which would mean that a way out
    // was being played.
    for (std::size_t i = 1; i < heights.size(); ++i) EXPECT_LE(heights[i], heights[i - 1]);
    EXPECT_EQ(animation.Position(), Vector3::zero());
}

TEST_F(MotionAnimationTest, APlayStartsFromWhereTheOffsetStands) {
    LerpAnimation animation({0, 1, 0}, {}, 0.2f, 0.2f);
    host->StartCoroutine(animation.Play());
    // 14 frames are 0.28 seconds: past the 0.2 seconds out and 0.08 into the return.
    Frames(14, kFrame);  // on the way back: about 0.7 up
    const float midway = animation.Position().y;
    ASSERT_GT(midway, 0.6f);
    ASSERT_LT(midway, 0.8f);
    std::vector<float> heights;
    host->StartCoroutine(animation.Play());
    // Both plays write in turn; the second one's out half starts from the current offset, not from zero.
    Run(0.04f, [&](float) { heights.push_back(animation.Position().y); });
    // A play that began again from zero would still be below midway in its first two frames.
    for (float height : heights) EXPECT_GT(height, midway);
}

// ---- The bob --------------------------------------------------------------------------------------------------

TEST_F(MotionAnimationTest, DefaultGaitNodsByOneMinusSineAndSwingsByCosine) {
    MotionData gait;  // all amplitudes 1, a constant curve, no roll
    // Gives the frame time that the 200 calls below use; no further frame runs between them.
    Step(kFrame);
    for (int i = 0; i < 200; ++i) {
        motion.PerformMovementAnimation(&gait, Vector3::zero(), 2.75f);
        // With these amplitudes a phase of 0 gives pitch 1 and yaw 1, and π/2 gives 0 and 0. The
        // absolute sine repeats after π and the cosine after 2π, so the view nods twice for each
        // swing from side to side and back.
        const float s = std::sin(motion.m_Angle), c = std::cos(motion.m_Angle);
        ASSERT_NEAR(motion.m_CurrentRot.x, 1.0f - std::fabs(s), 1e-5f) << i;
        ASSERT_NEAR(motion.m_CurrentRot.y, c, 1e-5f) << i;
        ASSERT_NEAR(motion.m_CurrentRot.z, 0.0f, 1e-6f) << i;
        // The phase is wrapped before it is advanced, so it can stand past 2π by up to one step.
        ASSERT_LT(motion.m_Angle, kTwoPi + gait.m_Speed * kFrame * 2.75f);
    }
    // The phase advanced by speed × frame time each call, wrapping at 2π.
    EXPECT_GE(motion.m_Angle, 0.0f);
}

TEST_F(MotionAnimationTest, VerticalSpeedTiltsTheViewByTheGaitsInfluence) {
    MotionData gait;
    gait.m_VerticalAmplitude = 2.0f;
    gait.m_VelocityInfluence = 0.5f;
    Step(kFrame);
    // The influence approaches its value smoothly, so it takes many calls to get there: -3 × 2 ×
    // 0.5 = -3.
    for (int i = 0; i < 300; ++i) motion.PerformMovementAnimation(&gait, Vector3(0, -3, 0), 4.0f);
    EXPECT_NEAR(motion.m_VerticalInfluence, -3.0f * 2.0f * 0.5f, 1e-3f);
}

TEST_F(MotionAnimationTest, RestSettlesAtFiveTimesTheOverallSpeedAndRestartsThePhaseAtZeroOrPi) {
    for (float overall : {1.0f, 2.0f}) {
        SCOPED_TRACE(overall);
        motion.SetOverallSpeed(overall);
        Step(kFrame);
        motion.m_TargetPos = Vector3(1, 0, 0);
        motion.m_VerticalInfluence = 3;
        motion.PerformMovementAnimation(nullptr, Vector3::zero(), 0.0f);
        // One call covers frame time × overall speed × 5 of the way to rest: 0.1 at speed 1, which
        // leaves 0.9, and 0.2 at speed 2, which leaves 0.8.
        EXPECT_NEAR(motion.m_TargetPos.x, 1.0f - kFrame * overall * 5.0f, 1e-5f);
        // Unlike the position, the influence is dropped at once and not eased out.
        EXPECT_EQ(motion.m_VerticalInfluence, 0.0f);
    }
    std::set<float> phases;
    for (int i = 0; i < 100; ++i) {
        // Put back to a value that is neither 0 nor π, so that what is collected was set by the
        // call. The sine is 0 at both phases and the cosine is 1 or -1, so the next gait can begin
        // its swing on either side.
        motion.m_Angle = 1.0f;
        motion.PerformMovementAnimation(nullptr, Vector3::zero(), 0.0f);
        phases.insert(motion.m_Angle);
    }
    EXPECT_EQ(phases, (std::set<float>{0.0f, Mathf::PI}));
    // A gait without speed rests too.
    MotionData gait;
    motion.m_VerticalInfluence = 3;
    motion.PerformMovementAnimation(&gait, Vector3::zero(), 0.0f);
    // The influence cleared at once is the sign that the rest branch ran although a gait was
    // given.
    EXPECT_EQ(motion.m_VerticalInfluence, 0.0f);
}

TEST_F(MotionAnimationTest, TheRestPoseKeepsRecoilAndLeanButNotTheShakeOffset) {
    motion.m_RecoilPos = Vector3(0, 0, -0.1f);
    motion.m_LeanPos = Vector3(0.2f, 0, 0);
    motion.m_ExplosionPos = Vector3(0, 5, 0);
    motion.m_ScaleFactor = 2.0f;
    Step(kFrame);
    for (int i = 0; i < 200; ++i) motion.PerformMovementAnimation(nullptr, Vector3::zero(), 0.0f);
    // Recoil and lean are added and then scaled: 0.2 × 2 = 0.4 to the side and -0.1 × 2 = -0.2
    // along z. The 5 of the explosion offset would show in y.
    EXPECT_TRUE(Near(motion.m_TargetPos, Vector3(0.4f, 0, -0.2f), 1e-4f)) << motion.m_TargetPos.x;
}

TEST_F(MotionAnimationTest, OverallSpeedStoresZeroForValuesAtOrBelowZero) {
    // NaN belongs with the zeros: it fails each ordered comparison, so a test for "at or below
    // zero" would let it through where one for "above zero" doesn't.
    const std::pair<float, float> cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {-0.0f, 0.0f}, {0.5f, 0.5f},
                                             {3.0f, 3.0f}, {std::nanf(""), 0.0f}};
    for (auto [value, stored] : cases) {
        motion.SetOverallSpeed(value);
        EXPECT_EQ(motion.OverallSpeed(), stored) << value;
    }
}

// ---- Breathing and leaning -------------------------------------------------------------------------------------

TEST_F(MotionAnimationTest, BreathingSwaysInAFigureOfEightAndFadesWhenOff) {
    Step(kFrame);
    float largest = 0;
    for (int i = 0; i < 400; ++i) {
        motion.BreathingAnimation(1.0f);
        ASSERT_GE(motion.m_BreathingProgress, 0.0f);
        // The upper bound is 2π plus one step, because the phase is wrapped before it advances.
        ASSERT_LT(motion.m_BreathingProgress, kTwoPi + kFrame * motion.m_BreathingSpeed + 1e-5f);
        ASSERT_LE(std::fabs(motion.m_BreathingRot.y), motion.m_BreathingAmplitude + 1e-5f);
        // The nod is held to half the amplitude of the sideways sway.
        ASSERT_LE(std::fabs(motion.m_BreathingRot.x), 0.5f * motion.m_BreathingAmplitude + 1e-5f);
        ASSERT_EQ(motion.m_BreathingRot.z, 0.0f);
        // Kept so that a breath that hardly moves can't pass on the upper bounds alone.
        largest = std::max(largest, std::fabs(motion.m_BreathingRot.y));
    }
    EXPECT_GT(largest, 0.5f);
    // The phase wrapped at 2π rather than growing for ever.
    EXPECT_LT(motion.m_BreathingProgress, kTwoPi + 0.1f);
    // Speed zero lets the sway fade over many calls instead of cutting it off.
    for (int i = 0; i < 200; ++i) motion.BreathingAnimation(0.0f);
    EXPECT_LT(motion.m_BreathingRot.magnitude(), 1e-4f);
    // Switched off it fades too, whatever speed is asked for.
    motion.m_BreathingRot = Vector3(1, 1, 0);
    motion.m_BreathAnimation = false;
    for (int i = 0; i < 200; ++i) motion.BreathingAnimation(1.0f);
    EXPECT_LT(motion.m_BreathingRot.magnitude(), 1e-4f);
}

TEST_F(MotionAnimationTest, CalculateAngleWrapsAtTwoPiThenAdvances) {
    // A frame of a quarter second makes the steps easy to follow: 2 × 1 × 0.25 = 0.5 for the first
    // call.
    Step(0.25f);
    float angle = 0;
    MotionAnimation::CalculateAngle(angle, 2.0f, 1.0f);
    EXPECT_NEAR(angle, 0.5f, 1e-6f);
    // Exactly 2π already wraps: the angle goes to 0 and then gains 2 × 0.5 × 0.25 = 0.25 in the
    // same call.
    angle = kTwoPi;
    MotionAnimation::CalculateAngle(angle, 2.0f, 0.5f);
    EXPECT_NEAR(angle, 0.25f, 1e-5f);
    angle = 6.0f;  // below 2π: no wrap yet
    MotionAnimation::CalculateAngle(angle, 1.0f, 1.0f);
    EXPECT_NEAR(angle, 6.25f, 1e-5f);
}

TEST_F(MotionAnimationTest, LeaningMovesAndRollsTowardTheSideAndBack) {
    struct Case {
        int direction;
        Vector3 position, rotation;
    };
    // A direction other than -1 or 1 means upright, so 7 leads back to zero just as 0 does.
    const Case cases[] = {{-1, {-0.2f, 0, 0}, {0, 0, 10}}, {1, {0.2f, 0, 0}, {0, 0, -10}}, {0, {}, {}}, {7, {}, {}}};
    Step(kFrame);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        motion.LeanAnimation(c.direction);
        // Only the first case starts from a zero offset, which the single-step value relies on:
        // 0.02 × 20 = 0.4 of the way to -0.2 is -0.08. The later cases start from the lean before
        // them.
        if (c.direction == -1) {
            EXPECT_TRUE(Near(motion.m_LeanPos, c.position * (kFrame * 20.0f)));  // k = frame time × lean speed
        }
        for (int i = 0; i < 100; ++i) motion.LeanAnimation(c.direction);
        EXPECT_TRUE(Near(motion.m_LeanPos, c.position, 1e-4f));
        EXPECT_TRUE(Near(motion.m_LeanRot, c.rotation, 1e-3f));
    }
    // Builds up some lean first, so that the zeros below show it being cleared. With leaning
    // switched off one call is enough, with no easing back.
    motion.LeanAnimation(1);
    motion.SetLean(false);
    motion.LeanAnimation(1);
    EXPECT_EQ(motion.m_LeanPos, Vector3::zero());
    EXPECT_EQ(motion.m_LeanRot, Vector3::zero());
}

TEST_F(MotionAnimationTest, LeanAmountIsKeptWithinZeroAndTwoTenths) {
    const std::pair<float, float> cases[] = {{0.5f, 0.2f}, {0.1f, 0.1f}, {-1.0f, 0.0f}, {0.2f, 0.2f}};
    for (auto [value, stored] : cases) {
        motion.SetLeanAmount(value);
        EXPECT_NEAR(motion.LeanAmount(), stored, 1e-6f) << value;
    }
}

// ---- Hit kick and recoil ---------------------------------------------------------------------------------------

TEST_F(MotionAnimationTest, HitKicksWithinItsRangeHoldsThenReturns) {
    // Fixed seeds give a different kick in each round but the same ones in each run of the test.
    for (int seed = 1; seed <= 20; ++seed) {
        engine::Random::InitState(seed);
        const float start = Time::time();
        Vector3 kick;
        const float ended = RunToEnd(motion.HitAnimation(), 0.5f, [&](float time) {
            const Vector3 r = motion.m_DamageRot;
            // The kick is held for 0.1 seconds and returns over the next 0.1. The margin keeps the
            // frame on the boundary out of the exact checks.
            if (time - start < 0.1f - 1e-4f) {
                // Held: 5° of pitch and up to ±5° of yaw, the same every step.
                EXPECT_FLOAT_EQ(r.x, 5.0f);
                EXPECT_GE(r.y, -5.0f);
                EXPECT_LE(r.y, 5.0f);
                EXPECT_EQ(r.z, 0.0f);
                // Zero stands for "not recorded yet", which a real kick can't be mistaken for
                // since its pitch is 5.
                if (kick == Vector3::zero()) kick = r;
                EXPECT_EQ(r, kick);
            } else {
                // On the way back the offset must not grow beyond the kick it started from.
                EXPECT_LE(r.magnitude(), kick.magnitude() + 1e-5f);
            }
        });
        ASSERT_GT(ended, 0);
        EXPECT_NEAR(ended - start, 0.2f, 2 * kFrame + 1e-4f);
        EXPECT_EQ(motion.m_DamageRot, Vector3::zero());
    }
}

TEST_F(MotionAnimationTest, CameraRecoilIsRandomWithinItsRangeAndWeaponRecoilIsFixed) {
    motion.SetCameraRecoil(true);
    motion.SetMinCameraRecoilRotation({-3, -1, 0});
    motion.SetMaxCameraRecoilRotation({-2, 1, 0});
    motion.SetCameraRecoilDuration(0.06f);
    motion.SetCameraReturnDuration(0.1f);
    std::set<float> yaws;
    for (int seed = 1; seed <= 20; ++seed) {
        engine::Random::InitState(seed);
        const float start = Time::time();
        const float ended = RunToEnd(motion.RecoilAnimation(true), 0.5f, [&](float time) {
            const Vector3 r = motion.m_RecoilRot;
            if (time - start < 0.06f - 1e-4f) {
                EXPECT_GE(r.x, -3.0f);
                EXPECT_LE(r.x, -2.0f);
                EXPECT_GE(r.y, -1.0f);
                EXPECT_LE(r.y, 1.0f);
                // Collected over the seeds to show that the yaw varies; a single shot that stays
                // in range could also come from a fixed kick.
                yaws.insert(r.y);
            }
            // The largest corner of the range is pitch -3 with yaw ±1, a length of √(9 + 1).
            EXPECT_LE(r.magnitude(), std::sqrt(10.0f) + 1e-4f);
        });
        ASSERT_GT(ended, 0);
        // 0.06 seconds of kick and 0.1 of return make 0.16.
        EXPECT_NEAR(ended - start, 0.16f, 2 * kFrame + 1e-4f);
        EXPECT_EQ(motion.m_RecoilRot, Vector3::zero());
    }
    EXPECT_GT(yaws.size(), 10u) << "the kick is drawn anew for each shot";

    // The weapon takes its one position and rotation as they are, with no range to draw from. Its
    // times are not set here: the checks expect 0.1 seconds of kick and 0.1 of return.
    motion.m_WeaponRecoil = true;
    motion.m_WeaponRecoilPosition = {0, 0, -0.05f};
    motion.m_WeaponRecoilRotation = {-4, 0, 0};
    const float start = Time::time();
    const float ended = RunToEnd(motion.RecoilAnimation(false), 0.5f, [&](float time) {
        if (time - start < 0.1f - 1e-4f) {
            EXPECT_EQ(motion.m_RecoilPos, Vector3(0, 0, -0.05f));
            EXPECT_EQ(motion.m_RecoilRot, Vector3(-4, 0, 0));
        }
    });
    EXPECT_NEAR(ended - start, 0.2f, 2 * kFrame + 1e-4f);
    EXPECT_EQ(motion.m_RecoilPos, Vector3::zero());
}

TEST_F(MotionAnimationTest, RecoilSwitchedOffClearsTheOffsetsAtOnce) {
    for (bool camera : {true, false}) {
        motion.m_RecoilPos = {1, 1, 1};
        motion.m_RecoilRot = {1, 1, 1};
        // Nothing has enabled recoil in this test, and no frame is stepped before the checks: the
        // routine clears both offsets in the part that runs inside StartCoroutine, before it first
        // waits.
        host->StartCoroutine(motion.RecoilAnimation(camera));
        EXPECT_EQ(motion.m_RecoilPos, Vector3::zero()) << camera;
        EXPECT_EQ(motion.m_RecoilRot, Vector3::zero()) << camera;
    }
}

// ---- Explosion shake --------------------------------------------------------------------------------------------

TEST_F(MotionAnimationTest, DampingCurveFallsFromOneToZeroFasterForMoreDamping) {
    const struct {
        // The curve is (1 − x^e)³, where e falls from 2 without damping to 0.25 at full damping.
        // Halfway through, that leaves 0.42 or about 0.004 of the strength. An x outside 0 to 1
        // counts as the nearer end.
        float x, damping, expected;
    } cases[] = {
        {0, 0, 1}, {0, 1, 1}, {1, 0, 0}, {1, 1, 0}, {-1, 0.5f, 1}, {2, 0.5f, 0},
        {0.5f, 0, 0.421875f},                                  // (1 − 0.25)³
        {0.5f, 1, std::pow(1 - std::pow(0.5f, 0.25f), 3.0f)},  // e = 0.25
        {0.5f, 5, std::pow(1 - std::pow(0.5f, 0.25f), 3.0f)},  // the percentage is clamped
    };
    for (const auto& c : cases) EXPECT_NEAR(MotionAnimation::DampingCurve(c.x, c.damping), c.expected, 1e-5f);
    // The ends are left out because the curves meet there, at 1 and at 0.
    for (float x = 0.05f; x < 1; x += 0.05f)
        EXPECT_LT(MotionAnimation::DampingCurve(x, 0.8f), MotionAnimation::DampingCurve(x, 0.2f)) << x;
}

TEST_F(MotionAnimationTest, ShakeSwingsBackAndForthAndDiesOutByItsDuration) {
    for (float angle : {0.0f, 90.0f, 225.0f}) {
        SCOPED_TRACE(angle);
        ExplosionShakeProperties shake;
        shake.m_Angle = angle;
        shake.m_Strength = 0.1f;
        shake.m_MinSpeed = 1.0f;
        shake.m_MaxSpeed = 2.0f;
        shake.m_Duration = 1.0f;
        shake.m_RotationPercent = 0.1f;
        // The unit direction of the first swing in the view's plane, with 0 to the right and 90
        // upward.
        const Vector3 heading(std::cos(angle * Mathf::Deg2Rad), std::sin(angle * Mathf::Deg2Rad), 0);
        const float start = Time::time();
        std::vector<float> along;  // the offset along the first swing's direction
        // The limit is three times the duration, so a shake that runs late is seen to end late
        // instead of being cut off.
        const float ended = RunToEnd(motion.Shake(shake), 3.0f, [&](float) {
            // The projection keeps the sign, positive on the side of the first swing and negative
            // on the other, which the magnitude would lose.
            along.push_back(Vector3::Dot(motion.m_ExplosionPos, heading));
            EXPECT_LE(motion.m_ExplosionPos.magnitude(), 0.1f + 1e-5f);
            EXPECT_LE(motion.m_ExplosionRot.magnitude(), 0.1f * 90.0f + 1e-3f);
        });
        // Guards the read of the first sample below.
        ASSERT_GE(along.size(), 3u);
        EXPECT_GT(along[0], 0.0f) << "the first swing heads along the angle";
        EXPECT_NEAR(std::fabs(Vector3::Cross(motion.m_ExplosionPos, heading).z), 0.0f, 1e-5f);
        // A swing is counted where the offset changes sides between two samples; exactly zero
        // counts as the far side.
        int swings = 0;
        for (std::size_t i = 1; i < along.size(); ++i)
            if ((along[i] > 0) != (along[i - 1] > 0)) ++swings;
        EXPECT_GT(swings, 4) << "each swing reverses the last";
        ASSERT_GT(ended, 0) << "the shake never ended";
        // The end may miss the duration of 1 second by a tenth, since the shake is made of whole
        // swings and whole frames.
        EXPECT_GT(ended - start, 0.9f);
        EXPECT_LT(ended - start, 1.1f);
        EXPECT_EQ(motion.m_ExplosionPos, Vector3::zero());
        EXPECT_EQ(motion.m_ExplosionRot, Vector3::zero());
    }
}

TEST_F(MotionAnimationTest, ShakesWithoutSpeedStrengthOrDurationStillEnd) {
    ExplosionShakeProperties none;  // the zero record
    // At least zero rather than above it: a routine that ends at once reports the current time,
    // which can be 0 in a new world, while -1 means it did not end.
    EXPECT_GE(RunToEnd(motion.Shake(none), 0.1f), 0.0f);
    // Each record is copied from the one before, so `instant` keeps the strength of `still` and
    // changes only duration and speed.
    ExplosionShakeProperties still = none;
    still.m_Strength = 0.1f;
    still.m_Duration = 0.5f;  // no speed: jumps between waypoints
    EXPECT_GT(RunToEnd(motion.Shake(still), 2.0f), 0.0f);
    ExplosionShakeProperties instant = still;
    // No time to shake in, though there is strength and speed; it must still finish and leave no
    // offset behind.
    instant.m_Duration = 0;
    instant.m_MinSpeed = instant.m_MaxSpeed = 1;
    EXPECT_GT(RunToEnd(motion.Shake(instant), 2.0f), 0.0f);
    EXPECT_EQ(motion.m_ExplosionPos, Vector3::zero());
}

}  // namespace
