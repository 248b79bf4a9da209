// Every test starts as a fresh run of the game would: the class-wide values (game/core/ClassWide.h) are set
// back to their starting values before each test, whatever the tests before it in the process changed.
#include <gtest/gtest.h>

#include "game/core/ClassWide.h"

namespace {

class ResetClassWideValues : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { Tarrow::Core::ClassWideValues::ResetAll(); }
};

const bool kResetsBeforeEachTest = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ResetClassWideValues);
    return true;
}();

}  // namespace
