/*
 * Checks how transforms combine through a hierarchy: world poses built from a parent's pose,
 * reparenting, lookup by path, rotation, and the change tracking that tells others a transform has
 * moved. Each test builds its own small set of objects through the world fixture, moves them and
 * reads the results back. The watch test is a single sequence in which every take empties the
 * list, so its steps depend on their order.
 */
#include "engine/core/Core.h"
#include "support/WorldFixture.h"

using namespace engine;

class Transforms : public testing_support::WorldTest {};

TEST_F(Transforms, ChildWorldPoseComposesParentPose) {
    auto* parent = Make("p");
    auto* child = Make("c");
    parent->transform().SetPosition({1, 0, 0});
    parent->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    parent->transform().SetLocalScale({2, 2, 2});
    // With false the child keeps its local pose. Its local offset (0, 0, 1) then scales to (0, 0,
    // 2), turns to (2, 0, 0) and shifts by the parent's position to (3, 0, 0).
    child->transform().SetParent(&parent->transform(), false);
    child->transform().SetLocalPosition({0, 0, 1});
    // Turning 90° about y takes +z to +x; scale 2 doubles the offset.
    EXPECT_EQ(child->transform().position(), (Vector3{3, 0, 0}));
    EXPECT_EQ(child->transform().forward(), (Vector3{1, 0, 0}));
    EXPECT_EQ(child->transform().lossyScale(), (Vector3{2, 2, 2}));
    // A point undoes position, rotation and scale: (3, 0, 0) becomes (2, 0, 0), then (0, 0, 2),
    // then (0, 0, 1). The directions below only turn, so they keep length 1 despite the parent's
    // scale of 2.
    EXPECT_EQ(parent->transform().InverseTransformPoint(child->transform().position()), (Vector3{0, 0, 1}));
    EXPECT_EQ(parent->transform().TransformDirection({0, 0, 1}), (Vector3{1, 0, 0}));
    EXPECT_EQ(parent->transform().InverseTransformDirection({1, 0, 0}), (Vector3{0, 0, 1}));
}

TEST_F(Transforms, ReparentingKeepsTheWorldPoseOrTheLocalPose) {
    auto* parent = Make("p");
    auto* child = Make("c");
    parent->transform().SetPosition({0, 5, 0});
    child->transform().SetPosition({1, 1, 1});
    // Keeping the world pose means the local one is recomputed: y becomes 1 - 5 = -4.
    child->transform().SetParent(&parent->transform(), true);
    EXPECT_EQ(child->transform().position(), (Vector3{1, 1, 1}));
    EXPECT_EQ(child->transform().localPosition(), (Vector3{1, -4, 1}));
    // Detaching with false keeps the local numbers, so (1, -4, 1) is now read as the world
    // position and the object jumps.
    child->transform().SetParent(nullptr, false);
    EXPECT_EQ(child->transform().position(), (Vector3{1, -4, 1}));
}

TEST_F(Transforms, CyclesAreRefusedAndChildrenFoundByPath) {
    auto* a = Make("a");
    auto* b = Make("b");
    auto* c = Make("c");
    b->transform().SetParent(&a->transform());
    c->transform().SetParent(&b->transform());
    LogCapture log;
    // c is already below a, so this would close a loop. The call logs one error and leaves a
    // without a parent.
    a->transform().SetParent(&c->transform());
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    // The path starts at a's children and leaves out a's own name. A bare "c" finds nothing
    // further down, because c is a grandchild.
    EXPECT_EQ(a->transform().Find("b/c"), &c->transform());
    EXPECT_EQ(&c->transform().root(), &a->transform());
    EXPECT_TRUE(c->transform().IsChildOf(a->transform()));
    EXPECT_EQ(a->transform().Find("c"), nullptr);
}

TEST_F(Transforms, MovingAParentChangesTheChildsVersion) {
    auto* parent = Make("p");
    auto* child = Make("c");
    child->transform().SetParent(&parent->transform());
    // Read after parenting, so the rise checked below can come only from the parent's move.
    auto before = child->transform().changeVersion();
    parent->transform().SetPosition({0, 1, 0});
    EXPECT_GT(child->transform().changeVersion(), before);
    EXPECT_EQ(child->transform().position(), (Vector3{0, 1, 0}));
}

TEST_F(Transforms, RotateAndLookAt) {
    auto* a = Make("a");
    a->transform().Rotate({0, 90, 0});
    EXPECT_EQ(a->transform().forward(), (Vector3{1, 0, 0}));
    // The target is a point, not a direction: seen from the origin, (0, 0, -10) gives a forward of
    // length 1 along -z.
    a->transform().LookAt({0, 0, -10});
    EXPECT_EQ(a->transform().forward(), (Vector3{0, 0, -1}));
    a->transform().SetLocalEulerAngles({0, -90, 0});
    // A negative angle reads back as its positive equivalent: -90 + 360 = 270.
    EXPECT_NEAR(a->transform().localEulerAngles().y, 270.0f, 1e-3f);
}

// A module's watch on transforms hears of every move once until it takes them, a parent's included, and lets go
// of a transform that is gone.
TEST_F(Transforms, WatchedTransformsAreListedOnceWhenTheyOrTheirParentsMove) {
    auto* parent = Make("p");
    auto* child = Make("c");
    child->transform().SetParent(&parent->transform(), false);
    auto* other = Make("o");
    TransformWatchList list;
    TransformWatch childWatch, otherWatch;
    // The number is the caller's own label, handed back in watch.id when the entry is taken.
    list.Watch(childWatch, child->transform(), 7);
    list.Watch(otherWatch, other->transform(), 8);
    auto taken = [&] {
        std::vector<std::uint32_t> ids;
        list.Take([&](TransformWatch& watch) { ids.push_back(watch.id); });
        return ids;
    };
    EXPECT_EQ(taken(), (std::vector<std::uint32_t>{7, 8})) << "a new watch is read once at first";
    EXPECT_TRUE(taken().empty()) << "nothing moved";

    child->transform().SetLocalPosition({1, 0, 0});
    child->transform().SetLocalRotation(Quaternion::Euler(0, 30, 0));
    // The child moves twice itself and once through its parent. The parent has no watch, so it
    // adds no entry of its own.
    parent->transform().SetPosition({0, 2, 0});
    EXPECT_EQ(taken(), (std::vector<std::uint32_t>{7})) << "three moves, one entry";

    list.Unwatch(otherWatch);
    other->transform().SetPosition({5, 0, 0});
    EXPECT_TRUE(taken().empty()) << "an unwatched transform is not heard";

    // This move must come before the destruction: it leaves an entry pending, which Take then
    // delivers with a null transform. A callback must therefore check the transform before using
    // it.
    child->transform().SetPosition({3, 0, 0});
    Object::DestroyImmediate(child);
    bool sawGone = false;
    list.Take([&](TransformWatch& watch) { sawGone = watch.id == 7 && watch.transform == nullptr; });
    EXPECT_TRUE(sawGone) << "a move before the transform went is taken with no transform";
    // The former parent's move must no longer reach the watch of the child that is gone.
    parent->transform().SetPosition({0, 0, 0});
    EXPECT_TRUE(taken().empty());
    list.Unwatch(childWatch);  // after its transform is gone: nothing to let go of
}
