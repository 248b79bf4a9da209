#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/core/Function.h"

using engine::Function;

namespace {
// Counts how many copies of it are alive, to show each held callable is destroyed exactly once.
struct Tracked {
    int* alive;
    int calls = 0;
    explicit Tracked(int* counter) : alive(counter) { ++*alive; }
    Tracked(const Tracked& other) : alive(other.alive), calls(other.calls) { ++*alive; }
    Tracked(Tracked&& other) noexcept : alive(other.alive), calls(other.calls) { ++*alive; }
    ~Tracked() { --*alive; }
    int operator()() { return ++calls; }
};
}  // namespace

TEST(Function, EmptyUntilGivenACallableAndAfterNull) {
    Function<int(int)> twice;
    EXPECT_FALSE(twice);
    twice = [](int value) { return 2 * value; };
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice(21), 42);
    twice = nullptr;
    EXPECT_FALSE(twice);
}

TEST(Function, CopiesHoldTheirOwnCallableAndEachIsDestroyedOnce) {
    int alive = 0;
    {
        Function<int()> original = Tracked(&alive);
        Function<int()> copy = original;
        EXPECT_EQ(original(), 1);
        EXPECT_EQ(original(), 2);
        EXPECT_EQ(copy(), 1);  // as with std::function, a copy does not share the original's state

        Function<int()> moved = std::move(original);
        EXPECT_FALSE(original);  // a moved-from Function is empty
        EXPECT_EQ(moved(), 3);
        copy = moved;
        EXPECT_EQ(copy(), 4);
        EXPECT_EQ(alive, 2);
    }
    EXPECT_EQ(alive, 0);
}

TEST(Function, PassesArgumentsThroughAndDropsAResultForVoid) {
    std::string seen;
    Function<void(const std::string&, std::string&&)> join = [&seen](const std::string& a, std::string&& b) {
        seen = a + std::move(b);
        return seen.size();  // ignored: the signature returns nothing
    };
    join("ab", std::string("cd"));
    EXPECT_EQ(seen, "abcd");
}
