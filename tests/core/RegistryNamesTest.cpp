// Files name classes by their short name: a build where two registered classes share one must not start, and
// must say which two.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/Core.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace Armory {
class Crate : public engine::Behaviour {};
}  // namespace Armory
namespace Harbour {
class Crate : public engine::Behaviour {};
}  // namespace Harbour

TEST(RegistryNames, TheTreeRegistersNoTwoClassesUnderOneName) {
    EXPECT_NO_THROW(engine::Registry::RequireDistinctNames());
}

// Plants the clash and makes a world: exits 3 with the error's text when the world refuses to start, 0 when it starts.
[[noreturn]] void StartWithTwoCrates() {
    using engine::detail::Registrar;
    const Registrar<Armory::Crate, engine::Behaviour> first("Armory::Crate", [](auto&) {}, false);
    const Registrar<Harbour::Crate, engine::Behaviour> second("Harbour::Crate", [](auto&) {}, false);
    try {
        engine::World world;
    } catch (const engine::RegistryError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        std::exit(3);
    }
    std::exit(0);
}

// The clash is planted in a child process, so this one's registry stays whole.
TEST(RegistryNamesDeathTest, TwoClassesWithOneShortNameStopEveryWorldFromStarting) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartWithTwoCrates(), testing::ExitedWithCode(3),
                "share a short name.*'Crate': Armory::Crate and Harbour::Crate");
}
