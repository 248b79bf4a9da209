// Components of one type sit together, whatever else is made between them, and their slots come back.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Core.h"
#include "engine/core/Reflection.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {
// The only one of the three classes registered for reflection, so it is the one the factory check
// can look up by name.
class PooledMover : public Behaviour {
public:
    float speed = 1;
};
class PooledOther : public Behaviour {
public:
    std::string label = "other";
};
class PooledHuge : public Behaviour {
public:
    char payload[40000] = {};
};
}  // namespace

TARROW_REFLECT(PooledMover, engine::Behaviour, [](auto& c) { TARROW_FIELD(speed); });

class ComponentPools : public testing_support::WorldTest {
protected:
    // GTEST_SKIP in SetUp keeps the test body from running, since without pools neither the
    // adjacency nor the live counts would hold.
    void SetUp() override {
        if (!TARROW_COMPONENT_POOLS) GTEST_SKIP() << "sanitizer builds make each component on its own";
    }
};

TEST_F(ComponentPools, ATypesComponentsMadeAmongOthersLieNextToEachOther) {
    std::vector<PooledMover*> movers;
    // Kept alive to the end, and each 100-character string is a further heap allocation, so
    // ordinary allocations fall between one mover and the next.
    std::vector<std::unique_ptr<std::string>> between;
    for (int i = 0; i < 50; ++i) {
        GameObject* object = Make("Object " + std::to_string(i));
        object->AddComponent<PooledOther>();
        between.push_back(std::make_unique<std::string>(100, 'x'));
        movers.push_back(object->AddComponent<PooledMover>());
    }
    const auto stride = ComponentPool::Of<PooledMover>().slotBytes();
    int adjacent = 0;
    // The subtraction is unsigned: a mover at a lower address than the one before it wraps to a
    // huge value and simply doesn't count as adjacent. Fifty movers make 49 pairs, and the check
    // below lets two of them be apart.
    for (std::size_t i = 1; i < movers.size(); ++i)
        adjacent += reinterpret_cast<std::uintptr_t>(movers[i]) - reinterpret_cast<std::uintptr_t>(movers[i - 1]) == stride;
    EXPECT_GE(adjacent, 47) << "one chunk boundary at most among 50";
}

TEST_F(ComponentPools, DestroyedComponentsGiveTheirSlotsBackAndEveryWayOfMakingOneIsPooled) {
    ComponentPool& pool = ComponentPool::Of<PooledMover>();
    // The pool is reached by type and not through the world, so the counts are measured against
    // what is already live.
    const std::size_t before = pool.live();
    GameObject* object = Make();
    auto* mover = object->AddComponent<PooledMover>();
    EXPECT_EQ(pool.live(), before + 1);
    Object::DestroyImmediate(mover);
    EXPECT_EQ(pool.live(), before);
    // Only the address of the destroyed mover is compared. The new component stays alive, which is
    // why the factory's object below brings the count to before + 2.
    EXPECT_EQ(object->AddComponent<PooledMover>(), mover) << "the freed slot is the next one made";

    const ClassInfo* info = Registry::Find("PooledMover");
    ASSERT_TRUE(info && info->create);
    std::unique_ptr<Object> made = info->create();
    EXPECT_EQ(pool.live(), before + 2) << "the registry's factory makes it in the type's pool";
    // Deleting through a pointer to the base Object, without DestroyImmediate, must return the
    // slot as well.
    made.reset();
    EXPECT_EQ(pool.live(), before + 1);

    auto* huge = object->AddComponent<PooledHuge>();  // larger than a chunk shares: a chunk of its own
    huge->payload[39999] = 1;
    EXPECT_EQ(ComponentPool::Of<PooledHuge>().live(), 1u);
    Object::DestroyImmediate(huge);
    EXPECT_EQ(ComponentPool::Of<PooledHuge>().live(), 0u);
}
