// Collision and trigger reports: order, exact overlaps, relative velocity, filtering, and handlers that
// deactivate or destroy objects while reports are being delivered.
#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/physics/PhysicsWorld.h"
#include "physics/PhysicsFixture.h"

using namespace engine;
using physics_test::ContactLog;
using physics_test::PhysicsTest;

namespace {

// Moves objects through trigger zones and onto floors, then reads what ContactLog behaviours
// recorded, as entries of the form event:other name, on one or both sides. The fixture supplies
// the zone, kinematic movers and a floor, and PhysicsSteps or whole frames deliver the reports.
// Deactivator and Destroyer change the other object from inside a handler. On one object handlers
// run in the order they were added, so a log added after them shows what is still delivered.
class Deactivator : public Behaviour {
public:
    void OnTriggerEnter(Collider& other) override { other.gameObject().SetActive(false); }
};

// Destroys the other object at once, inside the handler, so that it no longer exists when the
// remaining reports of the same step are delivered.
class Destroyer : public Behaviour {
public:
    void OnTriggerEnter(Collider& other) override { Object::DestroyImmediate(&other.gameObject()); }
};

}  // namespace
TARROW_REFLECT(physics_test::ContactLog, engine::Behaviour, [](auto&) {});
TARROW_REFLECT(Deactivator, engine::Behaviour, [](auto&) {});
TARROW_REFLECT(Destroyer, engine::Behaviour, [](auto&) {});

class Contacts : public PhysicsTest {
protected:
    // The box is 2 units wide, so the zone reaches 1 unit from its centre along each axis. As a
    // trigger it reports overlaps without pushing anything.
    GameObject* Zone(Vector3 position = {}) {
        GameObject* zone = Box("zone", position, {2, 2, 2});
        zone->GetComponent<Collider>()->isTrigger = true;
        return zone;
    }
    // A kinematic body stays where the test puts it, with no gravity or contact moving it.
    // Overlaps therefore follow from the positions alone.
    GameObject* Mover(const std::string& name, Vector3 position, float radius = 0.25f) {
        GameObject* o = Sphere(name, position, radius);
        Body(o)->isKinematic = true;
        return o;
    }
    // The top surface lies at y = 0, so a unit box rests on it at y = 0.5.
    GameObject* Floor() { return Box("floor", {0, -0.5f, 0}, {20, 1, 20}); }
};

TEST_F(Contacts, TriggerReportsComeAsEnterStayExitOnBothSides) {
    auto* zoneLog = Zone()->AddComponent<ContactLog>();
    GameObject* mover = Mover("mover", {-3, 0, 0});
    auto* moverLog = mover->AddComponent<ContactLog>();
    for (int i = 0; i <= 12; ++i) {
        mover->transform().SetPosition({-3.0f + 0.5f * i, 0, 0});
        PhysicsSteps(1);
    }
    // These extra steps apart from the zone must add nothing after the exit.
    PhysicsSteps(3);
    // Overlapping while |x| < 1.25: x = -1, -0.5, 0, 0.5, 1.
    std::vector<std::string> expected = {"TriggerEnter:mover", "TriggerStay:mover", "TriggerStay:mover",
                                         "TriggerStay:mover", "TriggerStay:mover", "TriggerExit:mover"};
    EXPECT_EQ(zoneLog->entries, expected);
    // The mover must hear the same events in the same order; only the name after the colon
    // changes.
    for (auto& e : expected) e.replace(e.find(':') + 1, std::string::npos, "zone");
    EXPECT_EQ(moverLog->entries, expected);
}

TEST_F(Contacts, TriggersUseExactShapesNotBoundingBoxes) {
    auto* log = Zone()->AddComponent<ContactLog>();
    // Beyond the box's corner: the boxes around the shapes overlap, the shapes do not (1.3 × √2 − 1 > 0.4).
    GameObject* mover = Mover("mover", {1.3f, 1.3f, 0}, 0.4f);
    PhysicsSteps(3);
    EXPECT_TRUE(log->entries.empty());
    // Beside the flat face the distance is only 0.3, less than the radius, so the shapes now
    // really overlap.
    mover->transform().SetPosition({1.3f, 0, 0});
    PhysicsSteps(1);
    EXPECT_EQ(log->Count("TriggerEnter:mover"), 1);
}

