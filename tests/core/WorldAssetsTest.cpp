// The assets a world keeps: in the order added whatever was removed between, each held once, released to the
// caller or let go, and an asset whose end reaches back into the world while it goes.
#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/Core.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

class WorldAssets : public testing_support::WorldTest {
protected:
    // Raw pointers in the world's own order, so one vector comparison checks both which assets are
    // held and their sequence.
    std::vector<const Object*> Held() const {
        std::vector<const Object*> held;
        for (const auto& asset : world.assets()) held.push_back(asset.get());
        return held;
    }
};

// Removes another asset of the current world as it goes.
struct Dependent : Object {
    // Not owned; null means nothing is removed.
    const Object* other = nullptr;
    ~Dependent() override {
        // Runs while the world is still letting go of this object, so RemoveAsset is entered again
        // from inside itself. It acts on the current world, whichever world held this asset.
        if (other) World::Current().RemoveAsset(other);
    }
};

TEST_F(WorldAssets, KeepTheirOrderThroughRemovalsAndReleasesInAnyOrder) {
    // The fixed seed makes each run take the same steps, so a failure can be repeated.
    std::mt19937 random(3);
    // Holds every object to the end, so no address is reused and a pointer already removed can't
    // match a later asset.
    std::vector<std::shared_ptr<Object>> made;
    std::vector<const Object*> expected;
    for (int step = 0; step < 2000; ++step) {
        const int action = static_cast<int>(random() % 4);
        // Half the draws add, and the rest remove (2) or release (3). An empty list forces an add,
        // which also keeps the modulo by its size below from dividing by zero.
        if (action < 2 || expected.empty()) {
            made.push_back(std::make_shared<Object>());
            world.AddAsset(made.back());
            expected.push_back(made.back().get());
            continue;
        }
        // The last one (as a hand-over takes them) or any other.
        const std::size_t index = random() % 3 == 0 ? expected.size() - 1 : random() % expected.size();
        const Object* chosen = expected[index];
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(index));
        if (action == 2) {
            world.RemoveAsset(chosen);
        } else {
            EXPECT_EQ(world.ReleaseAsset(chosen).get(), chosen);
        }
        EXPECT_EQ(world.ReleaseAsset(chosen), nullptr) << "it is no longer held";
        // The full comparison runs only every 97 steps; ASSERT stops at the first mismatch, before
        // later steps bury it.
        if (step % 97 == 0) {
            ASSERT_EQ(Held(), expected) << "after step " << step;
        }
    }
    EXPECT_EQ(Held(), expected);
}

TEST_F(WorldAssets, AreHeldOnceAndUnknownOnesAreIgnored) {
    auto mesh = std::make_shared<Object>();
    world.AddAsset(mesh);
    world.AddAsset(mesh);
    world.AddAsset(nullptr);
    EXPECT_EQ(world.assets().size(), 1u);
    Object stranger;
    world.RemoveAsset(&stranger);
    world.RemoveAsset(nullptr);
    EXPECT_EQ(world.ReleaseAsset(&stranger), nullptr);
    EXPECT_EQ(Held(), std::vector<const Object*>{mesh.get()});
    world.RemoveAsset(mesh.get());
    EXPECT_TRUE(world.assets().empty());
    // A count of 1 also shows that the second AddAsset left no extra reference behind.
    EXPECT_EQ(mesh.use_count(), 1) << "the world let it go";
}

TEST_F(WorldAssets, AnAssetRemovingAnotherAsItGoesLeavesTheRestInOrder) {
    std::vector<std::shared_ptr<Object>> kept;
    for (int i = 0; i < 40; ++i) {
        kept.push_back(std::make_shared<Object>());
        world.AddAsset(kept.back());
    }
    auto dependent = std::make_shared<Dependent>();
    // The asset at index 10 lies well ahead of the dependent, which is added last at index 40, so
    // the nested removal shifts positions while the outer one is under way.
    dependent->other = kept[10].get();
    world.AddAsset(dependent);
    const Object* goes = dependent.get();
    // Drops the test's reference so that the world holds the last one; otherwise RemoveAsset would
    // not run the destructor. The address is taken beforehand because the pointer is null
    // afterwards.
    dependent.reset();
    world.RemoveAsset(goes);
    std::vector<const Object*> expected;
    for (int i = 0; i < 40; ++i)
        if (i != 10) expected.push_back(kept[static_cast<std::size_t>(i)].get());
    EXPECT_EQ(Held(), expected);
}

TEST(WorldAssetsTeardown, AnAssetRemovingAnotherAsTheWorldEndsIsHarmless) {
    auto first = std::make_shared<Object>();
    {
        World world;
        // Declared after the world, so this pointer is destroyed first. The world then holds the
        // last reference, and the destructor runs during the world's own teardown.
        auto dependent = std::make_shared<Dependent>();
        dependent->other = first.get();
        world.AddAsset(dependent);
        world.AddAsset(first);
    }
    // Only the test's reference is left: the nested removal and the teardown together let go of
    // the world's share exactly once.
    EXPECT_EQ(first.use_count(), 1);
}

}  // namespace
