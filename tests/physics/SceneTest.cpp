// The physics scene on its own: ids of colliders and bodies that outlive what they named, and changes
// attempted while the scene steps.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Log.h"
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

namespace {

// A ball on a body resting a hair deep in a floor, so the step it is locked in has a contact to resolve.
struct BallOnFloor {
    PhysicsScene scene;
    ColliderId floor, ball;
    BodyId body;
    BallOnFloor() {
        ShapeDesc slab;
        slab.size = {10, 1, 10};
        floor = scene.CreateCollider(slab, At({0, -0.5f, 0}));
        ShapeDesc sphere;
        sphere.kind = ShapeKind::Sphere;
        body = scene.CreateBody(At({0, 0.49f, 0}));
        ball = scene.CreateCollider(sphere, At({0, 0.49f, 0}));
        scene.AttachToBody(ball, body);
    }
};

void ExpectSameVector(Vector3 a, Vector3 b, const char* what) {
    EXPECT_FLOAT_EQ(a.x, b.x) << what;
    EXPECT_FLOAT_EQ(a.y, b.y) << what;
    EXPECT_FLOAT_EQ(a.z, b.z) << what;
}

// Everything a refused change could have touched, against a twin that was left alone.
void ExpectSameScene(const BallOnFloor& tried, const BallOnFloor& alone) {
    const PhysicsScene& a = tried.scene;
    const PhysicsScene& b = alone.scene;
    ASSERT_TRUE(a.IsValid(tried.floor) && a.IsValid(tried.ball) && a.IsValid(tried.body));
    EXPECT_EQ(a.GetBody(tried.ball), tried.body);
    ExpectSameVector(a.gravity(), b.gravity(), "gravity");
    EXPECT_FALSE(a.GetIgnoreLayerCollision(0, 0));
    EXPECT_FALSE(a.GetIgnoreCollision(tried.floor, tried.ball));
    EXPECT_EQ(a.GetSettings(tried.body).mass, b.GetSettings(alone.body).mass);
    EXPECT_EQ(a.GetSettings(tried.body).isKinematic, b.GetSettings(alone.body).isKinematic);
    ExpectSameVector(a.GetBounds(tried.floor).center, b.GetBounds(alone.floor).center, "floor centre");
    ExpectSameVector(a.GetBounds(tried.floor).size(), b.GetBounds(alone.floor).size(), "floor size");
    ExpectSameVector(a.GetBounds(tried.ball).size(), b.GetBounds(alone.ball).size(), "ball size");
    ExpectSameVector(a.GetBodyPose(tried.body).position, b.GetBodyPose(alone.body).position, "body position");
    ExpectSameVector(a.GetVelocity(tried.body), b.GetVelocity(alone.body), "velocity");
    ExpectSameVector(a.GetAngularVelocity(tried.body), b.GetAngularVelocity(alone.body), "angular velocity");
    EXPECT_EQ(a.IsSleeping(tried.body), b.IsSleeping(alone.body));
    ASSERT_EQ(a.contactEvents().size(), b.contactEvents().size());
    for (size_t i = 0; i < a.contactEvents().size(); ++i) {
        EXPECT_EQ(a.contactEvents()[i].phase, b.contactEvents()[i].phase);
        EXPECT_EQ(a.contactEvents()[i].trigger, b.contactEvents()[i].trigger);
    }
}

}  // namespace

