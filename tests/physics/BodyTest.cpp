// Rigid bodies: gravity, force modes, explosion falloff, sleeping, kinematic following, drag, constraints.
#include <cmath>

#include "physics/PhysicsFixture.h"

using namespace engine;
using physics_test::PhysicsTest;

// Builds small scenes, advances them in fixed steps of 0.02 s and compares the poses and
// velocities of bodies with values worked out by hand. Transform and body are two copies of one
// pose: a step or a body setter writes the body's pose to the transform, and a transform moved by
// the test is taken up by the body, so many tests read both. Floating supplies bodies free of
// gravity, and the parameterised suites derive from this fixture to run one scenario over a table
// of cases.
class Bodies : public PhysicsTest {
protected:
    // Without gravity a velocity changes only by what the test applies. At the default mass of 1
    // an impulse and the velocity change it causes are the same number.
    Rigidbody* Floating(const std::string& name, Vector3 position, float mass = 1.0f) {
        Rigidbody* rb = Body(Sphere(name, position), mass);
        rb->useGravity = false;
        return rb;
    }
};

TEST_F(Bodies, NestedBodiesEachKeepTheirOwnMotion) {
    // The child registers first, so a naive write-back would move it with its parent afterwards.
    GameObject* child = Box("child", {0, 10, 0});
    Rigidbody* childBody = Body(child);
    GameObject* parent = Box("parent", {5, 10, 0});
    Body(parent)->useGravity = false;
    child->transform().SetParent(&parent->transform());
    parent->GetComponent<Rigidbody>()->SetVelocity({0, 0, 2});
    // 50 steps are 1 s, so the parent at 2 units a second ends at z = 2. The child falls 9.81 ×
    // 0.0004 × 1275 ≈ 5.0 in that time, to y ≈ 5.0, well below the limit of 6.
    PhysicsSteps(50);
    EXPECT_NEAR(parent->transform().position().z, 2.0f, 1e-3f);
    EXPECT_NEAR(child->transform().position().z, 0.0f, 1e-3f) << "the parent's motion is not the child's";
    EXPECT_NEAR(child->transform().position().y, childBody->position().y, 1e-4f);
    EXPECT_LT(child->transform().position().y, 6.0f);
}

TEST_F(Bodies, FallUnderGravityAndWriteTheirPoseBack) {
    Rigidbody* rb = Body(Box("crate", {0, 10, 0}));
    Rigidbody* floating = Floating("balloon", {5, 10, 0});
    EXPECT_EQ(Physics::gravity(), Vector3(0, -9.81f, 0));
    const int steps = 50;
    PhysicsSteps(steps);
    // Velocity first, then position, each step: y0 − g·dt²·n(n + 1)/2.
    const float expected = 10.0f - 9.81f * 0.02f * 0.02f * steps * (steps + 1) / 2.0f;
    EXPECT_NEAR(rb->transform().position().y, expected, 0.01f);
    EXPECT_NEAR(rb->velocity().y, -9.81f, 0.01f);
    EXPECT_EQ(floating->transform().position(), Vector3(5, 10, 0));
    Physics::SetGravity({0, 0, 0});
    const float y = rb->position().y;
    // The crate keeps the 9.81 units a second it has gained and drops 0.1962 in each of the 10
    // steps, 1.962 in all.
    PhysicsSteps(10);
    EXPECT_NEAR(rb->position().y, y - 10 * 0.02f * 9.81f, 0.01f) << "no gravity: the speed stays";
}

// Expected x velocities for a push of 10 on mass 2. Force gives 10 / 2 × 0.02 = 0.1 and
// Acceleration, which ignores mass, 10 × 0.02 = 0.2, both only once a step has run. Impulse gives
// 10 / 2 = 5 and VelocityChange 10, both at once.
struct ForceCase {
    ForceMode mode;
    float velocityAtOnce;      // after AddForce, before the step
    float velocityAfterStep;
};
class ForceModes : public Bodies, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModes, ChangeVelocityByMassAndTime) {
    Rigidbody* rb = Floating("ball", {0, 0, 0}, 2.0f);
    rb->AddForce({10, 0, 0}, GetParam().mode);
    EXPECT_NEAR(rb->velocity().x, GetParam().velocityAtOnce, 1e-4f);
    PhysicsSteps(1);
    EXPECT_NEAR(rb->velocity().x, GetParam().velocityAfterStep, 1e-4f);
    // Nothing is added before this second step, so a force that was kept instead of cleared would
    // show as a further gain.
    PhysicsSteps(1);
    EXPECT_NEAR(rb->velocity().x, GetParam().velocityAfterStep, 1e-4f) << "forces last one step";
}

