// Class-wide values live for the whole run, read and written like their type; each test starts from their
// starting values, as a fresh run would.
#include <gtest/gtest.h>

#include <string>

#include "game/core/ClassWide.h"

namespace {

using Tarrow::Core::ClassWide;
using Tarrow::Core::ClassWideValues;

// Declared as the level scripts declare theirs.
struct Countdown {
    static inline ClassWide<float> seconds{90.0f};
    static inline ClassWide<int> laps{0};
    static inline ClassWide<std::string> leader{std::string("nobody")};
};

TEST(ClassWide, ValuesReadAndWriteLikeTheirTypeAndResetToWhereTheyStarted) {
    Countdown::seconds = 12.5f;
    Countdown::laps.value() += 3;
    Countdown::leader = "Ana";
    EXPECT_FLOAT_EQ(Countdown::seconds, 12.5f);
    EXPECT_EQ(Countdown::laps, 3);
    EXPECT_EQ(Countdown::leader.value(), "Ana");
    ClassWideValues::ResetAll();
    EXPECT_FLOAT_EQ(Countdown::seconds, 90.0f);
    EXPECT_EQ(Countdown::laps, 0);
    EXPECT_EQ(Countdown::leader.value(), "nobody");
}

// Run in one process, whichever of these runs second sees what the first left behind unless the values are
// reset before each test.
TEST(ClassWide, EachTestStartsFromTheStartingValuesFirst) {
    EXPECT_FLOAT_EQ(Countdown::seconds, 90.0f);
    EXPECT_EQ(Countdown::laps, 0);
    Countdown::seconds = 1.0f;
    Countdown::laps = 4;
}

TEST(ClassWide, EachTestStartsFromTheStartingValuesSecond) {
    EXPECT_FLOAT_EQ(Countdown::seconds, 90.0f);
    EXPECT_EQ(Countdown::laps, 0);
    Countdown::seconds = 2.0f;
    Countdown::laps = 5;
}

}  // namespace