// Mid-step, a destroyed body or collider would pull its Bullet object out from under the broadphase and the
// contact manifolds, and a new one would move the pools being walked. Each change is refused, named in the
// error, and leaves the scene stepping exactly as one nobody touched.
TEST(SceneLock, EveryChangeDuringTheStepIsRefusedByName) {
    struct Case {
        const char* operation;
        std::function<void(BallOnFloor&)> call;
    };
    const Vector3 up{0, 1, 0};
    const Case cases[] = {
        {"CreateCollider",
         [](BallOnFloor& s) { EXPECT_FALSE(s.scene.CreateCollider(UnitBox(), At({3, 0, 0})).valid()); }},
        {"DestroyCollider", [](BallOnFloor& s) { s.scene.DestroyCollider(s.floor); }},
        {"SetShape",
         [](BallOnFloor& s) {
             ShapeDesc big;
             big.kind = ShapeKind::Sphere;
             big.radius = 2;
             s.scene.SetShape(s.ball, big);
         }},
        {"SetColliderPose", [](BallOnFloor& s) { s.scene.SetColliderPose(s.floor, At({0, -3, 0})); }},
        {"SetLayer", [](BallOnFloor& s) { s.scene.SetLayer(s.floor, 5); }},
        {"SetTrigger", [](BallOnFloor& s) { s.scene.SetTrigger(s.floor, true); }},
        {"SetEnabled", [](BallOnFloor& s) { s.scene.SetEnabled(s.floor, false); }},
        {"AttachToBody", [](BallOnFloor& s) { s.scene.AttachToBody(s.ball, {}); }},
        {"CreateBody", [](BallOnFloor& s) { EXPECT_FALSE(s.scene.CreateBody(At({3, 0, 0})).valid()); }},
        {"DestroyBody", [](BallOnFloor& s) { s.scene.DestroyBody(s.body); }},
        {"SetSettings",
         [](BallOnFloor& s) {
             BodySettings heavy;
             heavy.mass = 50;
             heavy.isKinematic = true;
             s.scene.SetSettings(s.body, heavy);
         }},
        {"SetBodyPose", [&](BallOnFloor& s) { s.scene.SetBodyPose(s.body, up * 5, {}); }},
        {"MoveBody", [&](BallOnFloor& s) { s.scene.MoveBody(s.body, up * 5, {}); }},
        {"SetVelocity", [&](BallOnFloor& s) { s.scene.SetVelocity(s.body, up * 5); }},
        {"SetAngularVelocity", [&](BallOnFloor& s) { s.scene.SetAngularVelocity(s.body, up * 5); }},
        {"AddForce", [&](BallOnFloor& s) { s.scene.AddForce(s.body, up * 5, ForceKind::Impulse); }},
        {"AddForceAtPosition",
         [&](BallOnFloor& s) { s.scene.AddForceAtPosition(s.body, up * 5, {0.5f, 0, 0}, ForceKind::Impulse); }},
        {"AddTorque", [&](BallOnFloor& s) { s.scene.AddTorque(s.body, up * 5, ForceKind::Impulse); }},
        {"AddExplosionForce",
         [](BallOnFloor& s) { s.scene.AddExplosionForce(s.body, 50, {0, -1, 0}, 0, 0, ForceKind::Impulse); }},
        {"Sleep", [](BallOnFloor& s) { s.scene.Sleep(s.body); }},
        {"WakeUp", [](BallOnFloor& s) { s.scene.WakeUp(s.body); }},
        {"SetGravity", [&](BallOnFloor& s) { s.scene.SetGravity(up * 10); }},
        {"IgnoreLayerCollision", [](BallOnFloor& s) { s.scene.IgnoreLayerCollision(0, 0); }},
        {"IgnoreCollision", [](BallOnFloor& s) { s.scene.IgnoreCollision(s.floor, s.ball); }},
        {"Step", [](BallOnFloor& s) { s.scene.Step(0.02f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        BallOnFloor tried, alone;
        int probed = 0;
        tried.scene.SetStepProbe([&] {
            ++probed;
            c.call(tried);
        });
        alone.scene.SetStepProbe([] {});
        LogCapture log;
        tried.scene.Step(0.02f);
        alone.scene.Step(0.02f);
        EXPECT_EQ(probed, 1);
        EXPECT_EQ(log.Count("Physics." + std::string(c.operation) + " cannot be called during the physics step",
                            LogLevel::Error),
                  1);
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
        ExpectSameScene(tried, alone);
        // And it keeps stepping the same afterwards.
        tried.scene.SetStepProbe({});
        alone.scene.SetStepProbe({});
        for (int i = 0; i < 20; ++i) {
            tried.scene.Step(0.02f);
            alone.scene.Step(0.02f);
        }
        ExpectSameScene(tried, alone);
    }
}

// Reports are read after the step returns: what their handlers change then (destroying what was hit, say)
// goes through, with no error.
TEST(SceneLock, ChangesAfterTheStepGoThrough) {
    BallOnFloor s;
    LogCapture log;
    s.scene.Step(0.02f);
    ASSERT_FALSE(s.scene.contactEvents().empty());
    for (const ContactEvent& e : s.scene.contactEvents())
        if (e.a == s.ball || e.b == s.ball) s.scene.DestroyBody(s.body);
    EXPECT_FALSE(s.scene.IsValid(s.body));
    EXPECT_FALSE(s.scene.GetBody(s.ball).valid());
    EXPECT_TRUE(s.scene.CreateCollider(UnitBox(), At({3, 0, 0})).valid());
    s.scene.Step(0.02f);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}