// Mass 2, step 0.02 s, a vector of 10.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModes,
                         ::testing::Values(ForceCase{ForceMode::Force, 0, 0.1f},
                                           ForceCase{ForceMode::Acceleration, 0, 0.2f},
                                           ForceCase{ForceMode::Impulse, 5, 5},
                                           ForceCase{ForceMode::VelocityChange, 10, 10}));

struct ExplosionCase {
    Vector3 position;
    // How far the explosion's centre is lowered for the direction of the push. The strength still
    // uses the distance to the centre as given.
    float upwards;
    Vector3 velocity;  // after an explosion of 10 at the origin, radius 10, as a velocity change
};
class ExplosionFalloff : public Bodies, public ::testing::WithParamInterface<ExplosionCase> {};

// The expected speed is 10 × (1 − distance / 10): 7.5 at 2.5, 1 at 9 and nothing at 11, beyond the
// radius. The velocity change takes effect at once, so no step is needed before reading it.
TEST_P(ExplosionFalloff, FallsLinearlyToNothingAtTheRadius) {
    Rigidbody* rb = Floating("crate", GetParam().position);
    rb->AddExplosionForce(10, {0, 0, 0}, 10, GetParam().upwards, ForceMode::VelocityChange);
    EXPECT_LT((rb->velocity() - GetParam().velocity).magnitude(), 1e-3f);
}

// In the last case the strength comes from the real distance, 10 × (1 − 5 / 10) = 5. Measured from
// the lowered centre the distance would be 7.07 and the speed only 2.93.
INSTANTIATE_TEST_SUITE_P(
    Distances, ExplosionFalloff,
    ::testing::Values(ExplosionCase{{2.5f, 0, 0}, 0, {7.5f, 0, 0}}, ExplosionCase{{0, 0, -5}, 0, {0, 0, -5}},
                      ExplosionCase{{9, 0, 0}, 0, {1, 0, 0}}, ExplosionCase{{11, 0, 0}, 0, {0, 0, 0}},
                      // Lowering the centre by 5 tilts the push 45° upward.
                      ExplosionCase{{5, 0, 0}, 5, Vector3(5, 5, 0).normalized() * 5.0f}));

TEST_F(Bodies, ExplosionForceSkipsKinematicBodies) {
    Rigidbody* rb = Floating("crate", {1, 0, 0});
    rb->isKinematic = true;
    // A dynamic body at distance 1 would get a speed of 9 here.
    rb->AddExplosionForce(10, {0, 0, 0}, 10, 0, ForceMode::VelocityChange);
    EXPECT_EQ(rb->velocity(), Vector3(0, 0, 0));
}

TEST_F(Bodies, SleepUntilWokenAndFallAsleepAtRest) {
    Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody* resting = Body(Box("resting", {0, 0.5f, 0}));
    Rigidbody* held = Body(Box("held", {5, 5, 0}));
    held->Sleep();
    EXPECT_TRUE(held->IsSleeping());
    PhysicsSteps(10);
    EXPECT_EQ(held->transform().position(), Vector3(5, 5, 0)) << "a sleeping body does not fall";
    // The impulse has to wake the body by itself; the explicit WakeUp is tried separately, after a
    // second Sleep.
    held->AddForce({0, 1, 0}, ForceMode::Impulse);
    EXPECT_FALSE(held->IsSleeping()) << "a force wakes it";
    held->Sleep();
    held->WakeUp();
    EXPECT_FALSE(held->IsSleeping());
    // 3 s give the resting box time to settle and fall asleep without any call to Sleep. Its
    // centre stays at 0.5, half its height above the floor's top at y = 0.
    PhysicsSteps(150);
    EXPECT_TRUE(resting->IsSleeping()) << "a body at rest falls asleep on its own";
    EXPECT_NEAR(resting->position().y, 0.5f, 0.02f);
}

