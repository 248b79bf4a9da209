// Every world keeps its own service instances and scene singletons: a scratch world (the build validator's, a
// test's) neither replaces nor clears the game's.
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "game/core/LazySingleton.h"
#include "game/core/Singleton.h"

using namespace engine;

namespace {
class Scoreboard : public Tarrow::Core::Singleton<Scoreboard> {};
class Weather : public LazySingleton<Weather> {};
struct IClock {
    virtual ~IClock() = default;
};
class Clock : public Behaviour, public IClock {};
}  // namespace

TEST(Services, EntriesAreByExactTypeAndReadAsNoneOnceTheirInstanceIsGone) {
    World world;
    auto* clock = world.CreateGameObject("clock")->AddComponent<Clock>();
    auto* other = world.CreateGameObject("other")->AddComponent<Clock>();
    Services& services = world.services();
    EXPECT_EQ(services.Get<Clock>(), nullptr);
    services.Set<Clock>(clock);
    services.Set<IClock>(clock);
    EXPECT_EQ(services.Get<Clock>(), clock);
    EXPECT_EQ(services.Get<IClock>(), static_cast<IClock*>(clock));
    EXPECT_EQ(services.Get<Behaviour>(), nullptr);  // registered as Clock, not as what it derives from

    services.RemoveIf<Clock>(other);  // not the registered one: stays
    EXPECT_EQ(services.Get<Clock>(), clock);
    services.Set<Clock>(other);
    EXPECT_EQ(services.Get<Clock>(), other);
    services.Set<Clock>(nullptr);
    EXPECT_EQ(services.Get<Clock>(), nullptr);

    services.Set<Clock>(clock);
    Object::DestroyImmediate(&clock->gameObject());
    EXPECT_EQ(services.Get<Clock>(), nullptr);
    EXPECT_EQ(services.Get<IClock>(), nullptr);
}

namespace {
// A module's per-world state; counts how many live.
struct Tally {
    inline static int alive = 0;
    int hits = 0;
    Tally() { ++alive; }
    ~Tally() { --alive; }
};
struct OtherTally {
    int hits = 0;
};
}  // namespace

TEST(Services, WorldStateIsMadeOnFirstUseKeptPerWorldAndGoesWithTheWorld) {
    {
        World game;
        EXPECT_EQ(Tally::alive, 0);
        Tally& tally = game.services().State<Tally>();
        EXPECT_EQ(Tally::alive, 1);
        tally.hits = 3;
        EXPECT_EQ(&game.services().State<Tally>(), &tally);
        EXPECT_EQ(game.services().State<OtherTally>().hits, 0);  // a type of its own, a value of its own
        {
            World scratch;
            EXPECT_EQ(scratch.services().State<Tally>().hits, 0);
            EXPECT_EQ(Tally::alive, 2);
        }
        EXPECT_EQ(Tally::alive, 1);
        EXPECT_EQ(game.services().State<Tally>().hits, 3);
    }
    EXPECT_EQ(Tally::alive, 0);
}

TEST(Singletons, EachWorldKeepsItsOwnAndAScratchWorldLeavesTheGamesAlone) {
    World game;
    auto* board = game.CreateGameObject("Board")->AddComponent<Scoreboard>();
    Weather* weather = Weather::Instance();
    ASSERT_NE(weather, nullptr);
    {
        World scratch;  // current while it lives
        EXPECT_EQ(Scoreboard::Instance(), nullptr);
        auto* scratchBoard = scratch.CreateGameObject("Board")->AddComponent<Scoreboard>();
        EXPECT_EQ(Scoreboard::Instance(), scratchBoard);
        Weather* scratchWeather = Weather::Instance();
        ASSERT_NE(scratchWeather, nullptr);
        EXPECT_NE(scratchWeather, weather);
        EXPECT_EQ(&scratchWeather->gameObject().world(), &scratch);
        scratch.Quit();  // clears the scratch world's singleton only
        EXPECT_EQ(Scoreboard::Instance(), nullptr);
        EXPECT_EQ(game.services().Get<Scoreboard>(), board);
    }
    EXPECT_EQ(Scoreboard::Instance(), board);
    EXPECT_EQ(Weather::Instance(), weather);
    EXPECT_EQ(game.objectCount(), 2u);  // the lazy one was not made again
}

TEST(Singletons, AnInstanceRegistersInItsOwnWorldWhicheverIsCurrent) {
    World game;
    World scratch;
    auto* board = game.CreateGameObject("Board")->AddComponent<Scoreboard>();
    EXPECT_EQ(Scoreboard::Instance(), nullptr);  // the scratch world is current
    EXPECT_EQ(game.services().Get<Scoreboard>(), board);
    game.DestroyImmediate(&board->gameObject());
    EXPECT_EQ(game.services().Get<Scoreboard>(), nullptr);
}

// Destroying goes through the object's own world, not the current one, at once or at the end of a frame.
TEST(Worlds, AnObjectIsDestroyedByItsOwnWorldWhicheverIsCurrent) {
    World game;
    GameObject* now = game.CreateGameObject("Now");
    GameObject* later = game.CreateGameObject("Later");
    auto* component = game.CreateGameObject("Holder")->AddComponent<Scoreboard>();
    World scratch;  // current from here on
    Object::DestroyImmediate(now);
    Object::Destroy(later);
    Object::Destroy(component);
    EXPECT_EQ(game.Find("Now"), nullptr);
    EXPECT_EQ(game.objectCount(), 2u);
    scratch.Step(1.0f / 60.0f);  // the scratch world's frame destroys nothing of the game's
    EXPECT_NE(game.Find("Later"), nullptr);
    game.Step(1.0f / 60.0f);
    EXPECT_EQ(game.Find("Later"), nullptr);
    EXPECT_EQ(game.Find("Holder")->GetComponent<Scoreboard>(), nullptr);
    EXPECT_EQ(scratch.objectCount(), 0u);
}
