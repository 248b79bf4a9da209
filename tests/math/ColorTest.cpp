/*
 * Checks that colour blending and arithmetic treat alpha like the other channels, and that Lerp
 * limits its factor where LerpUnclamped does not.
 */
#include <gtest/gtest.h>

#include "engine/math/Color.h"

using engine::Color;

namespace {

TEST(Color, BlendsAndCombines) {
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 4), Color::white());
    EXPECT_EQ(Color::LerpUnclamped(Color::clear(), Color::red(), 2), Color(2, 0, 0, 2));
    // Sums are not clamped: the two opaque alphas add up to 2.
    EXPECT_EQ(Color::red() + Color::green(), Color(1, 1, 0, 2));
    EXPECT_EQ(Color::white() * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Color::cyan() * Color::magenta(), Color(0, 0, 1, 1));
    EXPECT_EQ(Color::clear().a, 0.0f);
    EXPECT_EQ(Color().a, 1.0f);
    EXPECT_EQ(Color::gray(), Color::grey());
    EXPECT_FALSE(Color::red() == Color::blue());
    EXPECT_NEAR(Color::white().grayscale(), 1.0f, 1e-6f);
}

}  // namespace