TEST_F(Bodies, KinematicBodiesFollowTheirTransformAndPushOthers) {
    Rigidbody* wall = Body(Box("wall", {-2, 0, 0}, {1, 3, 3}));
    wall->isKinematic = true;
    Rigidbody* ball = Floating("ball", {0, 0, 0});
    wall->AddForce({100, 0, 0}, ForceMode::Impulse);
    // The wall advances 0.05 a step, 2.5 units a second, from x = −2 to 0.5. Its front face ends
    // at 0.5 + 0.5 = 1, so a ball that was not pushed would be left inside or behind it.
    for (int i = 1; i <= 50; ++i) {
        wall->transform().SetPosition({-2.0f + 0.05f * i, 0, 0});
        PhysicsSteps(1);
    }
    EXPECT_NEAR(wall->position().x, 0.5f, 1e-4f) << "it goes where its transform goes, not where forces push";
    EXPECT_GT(ball->transform().position().x, 0.9f) << "the ball was pushed ahead of the wall";
    // The other direction of the pose exchange: MovePosition sets a target on the body, and the
    // next step carries both body and transform there.
    wall->MovePosition({3, 0, 0});
    PhysicsSteps(1);
    EXPECT_NEAR(wall->transform().position().x, 3.0f, 1e-4f) << "a moved body writes its pose back";
}

TEST_F(Bodies, FastSmallBodiesDoNotPassThroughThinWalls) {
    Box("wall", {0, 0, 5}, {4, 4, 0.1f});
    Rigidbody* pellet = Floating("pellet", {0, 0, 0});
    pellet->GetComponent<SphereCollider>()->radius = 0.05f;
    // From z = 0 the plain step positions would be 2, 4 and 6, none of them inside the wall, which
    // spans 4.95 to 5.05. Testing overlaps only at the end of a step would miss it.
    pellet->SetVelocity({0, 0, 100});  // 2 units a step
    PhysicsSteps(10);
    EXPECT_LT(pellet->transform().position().z, 5.0f);
    // Nor through a mesh floor, which has no thickness at all.
    auto plane = NewMesh("plane");
    FillPrimitiveMesh(*plane, PrimitiveType::Plane);
    MeshObject("floor", plane, {20, -10, 0});
    Rigidbody* stone = Body(Sphere("stone", {20, 0, 0}, 0.1f));
    stone->SetVelocity({0, -60, 0});
    PhysicsSteps(20);
    // The floor lies at y = −10 and the stone's radius is 0.1, so it rests at −9.9. At 60 units a
    // second it moves at least 1.2 a step, many times its own size.
    EXPECT_NEAR(stone->transform().position().y, -9.9f, 0.05f);
}

// A body arriving at 30 units a step (0.6 a step) on a floor or a wall.
enum class Arrival { BoxFloor, MeshFloor, Terrain, Wall };
struct ArrivalCase {
    const char* name;
    bool capsule;  // else a unit box
    Arrival onto;
};
class FastArrivals : public Bodies, public ::testing::WithParamInterface<ArrivalCase> {};