TEST_F(Contacts, ACollisionReportsTheRelativeVelocityAtImpact) {
    auto* floorLog = Floor()->AddComponent<ContactLog>();
    const float height = 5.0f;
    GameObject* crate = Box("crate", {0, 0.5f + height, 0});
    Body(crate);
    auto* crateLog = crate->AddComponent<ContactLog>();
    // Through whole frames: the world's fixed steps run the physics and deliver the reports.
    for (int i = 0; i < 100 && crateLog->collisions.empty(); ++i) Step(0.02f);
    ASSERT_FALSE(crateLog->collisions.empty());
    EXPECT_EQ(crateLog->entries.front(), "CollisionEnter:floor");
    const Collision& hit = crateLog->collisions.front();
    // √(2 × 9.81 × 5) ≈ 9.9. The velocity must be the one from before the solver stopped the
    // crate, since afterwards it would be close to zero.
    const float impact = std::sqrt(2 * 9.81f * height);
    EXPECT_NEAR(hit.relativeVelocity.magnitude(), impact, 0.5f);
    EXPECT_GT(hit.relativeVelocity.y, 0) << "the floor rises toward the falling crate";
    ASSERT_GT(hit.contactCount(), 0);
    EXPECT_GT(hit.GetContact(0).normal.y, 0.9f) << "normals point from the other side toward this one";
    EXPECT_EQ(hit.GetContact(0).thisCollider.get(), crate->GetComponent<Collider>());
    // The field names the other side's body, and the floor has none. In the floor's own report it
    // is the crate's.
    EXPECT_FALSE(hit.rigidbody);
    ASSERT_FALSE(floorLog->collisions.empty());
    EXPECT_EQ(floorLog->entries.front(), "CollisionEnter:crate");
    // The sign flips with the side: each sees the other's velocity relative to its own.
    EXPECT_LT(floorLog->collisions.front().relativeVelocity.y, 0);
    EXPECT_EQ(floorLog->collisions.front().rigidbody.get(), crate->GetComponent<Rigidbody>());
    Frames(10, 0.02f);
    EXPECT_EQ(crateLog->entries.back(), "CollisionStay:floor");
    EXPECT_EQ(crateLog->Count("CollisionEnter:floor"), 1);
}

enum class Filter { None, Layers, Pair, NoDetection };
struct FilterCase {
    const char* name;
    Filter filter;
    bool fallsThrough;
};
class CollisionFilters : public Contacts, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(CollisionFilters, DecideWhetherBodiesMeet) {
    GameObject* floor = Floor();
    GameObject* crate = Box("crate", {0, 2, 0});
    crate->SetLayer(9);
    // With detection off the body still falls under gravity but meets nothing.
    Body(crate)->detectCollisions = GetParam().filter != Filter::NoDetection;
    if (GetParam().filter == Filter::Layers) Physics::IgnoreLayerCollision(0, 9);
    if (GetParam().filter == Filter::Pair)
        Physics::IgnoreCollision(*floor->GetComponent<Collider>(), *crate->GetComponent<Collider>());
    // The pair was set as (0, 9) and is asked for as (9, 0), so the order of the layers must not
    // matter.
    EXPECT_EQ(Physics::GetIgnoreLayerCollision(9, 0), GetParam().filter == Filter::Layers);
    // In 2 s a crate that is not stopped falls almost 20 units, far below −1. One that is stopped
    // rests at 0.5.
    PhysicsSteps(100);
    EXPECT_EQ(crate->transform().position().y < -1, GetParam().fallsThrough) << GetParam().name;
    // The ray starts 5 above the crate's centre and reaches down to it. The mask admits layer 9
    // only, so a hit on the floor cannot pass for the crate.
    EXPECT_TRUE(Physics::Raycast(crate->transform().position() + Vector3(0, 5, 0), {0, -1, 0}, 5.0f, 1 << 9))
        << "queries still find it";
}

