// The physics scene on its own: ids of colliders and bodies that outlive what they named.
#include <gtest/gtest.h>

#include "engine/physics/PhysicsScene.h"

using namespace engine;
using namespace engine::physics;

namespace {

ShapeDesc UnitBox() { return {}; }

Pose At(Vector3 position) {
    Pose pose;
    pose.position = position;
    return pose;
}

}  // namespace

// A slot is reused after a destroy; the id of what was there before must not reach the newcomer.
TEST(SceneIds, AColliderIdStaysDeadWhenItsSlotIsReused) {
    PhysicsScene scene;
    int first = 0, second = 0;
    const ColliderId old = scene.CreateCollider(UnitBox(), {}, &first);
    scene.DestroyCollider(old);
    const ColliderId now = scene.CreateCollider(UnitBox(), At({5, 0, 0}), &second);
    ASSERT_EQ(now.index, old.index);
    EXPECT_NE(now.generation, old.generation);

    EXPECT_FALSE(scene.IsValid(old));
    EXPECT_EQ(scene.GetUser(old), nullptr);
    scene.SetLayer(old, 7);
    scene.SetColliderPose(old, At({-5, 0, 0}));
    scene.DestroyCollider(old);

    ASSERT_TRUE(scene.IsValid(now));
    EXPECT_EQ(scene.GetUser(now), &second);
    EXPECT_FLOAT_EQ(scene.GetBounds(now).center.x, 5.0f);
    std::vector<ColliderId> found;
    scene.OverlapSphere({5, 0, 0}, 0.1f, QueryFilter{1u << 0, true}, found);
    EXPECT_EQ(found, std::vector<ColliderId>{now});  // still on layer 0
}

TEST(SceneIds, ABodyIdStaysDeadWhenItsSlotIsReused) {
    PhysicsScene scene;
    int first = 0, second = 0;
    const BodyId old = scene.CreateBody({}, {}, &first);
    scene.DestroyBody(old);
    const BodyId now = scene.CreateBody(At({0, 3, 0}), {}, &second);
    ASSERT_EQ(now.index, old.index);
    EXPECT_NE(now.generation, old.generation);

    EXPECT_FALSE(scene.IsValid(old));
    EXPECT_EQ(scene.GetUser(old), nullptr);
    scene.SetVelocity(old, {1, 0, 0});
    scene.SetBodyPose(old, {9, 9, 9}, {});
    scene.DestroyBody(old);

    ASSERT_TRUE(scene.IsValid(now));
    EXPECT_EQ(scene.GetUser(now), &second);
    EXPECT_FLOAT_EQ(scene.GetBodyPose(now).position.y, 3.0f);
    EXPECT_FLOAT_EQ(scene.GetVelocity(now).x, 0.0f);

    // A collider attached through the stale id stays static.
    const ColliderId box = scene.CreateCollider(UnitBox(), {});
    scene.AttachToBody(box, old);
    EXPECT_FALSE(scene.GetBody(box).valid());
    scene.AttachToBody(box, now);
    EXPECT_EQ(scene.GetBody(box), now);
}