// Runs the real body beside a simple model of the same body with no surface in its way. From the
// first step in which the model reaches the contact distance, the real body must be at that
// distance and stay there. Before that it must not come closer than the contact allows.
TEST_P(FastArrivals, StopAtTheContactOnTheirFirstStepThere) {
    const ArrivalCase& c = GetParam();
    const bool wall = c.onto == Arrival::Wall;
    if (c.onto == Arrival::BoxFloor) Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    if (c.onto == Arrival::Wall) Box("wall", {0.5f, 0, 0}, {1, 10, 10});  // its face at x = 0
    if (c.onto == Arrival::MeshFloor) {
        auto plane = NewMesh("plane");
        FillPrimitiveMesh(*plane, PrimitiveType::Plane);
        MeshObject("floor", plane);
    }
    if (c.onto == Arrival::Terrain) {
        auto data = std::make_shared<TerrainData>();
        // The collider is given a raw pointer and the local shared_ptr ends with this block, so
        // the data is handed to the world first.
        world.AddAsset(data);
        data->SetHeightmapResolution(3);
        data->SetSize({20, 4, 20});
        GameObject* terrain = Make("terrain");
        terrain->transform().SetPosition({-10, 0, -10});  // flat at y = 0
        terrain->AddComponent<TerrainCollider>()->terrainData = data.get();
    }
    // Distance of the body's centre from the surface, and where it comes to rest.
    auto gap = [&](Vector3 p) { return wall ? -p.x : p.y; };
    const float rest = c.capsule ? 1.0f : 0.5f;  // half the capsule's height (the wall meets its side: 0.5)
    const float restGap = wall ? 0.5f : rest;
    GameObject* o = Make(c.capsule ? "capsule" : "box");
    // At 0.6 a step a body without gravity has covered 3.0 after five steps and has 0.1 left. A
    // full sixth step would carry it 0.5 beyond the contact.
    const float start = restGap + 3.1f;  // reached halfway through the sixth step
    o->transform().SetPosition(wall ? Vector3(-start, 0, 0.3f) : Vector3(0.3f, start, 0.2f));
    if (c.capsule) o->AddComponent<CapsuleCollider>();
    else o->AddComponent<BoxCollider>();
    Rigidbody* rb = Body(o);
    // A body that tipped over would change its centre's distance from the surface, and the
    // expected rest distance would no longer hold.
    rb->SetFreezeRotation(true);
    rb->useGravity = !wall;
    const Vector3 travel = wall ? Vector3(1, 0, 0) : Vector3(0, -1, 0);
    rb->SetVelocity(travel * 30.0f);
    // Where it would be without the surface (velocity first, then position, as the integrator does).
    float freeGap = start, freeSpeed = 30.0f;
    bool arrived = false;
    for (int step = 1; step <= 40; ++step) {
        PhysicsSteps(1);
        // Gravity is off for the wall cases, so their model keeps a constant 30. For the floors
        // the speed grows by 0.1962 a step, before the position moves.
        if (!wall) freeSpeed += 9.81f * 0.02f;
        freeGap -= freeSpeed * 0.02f;
        const float now = gap(o->transform().position());
        EXPECT_GT(now, restGap - 0.01f) << c.name << ": buried at step " << step;
        // Once true this stays true, since the model only goes deeper. The check therefore also
        // catches a body that bounces or creeps away later; the arrived flag just picks the
        // message.
        if (freeGap <= restGap) {
            EXPECT_NEAR(now, restGap, 0.01f) << c.name << (arrived ? ": moved off the contact at step "
                                                                  : ": not at the contact on the first step there, ")
                                             << step;
            arrived = true;
        }
    }
    EXPECT_LT(rb->velocity().magnitude(), 0.05f) << c.name << ": at rest, without a bounce";
}