INSTANTIATE_TEST_SUITE_P(Filters, CollisionFilters,
                         ::testing::Values(FilterCase{"none", Filter::None, false},
                                           FilterCase{"layers", Filter::Layers, true},
                                           FilterCase{"pair", Filter::Pair, true},
                                           FilterCase{"no_detection", Filter::NoDetection, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Contacts, ReportsOfChildCollidersReachTheBodysObject) {
    Floor();
    GameObject* root = Make("root");
    root->transform().SetPosition({0, 2, 0});
    // The body's own object has no collider; its only shape is the child's box. The contact is
    // reported once to the object of the body and once to the object of the collider.
    Body(root);
    auto* rootLog = root->AddComponent<ContactLog>();
    GameObject* part = Box("part", {0, 2, 0});
    part->transform().SetParent(&root->transform());
    auto* partLog = part->AddComponent<ContactLog>();
    PhysicsSteps(60);
    EXPECT_EQ(rootLog->Count("CollisionEnter:floor"), 1);
    EXPECT_EQ(partLog->Count("CollisionEnter:floor"), 1);
    EXPECT_NEAR(part->transform().position().y, 0.5f, 0.05f) << "the child's box carries the body";
}

TEST_F(Contacts, DisablingAColliderEndsItsContactsForTheOtherSide) {
    auto* zoneLog = Zone()->AddComponent<ContactLog>();
    GameObject* mover = Mover("mover", {0, 0, 0});
    auto* moverLog = mover->AddComponent<ContactLog>();
    PhysicsSteps(2);
    // Only the collider is switched off and the object stays active. The next step turns the lost
    // overlap into one exit on both sides, and the step after adds nothing.
    mover->GetComponent<Collider>()->SetEnabled(false);
    PhysicsSteps(2);
    EXPECT_EQ(zoneLog->entries, (std::vector<std::string>{"TriggerEnter:mover", "TriggerStay:mover",
                                                           "TriggerExit:mover"}));
    EXPECT_EQ(moverLog->Count("TriggerExit:zone"), 1) << "its own behaviours are still enabled";
}

TEST_F(Contacts, HandlersMayDeactivateObjectsDuringDelivery) {
    GameObject* zone = Zone();
    zone->AddComponent<Deactivator>();
    auto* zoneLog = zone->AddComponent<ContactLog>();
    GameObject* a = Mover("a", {0, 0, 0});
    GameObject* b = Mover("b", {0.1f, 0, 0});
    auto* aLog = a->AddComponent<ContactLog>();
    // Both movers enter in the same step. The zone's handler switches each off before that mover's
    // own side is delivered, which is why a's log stays empty.
    PhysicsSteps(1);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    EXPECT_TRUE(aLog->entries.empty()) << "a deactivated object hears nothing more";
    // The zone's own log sits after the deactivating handler: the other side is already inactive, but the
    // report still reaches it, since the collider is alive.
    EXPECT_EQ(zoneLog->Count("TriggerEnter:a"), 1);
    EXPECT_EQ(zoneLog->Count("TriggerEnter:b"), 1);
    PhysicsSteps(2);
    EXPECT_EQ(zoneLog->Count("TriggerExit:a"), 1);
    EXPECT_EQ(zoneLog->Count("TriggerExit:b"), 1);
    // Two enters and two exits. There is no stay, because the movers were already inactive when
    // the next step ran.
    EXPECT_EQ(zoneLog->entries.size(), 4u);
    // The zone itself is a trigger and is ignored, so a hit here could only come from a mover left
    // behind in the queries.
    EXPECT_FALSE(Physics::CheckSphere({0, 0, 0}, 0.1f, Physics::AllLayers, QueryTriggerInteraction::Ignore));
}

TEST_F(Contacts, HandlersMayDestroyObjectsDuringDelivery) {
    GameObject* zone = Zone();
    zone->AddComponent<Destroyer>();
    auto* zoneLog = zone->AddComponent<ContactLog>();
    Mover("a", {0, 0, 0});
    Mover("b", {0.1f, 0, 0});
    PhysicsSteps(3);
    EXPECT_EQ(world.Find("a"), nullptr);
    EXPECT_EQ(world.Find("b"), nullptr);
    // Unlike after a deactivation, no exit follows either, although two more steps have run.
    EXPECT_TRUE(zoneLog->entries.empty()) << "the other side is gone before the later handler runs";
    // A new object at the same place must still be reported, so the destroyed pairs have not
    // stopped later deliveries.
    GameObject* c = Mover("c", {0, 0, 0});
    (void)c;
    PhysicsSteps(1);
    EXPECT_EQ(world.Find("c"), nullptr) << "reports go on after destruction";
}

TEST_F(Contacts, ParticleCollisionsReachBothSides) {
    struct ParticleLog : Behaviour {
        std::vector<std::string> names;
        void OnParticleCollision(GameObject& other) override { names.push_back(other.name); }
    };
    GameObject* system = Make("sparks");
    GameObject* target = Make("target");
    auto* systemLog = system->AddComponent<ParticleLog>();
    auto* targetLog = target->AddComponent<ParticleLog>();
    // The report is made directly and handled during the call, so no particles and no physics step
    // are needed.
    physicsWorld().ReportParticleCollision(*system, *target);
    EXPECT_EQ(systemLog->names, std::vector<std::string>{"target"});
    EXPECT_EQ(targetLog->names, std::vector<std::string>{"sparks"});
}

TEST_F(Contacts, ATriggerOnABodyMovesWithItAndSeesStaticColliders) {
    GameObject* wall = Box("wall", {0, 0, 5}, {4, 4, 1});
    auto* wallLog = wall->AddComponent<ContactLog>();
    GameObject* root = Make("player");
    auto* body = Body(root);
    // There is no floor in this scene, so gravity would carry the player down past the wall.
    body->useGravity = false;
    body->SetFreezeRotation(true);
    root->AddComponent<CapsuleCollider>();
    GameObject* sensor = Sphere("sensor", {0, 0, 1}, 0.5f);
    sensor->GetComponent<Collider>()->isTrigger = true;
    sensor->transform().SetParent(&root->transform());
    auto* rootLog = root->AddComponent<ContactLog>();
    body->SetVelocity({0, 0, 2});
    // 3 s at speed 2 would cover 6 units, enough to reach both contacts. The wall's face is at z =
    // 4.5 and the sensor's front runs 1.5 ahead of the player, the capsule's only 0.5.
    PhysicsSteps(150);  // the sensor reaches the wall (z = 3) before the capsule does (z = 4)
    EXPECT_EQ(rootLog->Count("TriggerEnter:wall"), 1);
    // The wall hears the name of the collider's object, not that of the body's. The capsule's
    // later touch is a collision and does not count as a trigger.
    EXPECT_EQ(wallLog->Count("TriggerEnter:sensor"), 1);
    EXPECT_NEAR(root->transform().position().z, 4.0f, 0.05f) << "the capsule stops at the wall";
}

TEST_F(Contacts, AMeshColliderOnAMovingBodyCollidesAsItsHull) {
    Floor();
    auto cube = NewMesh("cube");
    FillPrimitiveMesh(*cube, PrimitiveType::Cube);
    GameObject* crate = MeshObject("crate", cube, {0, 3, 0});
    Body(crate);
    PhysicsSteps(100);
    // The hull of the cube mesh is the cube itself, so it rests with its centre half a unit above
    // the floor, like a box.
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.03f);
}

TEST_F(Contacts, AThrowingHandlerIsLoggedAndTheOthersStillHear) {
    struct Thrower : Behaviour {
        void OnTriggerEnter(Collider&) override { throw std::runtime_error("boom"); }
    };
    GameObject* zone = Zone();
    // Added before the log, so the exception is thrown first and the log's handler on the same
    // object still has to run after it.
    zone->AddComponent<Thrower>();
    auto* log = zone->AddComponent<ContactLog>();
    Mover("mover", {0, 0, 0});
    LogCapture capture;
    PhysicsSteps(1);
    EXPECT_EQ(capture.Count("boom", LogLevel::Error), 1);
    EXPECT_EQ(log->Count("TriggerEnter:mover"), 1);
}
