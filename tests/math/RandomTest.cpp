/*
 * Tests the global random generator for repeatability, bounds and even spread. The generator is
 * shared state, so the fixture saves it, seeds it with a fixed number and restores it afterwards;
 * within a test the order of draws therefore decides the values. Bounds are asserted on single
 * draws, while evenness is judged from counts and averages over many draws, with tolerances wide
 * enough for chance. The fixed seed makes a pass or a failure repeat from run to run.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "engine/core/Random.h"

using engine::Random;
using engine::Vector3;

namespace {

// Every test starts from a known seed and leaves the global generator as it found it.
class RandomTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The state must be saved before InitState replaces it, or TearDown would put back the
        // test's own seed.
        saved_ = Random::state();
        Random::InitState(1234);
    }
    void TearDown() override { Random::SetState(saved_); }

private:
    Random::State saved_{};
};

TEST_F(RandomTest, SameSeedSameSequence) {
    // Each call reseeds and then alternates float and int draws, so both kinds must advance the
    // generator in the same repeatable way.
    const auto draws = [](int seed) {
        Random::InitState(seed);
        std::vector<float> out;
        for (int i = 0; i < 50; ++i) {
            const float f = Random::Range(0.0f, 100.0f);
            out.push_back(f + static_cast<float>(Random::Range(0, 9)));
        }
        return out;
    };
    const std::vector<float> first = draws(7);
    EXPECT_EQ(draws(7), first);
    const std::vector<float> other = draws(8);
    // Two seeds may agree on a few draws by chance, so fewer than 5 matches in 50 are accepted.
    int same = 0;
    for (size_t i = 0; i < first.size(); ++i) same += first[i] == other[i];
    EXPECT_LT(same, 5);

    // A saved state resumes the sequence where it was.
    const Random::State mark = Random::state();
    // The mark has to be an independent copy: this draw advances the generator but must not change
    // it.
    const std::uint32_t a = Random::NextUInt();
    Random::SetState(mark);
    EXPECT_EQ(Random::NextUInt(), a);
    // An all-zero state would only ever give zeros; it is reseeded instead.
    Random::SetState(Random::State{});
    // Two draws are combined because a single zero is a legitimate result.
    EXPECT_NE(Random::NextUInt() | Random::NextUInt(), 0u);
}

// One call to Range(min, max) with the bounds its results must keep. everyValue is set where the
// range is small enough for 20000 draws to hit each value: at most 100 values, about 200 hits
// apiece.
struct IntRangeCase {
    int min, max;
    int low, high;  // expected inclusive bounds
    bool everyValue;
};

const IntRangeCase kIntRanges[] = {
    {0, 10, 0, 9, true},
    {-5, 5, -5, 4, true},
    {3, 4, 3, 3, true},
    {5, 5, 5, 5, true},
    {10, 3, 4, 10, true},  // mirrored: (max, min]
    {0, 100, 0, 99, true},
    {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1, false},
    {INT_MAX, INT_MIN, INT_MIN + 1, INT_MAX, false},
    {-1000000, 1000000, -1000000, 999999, false},
};

TEST_F(RandomTest, IntRangeNeverReachesMax) {
    for (const IntRangeCase& c : kIntRanges) {
        SCOPED_TRACE(::testing::Message() << "Range(" << c.min << ", " << c.max << ")");
        // The subtraction runs only when everyValue is set; for the range from INT_MIN to INT_MAX
        // - 1 it would overflow int.
        std::vector<int> seen(c.everyValue ? static_cast<size_t>(c.high - c.low + 1) : 0, 0);
        for (int i = 0; i < 20000; ++i) {
            const int r = Random::Range(c.min, c.max);
            ASSERT_GE(r, c.low);
            ASSERT_LE(r, c.high);
            if (c.everyValue) ++seen[static_cast<size_t>(r - c.low)];
        }
        for (size_t k = 0; k < seen.size(); ++k) EXPECT_GT(seen[k], 0) << "value " << c.low + static_cast<int>(k);
    }
}

TEST_F(RandomTest, IntRangeIsUniform) {
    int counts[10] = {};
    const int draws = 100000;
    for (int i = 0; i < draws; ++i) ++counts[Random::Range(0, 10)];
    // Each value is expected 10000 times, give or take 500. The standard deviation is about 95, so
    // chance alone hardly ever gets there.
    for (int c : counts) EXPECT_NEAR(c, draws / 10, draws / 10 * 0.05);
}

TEST_F(RandomTest, FloatRangeStaysWithinBothEnds) {
    // The rows include swapped ends, an empty span and a span at a million, where floats lie
    // 0.0625 apart and rounding can land on the upper end.
    const std::pair<float, float> ranges[] = {{-2, 3}, {3, -2}, {0, 1}, {1, 1}, {-0.1f, 0.3f}, {1e6f, 1e6f + 1}};
    for (auto [min, max] : ranges) {
        const float low = std::min(min, max), high = std::max(min, max);
        double sum = 0;
        for (int i = 0; i < 20000; ++i) {
            const float r = Random::Range(min, max);
            ASSERT_GE(r, low) << min << " " << max;
            ASSERT_LE(r, high) << min << " " << max;
            sum += r;
        }
        // The average may miss the midpoint by 2% of the width, 0.1 for the range -2 to 3. The
        // extra 1e-6 keeps a tolerance for the range of zero width.
        EXPECT_NEAR(sum / 20000, (low + high) / 2.0, (high - low) * 0.02 + 1e-6) << min << " " << max;
    }
    for (int i = 0; i < 20000; ++i) {
        const float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST_F(RandomTest, GeometricDrawsAreInsideAndBalanced) {
    const int draws = 20000;
    Vector3 sumInside, sumOn;
    double radiusInside = 0, radiusCircle = 0;
    for (int i = 0; i < draws; ++i) {
        const Vector3 p = Random::insideUnitSphere();
        ASSERT_LE(p.sqrMagnitude(), 1.0f);
        sumInside += p;
        radiusInside += p.magnitude();

        const Vector3 s = Random::onUnitSphere();
        ASSERT_NEAR(s.magnitude(), 1.0f, 1e-5f);
        sumOn += s;

        const engine::Vector2 c = Random::insideUnitCircle();
        ASSERT_LE(c.sqrMagnitude(), 1.0f);
        radiusCircle += c.magnitude();

        const engine::Quaternion q = Random::rotation();
        ASSERT_NEAR(engine::Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
    // With no preferred direction the vectors cancel out, so their mean is close to zero.
    EXPECT_LT((sumInside / draws).magnitude(), 0.02f);
    EXPECT_LT((sumOn / draws).magnitude(), 0.02f);
    // Uniform by volume / area: mean radius 3/4 in the ball, 2/3 in the disc.
    EXPECT_NEAR(radiusInside / draws, 0.75, 0.01);
    // A radius drawn evenly between 0 and 1 would average 0.5 and crowd the points at the centre.
    EXPECT_NEAR(radiusCircle / draws, 2.0 / 3.0, 0.01);
}

TEST_F(RandomTest, RotationsPointEverywhere) {
    Vector3 sum;
    // Turning one fixed vector by each rotation shows any bias as a mean that does not cancel.
    for (int i = 0; i < 20000; ++i) sum += Random::rotation() * Vector3::forward();
    EXPECT_LT((sum / 20000).magnitude(), 0.02f);
}

}  // namespace