INSTANTIATE_TEST_SUITE_P(Shapes, FastArrivals,
                         ::testing::Values(ArrivalCase{"capsule_on_box_floor", true, Arrival::BoxFloor},
                                           ArrivalCase{"box_on_box_floor", false, Arrival::BoxFloor},
                                           ArrivalCase{"capsule_on_mesh_floor", true, Arrival::MeshFloor},
                                           ArrivalCase{"box_on_mesh_floor", false, Arrival::MeshFloor},
                                           ArrivalCase{"capsule_on_terrain", true, Arrival::Terrain},
                                           ArrivalCase{"box_on_terrain", false, Arrival::Terrain},
                                           ArrivalCase{"capsule_into_wall", true, Arrival::Wall},
                                           ArrivalCase{"box_into_wall", false, Arrival::Wall}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bodies, PuttingABuriedBodyToSleepMovesItOutFirst) {
    // A landing may end a step with the body a little in the ground; asleep, it would stay there.
    Box("floor", {0, -0.5f, 0}, {40, 1, 40});
    Box("wall", {5.5f, 2, 0}, {1, 4, 4});  // its face at x = 5
    auto plane = NewMesh("plane");
    FillPrimitiveMesh(*plane, PrimitiveType::Plane);
    MeshObject("mesh floor", plane, {0, 1, 10});
    // Each case gives a starting pose inside the geometry and the nearest free pose. The last box
    // reaches 0.1 into the wall (4.6 + 0.5 = 5.1) and 0.1 into the floor, so it has to be
    // corrected along both axes.
    struct Case {
        const char* what;
        bool capsule;
        Vector3 buried, rest;
    };
    const Case cases[] = {
        {"a capsule in the floor", true, {0, 0.85f, 0}, {0, 1, 0}},
        {"a box in a mesh floor", false, {0.3f, 1.4f, 10.2f}, {0.3f, 1.5f, 10.2f}},
        {"a box in the floor and the wall", false, {4.6f, 0.4f, 0}, {4.5f, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        GameObject* o = Make(c.what);
        o->transform().SetPosition(c.buried);
        if (c.capsule) o->AddComponent<CapsuleCollider>();
        else o->AddComponent<BoxCollider>();
        Rigidbody* rb = Body(o);
        rb->SetFreezeRotation(true);
        // Sleep itself does the correction, so the pose is checked before any step runs. The ten
        // steps further down then show that the sleeping body stays put.
        rb->Sleep();
        EXPECT_TRUE(rb->IsSleeping()) << c.what;
        EXPECT_LT((rb->position() - c.rest).magnitude(), 0.015f) << c.what;
        EXPECT_EQ(o->transform().position(), rb->position()) << c.what << ": the transform follows";
        PhysicsSteps(10);
        EXPECT_TRUE(rb->IsSleeping()) << c.what;
        EXPECT_LT((o->transform().position() - c.rest).magnitude(), 0.015f) << c.what;
        Object::DestroyImmediate(o);
    }
    // Wedged between two walls it cannot be freed: it stays awake for the solver, at rest.
    Box("left", {19.9f, 0.5f, 0}, {1, 1, 1});
    Box("right", {21.1f, 0.5f, 0}, {1, 1, 1});
    // The gap between the blocks runs from x = 20.4 to 20.6, but the box is 1 wide and overlaps
    // each by 0.4, so leaving one means going deeper into the other. It is created above them and
    // then moved down between them.
    Rigidbody* wedged = Body(Box("wedged", {20.5f, 2.5f, 0}, {1, 1, 1}));
    wedged->transform().SetPosition({20.5f, 0.5f, 0});
    wedged->SetVelocity({0, -1, 0});
    wedged->Sleep();
    EXPECT_FALSE(wedged->IsSleeping());
    EXPECT_EQ(wedged->position(), Vector3(20.5f, 0.5f, 0)) << "left where it was";
    // Sleep cleared the downward speed even though the body could not be put to sleep.
    EXPECT_EQ(wedged->velocity(), Vector3(0, 0, 0));
}

TEST_F(Bodies, MovingADynamicBodysTransformTeleportsIt) {
    Rigidbody* rb = Floating("ball", {0, 0, 0});
    rb->SetVelocity({1, 0, 0});
    rb->transform().SetPosition({10, 0, 0});
    PhysicsSteps(1);
    // The teleport keeps the velocity: 10 + 1 × 0.02 = 10.02.
    EXPECT_NEAR(rb->transform().position().x, 10.02f, 1e-4f);
    rb->SetPosition({-4, 0, 0});
    EXPECT_EQ(rb->transform().position(), Vector3(-4, 0, 0));
    // The query finds the ball at its new place without a step in between.
    EXPECT_TRUE(Physics::CheckSphere({-4, 0, 0}, 0.1f));
    // A body made and moved before any step: its collider goes along, not off by the move.
    Rigidbody* fresh = Floating("fresh", {30, 0, 0});
    fresh->transform().SetPosition({40, 0, 0});
    EXPECT_TRUE(Physics::CheckSphere({40, 0, 0}, 0.1f));
    // x = 50 is where the collider would be if the move of 10 units were applied to it twice.
    EXPECT_FALSE(Physics::CheckSphere({50, 0, 0}, 0.1f));
}

TEST_F(Bodies, DragSlowsTheBody) {
    Rigidbody* rb = Floating("ball", {0, 0, 0});
    rb->drag = 1;
    rb->SetVelocity({10, 0, 0});
    PhysicsSteps(50);
    // Each step multiplies the speed by 1 − drag × dt = 0.98, which leaves about 3.64 after 50
    // steps. Continuous decay, 10 / e ≈ 3.68, would fall outside the tolerance.
    EXPECT_NEAR(rb->velocity().x, 10.0f * std::pow(0.98f, 50.0f), 1e-2f);
}

TEST_F(Bodies, FrozenRotationKeepsTheBodyUpright) {
    Rigidbody* rb = Floating("ball", {0, 0, 0});
    rb->SetFreezeRotation(true);
    EXPECT_TRUE(rb->freezeRotation());
    rb->AddTorque({0, 0, 50}, ForceMode::Impulse);
    PhysicsSteps(10);
    EXPECT_EQ(rb->angularVelocity(), Vector3(0, 0, 0));
    EXPECT_EQ(rb->transform().rotation(), Quaternion::identity());
    rb->SetFreezeRotation(false);
    // The same torque as before now turns the body, so it was the freeze that held it and not the
    // size of the torque.
    rb->AddTorque({0, 0, 50}, ForceMode::Impulse);
    PhysicsSteps(1);
    EXPECT_GT(rb->angularVelocity().z, 0.1f);
}

TEST_F(Bodies, AnOffCentreImpulseMovesAndTurns) {
    Rigidbody* rb = Floating("ball", {0, 0, 0});
    // The lever arm along x is at right angles to the push along z, so the impulse adds spin as
    // well as the full linear speed of 1 / 1. Both can be read without a step.
    rb->AddForceAtPosition({0, 0, 1}, {1, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-4f);
    EXPECT_GT(rb->angularVelocity().magnitude(), 0.1f);
    rb->SetFreezeRotation(true);
    // Clears the spin from the first impulse, so that any spin read below would have to come from
    // the second one.
    rb->SetAngularVelocity({0, 0, 0});
    rb->AddForceAtPosition({0, 0, 1}, {1, 0, 0}, ForceMode::Impulse);
    EXPECT_EQ(rb->angularVelocity(), Vector3(0, 0, 0));
}

TEST_F(Bodies, CopiesOfATemplateCollideWithTheirOwnFields) {
    GameObject* floor = Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    (void)floor;
    GameObject* crate = Box("crate", {0, 1, 0}, {2, 2, 2});
    Body(crate, 3.0f);
    GameObject* copy = Object::Instantiate(*crate, Vector3(5, 1, 0), Quaternion::identity());
    auto* box = copy->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->size, Vector3(2, 2, 2));
    EXPECT_FLOAT_EQ(copy->GetComponent<Rigidbody>()->mass, 3.0f);
    PhysicsSteps(60);
    // With a default unit box in place of the copied size, the copy would sink until its centre
    // was at 0.5.
    EXPECT_NEAR(copy->transform().position().y, 1.0f, 0.05f) << "it rests on its 2-unit box";
}

TEST_F(Bodies, UnusableValuesAreRefusedWithAnError) {
    Rigidbody* rb = Floating("ball", {0, 0, 0});
    LogCapture capture;
    const float nan = std::nanf("");
    rb->AddForce({nan, 0, 0}, ForceMode::Impulse);
    rb->SetVelocity({0, std::numeric_limits<float>::infinity(), 0});
    // The step runs before the errors are counted, and the three refused values, force, velocity
    // and mass, must give exactly one error each.
    rb->mass = -3;
    PhysicsSteps(1);
    EXPECT_EQ(rb->velocity(), Vector3(0, 0, 0));
    EXPECT_EQ(rb->transform().position(), Vector3(0, 0, 0));
    EXPECT_EQ(capture.CountLevel(LogLevel::Error), 3);
    EXPECT_FALSE(Physics::Raycast({nan, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(Physics::OverlapSphere({0, nan, 0}, 1).empty());
    // A second body on the same object is refused; the first keeps working.
    rb->gameObject().AddComponent<Rigidbody>();
    EXPECT_EQ(capture.Count("already has a body", LogLevel::Error), 1);
    // VelocityChange does not depend on mass, so the result is 1 whatever became of the refused
    // mass.
    rb->AddForce({1, 0, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);
}

TEST_F(Bodies, MeshesWithBadIndicesAreReportedByName) {
    auto mesh = NewMesh("broken");
    mesh->vertices = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // Index 9 is beyond the three vertices, so the second triangle is unusable. The first is
    // valid, and the ray below passes through it at (0.2, 0.6).
    mesh->SetTriangles({0, 1, 2, 0, 1, 9});
    LogCapture capture;
    MeshObject("prop", mesh);
    EXPECT_TRUE(Physics::Raycast({0.2f, 0.6f, -1}, {0, 0, 1})) << "the good triangle still collides";
    EXPECT_EQ(capture.Count("'broken'", LogLevel::Error), 1);
}

TEST_F(Bodies, SlideOverAMeshFloorWithoutHoppingOrCatchingAtItsInnerEdges) {
    auto plane = NewMesh("plane");
    FillPrimitiveMesh(*plane, PrimitiveType::Plane);  // 200 triangles
    MeshObject("floor", plane);
    struct Slider {
        GameObject* object;
        Rigidbody* body;
        float restingY;
    };
    // At 20 units a second the bodies are swept each step: the sweep must not catch on the edges between the
    // triangles, not even while the bodies are still a little deep in the floor, as after a landing.
    struct Run {
        float speed, buried;
    };
    // The bodies cover 0.12 or 0.4 a step, and the step count is chosen for about 7 units of
    // travel: 58 steps reach x ≈ 2.46 and 17 steps x ≈ 2.3, both past the limit of 2.
    for (Run run : {Run{6, 0}, Run{20, 0}, Run{20, 0.04f}}) {
        std::vector<Slider> sliders;
        for (int kind = 0; kind < 2; ++kind) {
            GameObject* o = Make(kind == 0 ? "box" : "capsule");
            o->transform().SetPosition({-4.5f, kind == 0 ? 0.5f : 1.0f, 3.0f * kind - 1.5f});
            if (kind == 0) o->AddComponent<BoxCollider>();
            else o->AddComponent<CapsuleCollider>();
            Rigidbody* rb = Body(o);
            rb->SetFreezeRotation(true);
            sliders.push_back({o, rb, 0});
        }
        // Settling first gives the height the solver really rests at, and the later checks compare
        // with that. The burying offset is applied after it is recorded.
        PhysicsSteps(20);
        for (Slider& s : sliders) {
            s.restingY = s.object->transform().position().y;
            s.body->SetPosition(s.body->position() - Vector3(0, run.buried, 0));
        }
        const std::string what = std::to_string(run.speed) + (run.buried > 0 ? ", buried" : "");
        const int steps = static_cast<int>(7.0f / (run.speed * 0.02f));
        for (int i = 0; i < steps; ++i) {
            for (Slider& s : sliders) {
                // Only x is imposed again, to make up for friction. Keeping y and z leaves a hop
                // or a sideways kick visible to the checks.
                Vector3 v = s.body->velocity();
                s.body->SetVelocity({run.speed, v.y, v.z});
            }
            PhysicsSteps(1);
            for (Slider& s : sliders) {
                EXPECT_LT(std::fabs(s.object->transform().position().y - s.restingY), run.buried + 0.01f)
                    << s.object->name << " at " << what << ", step " << i;
                EXPECT_LT(s.body->velocity().y, 0.2f) << s.object->name << " at " << what << ", step " << i;
            }
        }
        for (Slider& s : sliders) {
            EXPECT_GT(s.object->transform().position().x, 2.0f) << s.object->name << " at " << what << " slid across";
            // Frees both lanes for the next run, which starts at the same positions.
            Object::DestroyImmediate(s.object);
        }
    }
}

TEST_F(Bodies, MeshesOnKinematicBodiesKeepTheirTrianglesUntilTheBodyMoves) {
    auto plane = NewMesh("plane");
    FillPrimitiveMesh(*plane, PrimitiveType::Plane);
    GameObject* platform = Make("platform");
    Rigidbody* body = Body(platform);
    body->isKinematic = true;
    GameObject* deck = MeshObject("deck", plane);
    deck->transform().SetParent(&platform->transform());
    Rigidbody* ball = Body(Sphere("ball", {1, 2, 1}, 0.25f));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.3f, 5, 0.3f}, {0, -1, 0}, hit));
    // A hit on a mesh triangle carries its index, while a hit on the convex hull gives −1. The
    // test uses this to tell which shape is in use.
    EXPECT_GE(hit.triangleIndex, 0) << "the triangles are still there";
    EXPECT_EQ(hit.rigidbody.get(), body);
    EXPECT_FALSE(Physics::Raycast({0.3f, -5, 0.3f}, {0, 1, 0}, hit)) << "and so are their back faces";
    PhysicsSteps(50);
    EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.02f) << "the ball rests on the deck";
    // The deck climbs 0.02 a step, 1 unit in all, so the ball should go from 0.25 to 1.25.
    for (int i = 1; i <= 50; ++i) {
        platform->transform().SetPosition({0, 0.02f * i, 0});
        PhysicsSteps(1);
    }
    PhysicsSteps(10);
    EXPECT_NEAR(ball->transform().position().y, 1.25f, 0.05f) << "the rising deck lifted it";
    body->isKinematic = false;
    // Without gravity the platform does not fall away before the ray is cast.
    body->useGravity = false;
    PhysicsSteps(1);
    ASSERT_TRUE(Physics::Raycast({0.3f, 5, 0.3f}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.triangleIndex, -1) << "a moving body collides with the hull";
}
