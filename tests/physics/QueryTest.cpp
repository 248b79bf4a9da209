// Ray casts, sphere casts, line casts and overlaps against boxes, spheres, capsules, meshes and terrain.
#include <cmath>

#include "physics/PhysicsFixture.h"

using namespace engine;
using physics_test::PhysicsTest;

namespace {

// Two quads facing -z: submesh 0 around x = 0, submesh 1 around x = 3.
void FillTwoQuads(Mesh& mesh) {
    // Each quad has its own four corners. The gap from x = 1 to x = 2 belongs to neither, which
    // the overlap test relies on.
    mesh.vertices = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {2, -1, 0}, {2, 1, 0}, {4, 1, 0}, {4, -1, 0}};
    mesh.SetTriangles({0, 1, 2, 0, 2, 3}, 0);
    // Indices address the shared vertex list, so this submesh starts at 4. In the full list its
    // triangles are numbers 2 and 3, after the two of submesh 0.
    mesh.SetTriangles({4, 5, 6, 4, 6, 7}, 1);
}

// Measures the length of the difference, so one tolerance bounds the error of all three axes
// together.
bool Near(Vector3 a, Vector3 b, float tolerance = 1e-3f) { return (a - b).magnitude() < tolerance; }

}  // namespace

// Gives the tests a suite name of their own and serves as the base that the parameterised suites
// join with their case type.
class Queries : public PhysicsTest {};

// One ray and the hit it must produce on a target at the origin. The direction need not have unit
// length, but the distance is in world units: straight down from y = 9 with direction (0, -2, 0)
// the top at 0.5 is 8.5 away, not 4.25.
struct RayCase {
    const char* name;
    int shape;  // 0 box, 1 sphere, 2 capsule, 3 scaled box, 4 rotated box
    Vector3 origin;
    Vector3 direction;
    float distance;
    Vector3 normal;
};

class RayAgainstShapes : public Queries, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayAgainstShapes, ReportsEntryPointNormalAndDistance) {
    const RayCase& c = GetParam();
    GameObject* o = Make("target");
    switch (c.shape) {
        case 0: o->AddComponent<BoxCollider>(); break;
        case 1: o->AddComponent<SphereCollider>(); break;
        case 2: o->AddComponent<CapsuleCollider>(); break;
        case 3:
            o->AddComponent<BoxCollider>();
            o->transform().SetLocalScale({2, 2, 2});
            break;
        case 4:
            o->AddComponent<BoxCollider>();
            o->transform().SetRotation(Quaternion::Euler(0, 30, 0));
            break;
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, hit)) << c.name;
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.name;
    EXPECT_TRUE(Near(hit.normal, c.normal)) << c.name;
    // The point is rebuilt from the expected distance along the normalised direction, so point and
    // distance have to agree with each other.
    EXPECT_TRUE(Near(hit.point, c.origin + c.direction.normalized() * c.distance)) << c.name;
    EXPECT_EQ(hit.collider.get(), o->GetComponent<Collider>());
    EXPECT_EQ(hit.gameObject(), o);
    // Primitive shapes have no triangles to report, which -1 stands for.
    EXPECT_EQ(hit.triangleIndex, -1);
}

// For the capsule cap the ray passes at y = 0.9, 0.4 above the centre of the upper cap of radius
// 0.5, so it enters at x = -sqrt(0.25 - 0.16) = -0.3, which is 4.7 from x = -5. The scaled box has
// half-width 1, hence 4. For the rotated box 0.5 / cos 30° is about 0.577, leaving about 4.423.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RayAgainstShapes,
    ::testing::Values(RayCase{"box", 0, {0, 0, -5}, {0, 0, 1}, 4.5f, {0, 0, -1}},
                      RayCase{"box from above", 0, {0.2f, 9, 0.1f}, {0, -2, 0}, 8.5f, {0, 1, 0}},
                      RayCase{"sphere", 1, {-5, 0, 0}, {1, 0, 0}, 4.5f, {-1, 0, 0}},
                      RayCase{"capsule side", 2, {-5, 0, 0}, {1, 0, 0}, 4.5f, {-1, 0, 0}},
                      RayCase{"capsule cap", 2, {-5, 0.9f, 0}, {1, 0, 0}, 4.7f, Vector3(-0.3f, 0.4f, 0) / 0.5f},
                      RayCase{"capsule end", 2, {0, 5, 0}, {0, -1, 0}, 4.0f, {0, 1, 0}},
                      RayCase{"scaled box", 3, {0, 0, -5}, {0, 0, 1}, 4.0f, {0, 0, -1}},
                      // The face whose normal is the turned -x: its plane lies 0.5 / cos 30° from the centre.
                      RayCase{"rotated box", 4, {-5, 0, 0}, {1, 0, 0}, 5.0f - 0.5f / std::cos(0.5235988f),
                              Quaternion::Euler(0, 30, 0) * Vector3::left()}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in a generated test name, so "box
        // from above" becomes box_from_above.
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST_F(Queries, AMissLeavesTheHitAtItsDefaults) {
    Box("box", {0, 0, 5});
    RaycastHit hit;
    // Stale values go in first, so the checks below show that a failed cast resets the hit instead
    // of leaving it untouched.
    hit.point = {1, 2, 3};
    hit.distance = 7;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 1, 0}, hit));
    EXPECT_EQ(hit.point, Vector3(0, 0, 0));
    EXPECT_FALSE(hit.collider);
    EXPECT_FLOAT_EQ(hit.distance, 0);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 4.0f)) << "the box lies beyond the ray's reach";
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit)) << "a zero direction hits nothing";
}

TEST_F(Queries, QueriesStartingInsideAColliderDoNotReportIt) {
    auto cube = NewMesh("cube");
    FillPrimitiveMesh(*cube, PrimitiveType::Cube);
    // The targets stand 10 units apart in x, so the 3-unit queries along z from one centre cannot
    // strike a neighbour.
    GameObject* shapes[] = {Box("box", {0, 0, 0}), Sphere("sphere", {10, 0, 0}), Make("capsule"), Make("hull"),
                            MeshObject("mesh", cube, {40, 0, 0})};
    shapes[2]->transform().SetPosition({20, 0, 0});
    shapes[2]->AddComponent<CapsuleCollider>();
    shapes[3]->transform().SetPosition({30, 0, 0});
    auto* hull = shapes[3]->AddComponent<MeshCollider>();
    hull->sharedMesh = cube.get();
    // The hull uses the same cube as the last target, which stays a plain triangle mesh, so both
    // ways of cooking a mesh are covered.
    hull->convex = true;
    for (GameObject* o : shapes) {
        Vector3 centre = o->transform().position();
        RaycastHit hit;
        // All three kinds of query must agree: what encloses the start is left out, even though
        // the ray leaves through its far side.
        EXPECT_FALSE(Physics::Raycast(centre, {0, 0, 1}, hit, 3.0f)) << o->name;
        EXPECT_TRUE(Physics::RaycastAll(centre, {0, 0, 1}, 3.0f).empty()) << o->name;
        EXPECT_FALSE(Physics::SphereCast(centre, 0.1f, {0, 0, 1}, hit, 3.0f)) << o->name;
        // From outside the same collider is struck.
        EXPECT_TRUE(Physics::Raycast(centre - Vector3(0, 0, 3), {0, 0, 1}, hit, 3.0f)) << o->name;
        EXPECT_EQ(hit.gameObject(), o);
    }
}

TEST_F(Queries, MeshHitsReportTheTriangleOfTheFullListAndSkipBackFaces) {
    auto mesh = NewMesh("quads");
    FillTwoQuads(*mesh);
    GameObject* o = MeshObject("quads", mesh);
    // Each quad is split along the diagonal from its lower left to its upper right corner. The
    // origins lie on either side of it: (-0.5, 0.5) is above, in triangle 0, and (0.5, -0.5) is
    // below, in triangle 1.
    struct Case {
        Vector3 origin;
        int triangle;
        int submesh;
    } cases[] = {{{-0.5f, 0.5f, -5}, 0, 0}, {{0.5f, -0.5f, -5}, 1, 0}, {{3, 0.5f, -5}, 2, 1}, {{3.5f, -0.5f, -5}, 3, 1}};
    for (const Case& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.origin, {0, 0, 1}, hit));
        EXPECT_EQ(hit.triangleIndex, c.triangle);
        // The index counts through all submeshes, so it has to be mapped back to find the submesh
        // that was struck.
        EXPECT_EQ(mesh->SubMeshOfTriangle(hit.triangleIndex), c.submesh);
        EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
        EXPECT_TRUE(Near(hit.normal, {0, 0, -1}));
        EXPECT_EQ(hit.gameObject(), o);
        // The same quad seen from behind is not there.
        EXPECT_FALSE(Physics::Raycast(c.origin + Vector3(0, 0, 10), {0, 0, -1}, hit));
        // A sphere cast strikes the front face too, and misses from behind.
        ASSERT_TRUE(Physics::SphereCast(c.origin, 0.05f, {0, 0, 1}, hit));
        // The distance is how far the sphere's centre travels: it touches the plane 5 units away
        // when it is 0.05 short of it.
        EXPECT_NEAR(hit.distance, 4.95f, 1e-2f);
        EXPECT_EQ(hit.triangleIndex, c.triangle);
        EXPECT_FALSE(Physics::SphereCast(c.origin + Vector3(0, 0, 10), 0.05f, {0, 0, -1}, hit));
        auto all = Physics::RaycastAll(c.origin, {0, 0, 1});
        // The mesh has four triangles but is one collider, so it gives one entry.
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].triangleIndex, c.triangle);
        EXPECT_TRUE(Physics::Linecast(c.origin, c.origin + Vector3(0, 0, 6)));
    }
    // Overlaps touch the triangles themselves.
    EXPECT_EQ(Physics::OverlapSphere({3, 0, 0.2f}, 0.3f).size(), 1u);
    // At 0.4 from the plane a sphere of 0.3 falls short, where at 0.2 it reached.
    EXPECT_TRUE(Physics::OverlapSphere({3, 0, 0.4f}, 0.3f).empty());
    // The nearest edges, at x = 1 and x = 2, are both 0.5 away. The bounds of the whole mesh do
    // span this gap, so testing those alone would give a false overlap.
    EXPECT_TRUE(Physics::OverlapSphere({1.5f, 0, 0}, 0.4f).empty()) << "between the quads";
}

TEST_F(Queries, MeshColliderFollowsMeshChanges) {
    auto mesh = NewMesh("quads");
    FillTwoQuads(*mesh);
    MeshObject("quads", mesh);
    EXPECT_TRUE(Physics::Raycast({3, 0, -5}, {0, 0, 1}));
    // Empties only the index list of submesh 1; the vertices stay, and submesh 0 must still be hit
    // afterwards.
    mesh->SetTriangles({}, 1);
    // Asks for the colliders to be brought up to date here, in place of running a physics step.
    Physics::SyncTransforms();
    EXPECT_FALSE(Physics::Raycast({3, 0, -5}, {0, 0, 1})) << "the second quad's triangles are gone";
    EXPECT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}));
}

// A ramp that climbs 4 units over 10 in x, a slope of 0.4, and is level in z. The heights are
// therefore easy to predict: 0.4 times the distance from the terrain's low edge.
class TerrainQueries : public Queries {
protected:
    std::shared_ptr<TerrainData> data = std::make_shared<TerrainData>();
    GameObject* terrain = nullptr;
    void SetUp() override {
        world.AddAsset(data);
        // A resolution of 3 means 3 x 3 samples, so SetHeights below takes nine values, row by row
        // along x.
        data->SetHeightmapResolution(3);
        data->SetSize({10, 4, 10});
        // Height rises with x: 0, 0.5, 1 of the 4-unit range across the 10-unit width.
        ASSERT_TRUE(data->SetHeights({0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1}));
        terrain = Make("terrain");
        // The terrain extends from its position towards +x and +z, covering 100 to 110 on both
        // axes. Being off the origin, it also shows that queries are carried into terrain space.
        terrain->transform().SetPosition({100, 0, 100});
        terrain->AddComponent<Terrain>()->terrainData = data.get();
        // Both components share one TerrainData, so SampleHeight on the Terrain and casts against
        // the collider must give the same surface.
        terrain->AddComponent<TerrainCollider>()->terrainData = data.get();
    }
};

TEST_F(TerrainQueries, RaysStrikeTheHeightFieldFromAboveOnly) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({102.5f, 10, 105}, {0, -1, 0}, hit));
    // x = 102.5 is 2.5 into the ramp, so the surface is at 2.5 * 0.4 = 1 and the ray from y = 10
    // travels 9.
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
    // A surface rising 0.4 per unit of x has a normal leaning back towards -x by the same ratio.
    EXPECT_TRUE(Near(hit.normal, Vector3(-0.4f, 1, 0).normalized()));
    EXPECT_EQ(hit.gameObject(), terrain);
    EXPECT_NEAR(terrain->GetComponent<Terrain>()->SampleHeight({102.5f, 0, 105}), 1.0f, 1e-5f);
    EXPECT_FALSE(Physics::Raycast({102.5f, -5, 105}, {0, 1, 0}, hit)) << "from below the surface is a back face";
    EXPECT_FALSE(Physics::Raycast({98, 10, 105}, {0, -1, 0}, hit)) << "beside the terrain";
    ASSERT_TRUE(Physics::SphereCast({107.5f, 10, 105}, 0.25f, {0, -1, 0}, hit));
    // The ramp is at 3.0 below the sphere's centre, but the contact lies uphill of it: about 0.09
    // further in x, so near 3.04. The tolerance takes that in.
    EXPECT_NEAR(hit.point.y, 3.0f, 0.05f);
    EXPECT_EQ(Physics::SphereCastAll({107.5f, 10, 105}, 0.25f, {0, -1, 0}).size(), 1u);
    // The ramp is exactly 2 high at x = 105, so this sphere sits on the surface, while the one at
    // y = 3 is about 0.93 clear of it.
    EXPECT_EQ(Physics::OverlapSphere({105, 2, 105}, 0.2f).size(), 1u);
    EXPECT_TRUE(Physics::CheckSphere({105, 2, 105}, 0.2f));
    EXPECT_FALSE(Physics::CheckSphere({105, 3, 105}, 0.2f));
}

TEST_F(TerrainQueries, NewHeightsReshapeTheCollider) {
    // A quarter of the 4-unit range everywhere gives a flat field at y = 1; the old ramp was 2
    // high at x = 105.
    ASSERT_TRUE(data->SetHeights(std::vector<float>(9, 0.25f)));
    PhysicsSteps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({105, 10, 105}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
}

TEST_F(Queries, LayerMasksChooseWhatIsStruck) {
    GameObject* near = Box("near", {0, 0, 3});
    Box("far", {0, 0, 6});
    near->SetLayer(8);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject(), near);
    // Bit n of the mask stands for layer n, so clearing bit 8 makes the ray pass through the
    // nearer box.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, ~(1 << 8)));
    EXPECT_EQ(hit.gameObject()->name, "far");
    // Bit 9 alone selects a layer neither box is on.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1 << 9));
    near->SetLayer(LayerMask::NameToLayer("Ignore Raycast"));
    Physics::SyncTransforms();  // a layer change is taken at the next step, or now on request
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit)) << "the default mask leaves out Ignore Raycast";
    EXPECT_EQ(hit.gameObject()->name, "far");
    // An explicit mask replaces the default one, so the near box is found again although its layer
    // has not changed.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, Physics::AllLayers));
    EXPECT_EQ(hit.gameObject(), near);
    EXPECT_EQ(LayerMask::GetMask("Default", "Water"), (1 << 0) | (1 << 4));
    EXPECT_EQ(LayerMask::LayerToName(5), "UI");
}

// The per-query option wins over the global setting; only UseGlobal consults it. The Ignore and
// Collide rows are therefore paired with a global value that says the opposite.
struct TriggerCase {
    bool globalHitsTriggers;
    QueryTriggerInteraction option;
    bool hitsTrigger;
};
class TriggerOptions : public Queries, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(TriggerOptions, DecideWhetherQueriesSeeTriggers) {
    const TriggerCase& c = GetParam();
    // The trigger stands in front of the solid box, so the name of the first hit tells whether
    // triggers were seen.
    Box("trigger", {0, 0, 3})->GetComponent<Collider>()->isTrigger = true;
    Box("solid", {0, 0, 6});
    // This setting is global, so each case sets the value it needs before it queries.
    Physics::SetQueriesHitTriggers(c.globalHitsTriggers);
    const std::string expected = c.hitsTrigger ? "trigger" : "solid";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, Physics::DefaultRaycastLayers, c.option));
    EXPECT_EQ(hit.gameObject()->name, expected);
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.2f, {0, 0, 1}, hit, 100, Physics::DefaultRaycastLayers, c.option));
    EXPECT_EQ(hit.gameObject()->name, expected);
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, Physics::DefaultRaycastLayers, c.option).size(),
              c.hitsTrigger ? 2u : 1u);
    // The sphere lies wholly within the trigger and nowhere near the solid box, so the count
    // depends on the trigger alone.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 3}, 0.3f, Physics::AllLayers, c.option).size(), c.hitsTrigger ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Options, TriggerOptions,
                         ::testing::Values(TriggerCase{true, QueryTriggerInteraction::UseGlobal, true},
                                           TriggerCase{false, QueryTriggerInteraction::UseGlobal, false},
                                           TriggerCase{true, QueryTriggerInteraction::Ignore, false},
                                           TriggerCase{false, QueryTriggerInteraction::Collide, true}));

TEST_F(Queries, DisabledCollidersAndInactiveObjectsAreNeverHit) {
    GameObject* box = Box("box", {0, 0, 3});
    auto* collider = box->GetComponent<Collider>();
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    collider->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 3}, 1).empty());
    // While disabled the collider reports empty bounds, not those it last had.
    EXPECT_EQ(collider->bounds().size(), Vector3(0, 0, 0));
    collider->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    // Switching off the object hides the collider too, although the collider itself is still
    // enabled.
    box->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_FALSE(Physics::CheckSphere({0, 0, 3}, 1));
    box->SetActive(true);
    // No step or sync follows the move, so the query itself has to account for the new position: 8
    // less the half size of 0.5 is 7.5.
    box->transform().SetPosition({0, 0, 8});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit)) << "a moved collider is found where it is now";
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
}

TEST_F(Queries, RaycastAllReportsEachColliderOnceNearestFirst) {
    // Created out of order, so that hits listed in order of creation would fail the checks below.
    Box("c", {0, 0, 9});
    Box("a", {0, 0, 3});
    Box("b", {0, 0, 6});
    auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject()->name, "a");
    EXPECT_EQ(hits[1].gameObject()->name, "b");
    EXPECT_EQ(hits[2].gameObject()->name, "c");
    EXPECT_NEAR(hits[2].distance, 8.5f, 1e-4f);
    // The near faces are at 2.5, 5.5 and 8.5, so a reach of 6 takes in two.
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 6.0f).size(), 2u);
}

TEST_F(Queries, SphereCastsSweepTheSphereAndFillBoundedBuffers) {
    // The centres lie at z = 2, 4, 6, 8 and 10, which puts the near face of box1 at 1.5.
    for (int i = 1; i <= 5; ++i) Box("box" + std::to_string(i), {0, 0, 2.0f * i});
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, -3}, 0.5f, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject()->name, "box1");
    // The centre goes from -3 to 1.0, where the sphere of radius 0.5 touches the face at 1.5. The
    // distance is that travel of 4, while the reported point lies on the box.
    EXPECT_NEAR(hit.distance, 4.0f, 1e-2f);
    EXPECT_NEAR(hit.point.z, 1.5f, 1e-2f);
    EXPECT_TRUE(Near(hit.normal, {0, 0, -1}, 1e-2f));
    // Passing beside the boxes: a ray would miss at x = 0.8, the sphere does not.
    EXPECT_FALSE(Physics::Raycast({0.8f, 0, -3}, {0, 0, 1}));
    // The side of the box is at x = 0.5, only 0.3 from the sphere's path, which is less than its
    // radius.
    EXPECT_TRUE(Physics::SphereCast({0.8f, 0, -3}, 0.5f, {0, 0, 1}, hit));

    RaycastHit buffer[3];
    // The length of the array limits the result: five boxes lie on the path, and the three that
    // are kept are the nearest, in order.
    int count = Physics::SphereCastNonAlloc({0, 0, -3}, 0.5f, {0, 0, 1}, buffer);
    ASSERT_EQ(count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(buffer[i].gameObject()->name, "box" + std::to_string(i + 1));
    EXPECT_EQ(Physics::SphereCastAll({0, 0, -3}, 0.5f, {0, 0, 1}).size(), 5u);
    // Starting overlapping box1: it is left out, box2 is next.
    ASSERT_TRUE(Physics::SphereCast({0, 0, 1.2f}, 0.5f, {0, 0, 1}, hit));
    // From z = 1.2 the sphere reaches to 1.7, already past the face of box1 at 1.5.
    EXPECT_EQ(hit.gameObject()->name, "box2");
}

// A sphere of radius 0.3 swept toward +z at a box 1 high (top at y = 1) whose near face lies at z = 1.5, its
// centre `aboveTop` above the box's top. Below the top it strikes the face and reports the face's normal, however
// close to the edge; above it strikes the edge, whose normal points from the edge to the sphere's centre.
struct EdgeCase {
    const char* name;
    int shape;  // 0 box, 1 box on a body, 2 long box turned a quarter about y, 3 mesh cube
    float aboveTop;
};
class SphereCastNearATopEdge : public Queries, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(SphereCastNearATopEdge, ReportsTheFaceNormalOnTheFaceAndTheEdgeNormalOnTheEdge) {
    const EdgeCase& c = GetParam();
    constexpr float r = 0.3f;
    GameObject* o = Make("target");
    // A unit shape centred here has its top at y = 1 and its near face at z = 1.5, the numbers the
    // expected values are built on.
    o->transform().SetPosition({0, 0.5f, 2});
    switch (c.shape) {
        case 0: o->AddComponent<BoxCollider>(); break;
        case 1: {
            o->AddComponent<BoxCollider>();
            Rigidbody* body = Body(o);
            // Kinematic and without gravity, the body stays put during the physics step below.
            body->isKinematic = true;
            body->useGravity = false;
            break;
        }
        case 2:
            o->transform().SetPosition({0, 0.5f, 2});
            // The quarter turn lays the 3-unit side along x, so the face towards the sphere is one
            // of the long ones and still lies at z = 1.5.
            o->transform().SetRotation(Quaternion::Euler(0, 90, 0));
            o->AddComponent<BoxCollider>()->size = {1, 1, 3};
            break;
        case 3: {
            auto cube = NewMesh("cube");
            FillPrimitiveMesh(*cube, PrimitiveType::Cube);
            o->AddComponent<MeshCollider>()->sharedMesh = cube.get();
            break;
        }
    }
    PhysicsSteps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 1 + c.aboveTop, 0}, r, {0, 0, 1}, hit, 5.0f));
    Vector3 normal{0, 0, -1};
    float distance = 1.5f - r;
    // The centre is aboveTop higher than the edge, and at contact it is r away from it, so
    // Pythagoras gives the horizontal gap. For 0.2 and r = 0.3 the gap is sqrt(0.09 - 0.04), about
    // 0.224: the distance is about 1.276 against 1.2 on the face, and the normal is about (0,
    // 0.667, -0.745).
    if (c.aboveTop > 0) {
        normal = {0, c.aboveTop / r, -std::sqrt(1 - (c.aboveTop / r) * (c.aboveTop / r))};
        distance = 1.5f - std::sqrt(r * r - c.aboveTop * c.aboveTop);
    }
    EXPECT_NEAR(hit.distance, distance, 2e-3f);
    // The face normal is held to a far tighter tolerance than the edge normal, so even a slight
    // tilt close to the top fails.
    EXPECT_TRUE(Near(hit.normal, normal, c.aboveTop < 0 ? 1e-5f : 2e-3f)) << hit.normal.x << " " << hit.normal.y << " " << hit.normal.z;
    // A hit on the face has to read as an upright wall, at right angles to up within 0.1 degrees.
    // For the edge any angle above zero will do.
    EXPECT_GT(Vector3::Angle(Vector3::up(), hit.normal), c.aboveTop < 0 ? 89.9f : 0.0f);
}

// The cases 0.01 below and 0.01 above the top lie on either side of the switch from face normal to
// edge normal.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SphereCastNearATopEdge,
    ::testing::Values(EdgeCase{"BoxFaceJustBelowTheTop", 0, -0.01f}, EdgeCase{"BoxFaceWellBelowTheTop", 0, -0.2f},
                      EdgeCase{"BoxEdgeJustAboveTheTop", 0, 0.01f}, EdgeCase{"BoxEdgeWellAboveTheTop", 0, 0.2f},
                      EdgeCase{"BodyBoxFaceJustBelowTheTop", 1, -0.01f}, EdgeCase{"BodyBoxEdgeJustAboveTheTop", 1, 0.01f},
                      EdgeCase{"TurnedBoxFaceJustBelowTheTop", 2, -0.01f},
                      EdgeCase{"TurnedBoxEdgeJustAboveTheTop", 2, 0.01f},
                      EdgeCase{"MeshFaceJustBelowTheTop", 3, -0.01f}, EdgeCase{"MeshEdgeJustAboveTheTop", 3, 0.01f},
                      EdgeCase{"MeshEdgeWellAboveTheTop", 3, 0.2f}),
    [](const auto& info) { return std::string(info.param.name); });

// A sphere cast of radius 0.3 toward +z at a collider whose near face lies `face` before its centre, with a
// wall 3 units behind it.
struct SphereStart {
    const char* name;
    int shape;  // 0 box, 1 sphere, 2 capsule, 3 convex hull, 4 capsule of a body, 5 mesh quad facing -z
    float face;
};
class SphereCastStarts : public Queries, public ::testing::WithParamInterface<SphereStart> {};

TEST_P(SphereCastStarts, LeaveOutWhatTheyOverlapAndStrikeWhatTheyStartNear) {
    const SphereStart& c = GetParam();
    auto cube = NewMesh("cube");
    FillPrimitiveMesh(*cube, PrimitiveType::Cube);
    auto quads = NewMesh("quads");
    FillTwoQuads(*quads);
    // The quads come with their collider from MeshObject, so shape 5 needs no case in the switch.
    GameObject* target = c.shape == 5 ? MeshObject("target", quads) : Make("target");
    switch (c.shape) {
        case 0: target->AddComponent<BoxCollider>(); break;
        case 1: target->AddComponent<SphereCollider>(); break;
        case 2: target->AddComponent<CapsuleCollider>(); break;
        case 3: {
            auto* hull = target->AddComponent<MeshCollider>();
            hull->sharedMesh = cube.get();
            hull->convex = true;
            break;
        }
        case 4:
            target->AddComponent<CapsuleCollider>();
            Body(target)->isKinematic = true;
            break;
    }
    // Gives the sweep something to strike when the target is left out, so each start expects a hit
    // and the name tells which of the two it was.
    Box("wall", {0, 0, 3}, {2, 2, 0.2f});
    const float radius = 0.3f;
    // Starts are worked out from the near face. With face = 0.5 and radius 0.3 the first centre is
    // at z = -0.75, its front 0.05 inside the target; the second is at -0.82, its front 0.02 short
    // of it.
    struct Start {
        const char* what;
        float z;  // of the sphere's centre
        bool strikesTarget;
    } starts[] = {
        {"overlapping the near face", -c.face - radius + 0.05f, false},
        {"0.02 short of the near face", -c.face - radius - 0.02f, true},
        {"at the centre", 0.0f, false},
    };
    for (const Start& s : starts) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::SphereCast({0, 0, s.z}, radius, {0, 0, 1}, hit, 10.0f)) << c.name << ", " << s.what;
        if (!s.strikesTarget) {
            EXPECT_EQ(hit.gameObject()->name, "wall") << c.name << ", " << s.what;
            continue;
        }
        EXPECT_EQ(hit.collider->gameObject().name, "target") << c.name << ", " << s.what;
        EXPECT_NEAR(hit.distance, 0.02f, 0.01f) << c.name << ", " << s.what;
        // Only the mesh quad has triangles to name; the hull is made from a mesh too, but reports
        // no index.
        EXPECT_EQ(hit.triangleIndex >= 0, c.shape == 5) << c.name << ", " << s.what;
        // From just outside, nothing is overlapped at the start, so the target and the wall behind
        // it are both listed.
        EXPECT_EQ(Physics::SphereCastAll({0, 0, s.z}, radius, {0, 0, 1}, 10.0f).size(), 2u) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SphereCastStarts,
                         ::testing::Values(SphereStart{"box", 0, 0.5f}, SphereStart{"sphere", 1, 0.5f},
                                           SphereStart{"capsule", 2, 0.5f}, SphereStart{"hull", 3, 0.5f},
                                           SphereStart{"body_capsule", 4, 0.5f}, SphereStart{"mesh", 5, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Queries, AGroundCheckFromABodysCentreSeesTheGroundNotItsOwnCapsule) {
    // The player's ground check: a sphere cast down from the middle of his own capsule, right on its axis.
    Box("ground", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* player = Make("player");
    // Half the height of 1.8 puts the capsule's foot at y = 0, exactly on top of the ground box.
    player->transform().SetPosition({0, 0.9f, 0});
    auto* capsule = player->AddComponent<CapsuleCollider>();
    capsule->radius = 0.4f;
    capsule->height = 1.8f;
    Body(player)->SetFreezeRotation(true);
    // The widest sphere sticks out of the capsule on all sides, yet still overlaps it at the
    // start, so the capsule must be left out in all three cases.
    for (float radius : {0.36f, 0.4f, 0.6f}) {  // thinner than the capsule, as wide, wider
        RaycastHit hit;
        ASSERT_TRUE(Physics::SphereCast({0, 0.9f, 0}, radius, {0, -1, 0}, hit, 1.0f)) << radius;
        EXPECT_EQ(hit.gameObject()->name, "ground") << radius;
        // The bottom of the sphere starts at 0.9 - radius above the ground, so 0.36 travels 0.54
        // and 0.6 only 0.3.
        EXPECT_NEAR(hit.distance, 0.9f - radius, 0.01f) << radius;
    }
}

TEST_F(Queries, LinecastsEndAtTheirEndPoint) {
    Box("box", {0, 0, 5});
    RaycastHit hit;
    // The near face is at z = 4.5: a line ending at 4.4 stops short of it, one ending at 4.6
    // crosses it.
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 4.4f}, hit));
    ASSERT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 4.6f}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    // Runs the other way, towards -z, and meets the far side of the box first.
    EXPECT_TRUE(Physics::Linecast({0, 0, 10}, {0, 0, 0}));
}

struct OverlapCase {
    Vector3 centre;
    float radius;
    bool overlaps;
};
class OverlapShapes : public Queries, public ::testing::WithParamInterface<OverlapCase> {};

// At radius 0.8 the sphere's bounding box does reach past the corner of the box, so a test of
// bounds alone would report it. Above the top face the gap is 1.2 - 0.5 = 0.7, which 0.75 closes
// and 0.65 does not. A small sphere wholly inside the box counts as overlapping, unlike in the
// casts, which leave out what they start in.
TEST_P(OverlapShapes, UseTheExactShapesNotTheirBoxes) {
    Box("box", {0, 0, 0});
    const OverlapCase& c = GetParam();
    EXPECT_EQ(Physics::OverlapSphere(c.centre, c.radius).size(), c.overlaps ? 1u : 0u);
    EXPECT_EQ(Physics::CheckSphere(c.centre, c.radius), c.overlaps);
}

// The box's corner (0.5, 0.5, 0.5) is 0.866 from (1, 1, 1).
INSTANTIATE_TEST_SUITE_P(Corner, OverlapShapes,
                         ::testing::Values(OverlapCase{{1, 1, 1}, 0.8f, false}, OverlapCase{{1, 1, 1}, 0.9f, true},
                                           OverlapCase{{0, 0, 0}, 0.1f, true}, OverlapCase{{0, 1.2f, 0}, 0.75f, true},
                                           OverlapCase{{0, 1.2f, 0}, 0.65f, false}));

TEST_F(Queries, OverlapBuffersKeepTheFirstThatFit) {
    // The boxes run from x = 0 to 1.99, all well within 5 of the query's centre, and there are
    // more of them than the buffer below can hold.
    for (int i = 0; i < 200; ++i) Box("b" + std::to_string(i), {0.01f * i, 0, 0}, {0.1f, 0.1f, 0.1f});
    EXPECT_EQ(Physics::OverlapSphere({1, 0, 0}, 5).size(), 200u);
    // Starts out all null, so a slot that was counted but not filled would show.
    Collider* buffer[128] = {};
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({1, 0, 0}, 5, buffer), 128);
    for (Collider* c : buffer) EXPECT_NE(c, nullptr);
}

TEST_F(Queries, ChildCollidersBelongToTheNearestBodyAbove) {
    GameObject* root = Make("root");
    GameObject* child = Box("child", {0, 0, 3});
    child->transform().SetParent(&root->transform());
    auto* body = Body(root);
    body->isKinematic = true;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    // The hit names two objects: gameObject() is the one holding the collider, while transform()
    // is that of the body it belongs to, here the root.
    EXPECT_EQ(hit.gameObject(), child);
    EXPECT_EQ(hit.rigidbody.get(), body);
    EXPECT_EQ(hit.transform(), &root->transform());
    EXPECT_EQ(child->GetComponent<Collider>()->attachedRigidbody(), body);
    // Moving the body's object carries the child collider along.
    root->transform().SetPosition({0, 0, 2});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    // The child keeps its offset of 3 from the root, so its centre is now at 5 and its near face
    // at 4.5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // Without the body the collider is static again.
    Object::DestroyImmediate(body);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_FALSE(hit.rigidbody);
    EXPECT_EQ(child->GetComponent<Collider>()->attachedRigidbody(), nullptr);
}

TEST_F(Queries, ObjectsScaledToNothingHaveNothingToHit) {
    auto cube = NewMesh("cube");
    FillPrimitiveMesh(*cube, PrimitiveType::Cube);
    GameObject* mesh = MeshObject("mesh", cube, {0, 0, 3});
    // This one is a convex hull on a body that is free to move, so the steps below also simulate a
    // shape without size.
    GameObject* crate = MeshObject("crate", cube, {0, 0, 6});
    crate->GetComponent<MeshCollider>()->convex = true;
    Body(crate)->useGravity = false;
    GameObject* box = Box("box", {0, 0, 9});
    for (GameObject* o : {mesh, crate, box}) o->transform().SetLocalScale({0, 0, 0});
    PhysicsSteps(2);
    // The ray is off the axis but would pass through all three unit-sized shapes, so the empty
    // result comes from the zero scale.
    EXPECT_TRUE(Physics::RaycastAll({0.2f, 0.2f, 0}, {0, 0, 1}).empty());
    // A shape without volume could turn the body's motion into NaN or infinity; its position must
    // stay a finite number.
    EXPECT_TRUE(std::isfinite(crate->transform().position().z));
}

TEST_F(Queries, BoundsAndClosestPointFollowTheShape) {
    GameObject* o = Box("box", {1, 2, 3}, {2, 4, 6});
    Collider* c = o->GetComponent<Collider>();
    EXPECT_TRUE(Near(c->bounds().center, {1, 2, 3}));
    // Extents are half sizes, so a box of 2 x 4 x 6 gives 1, 2 and 3.
    EXPECT_TRUE(Near(c->bounds().extents, {1, 2, 3}));
    // A point outside is brought to the surface, here the face at x = 1 + 1 = 2; the point inside,
    // in the next check, comes back unchanged.
    EXPECT_TRUE(Near(c->ClosestPoint({10, 2, 3}), {2, 2, 3}));
    EXPECT_TRUE(Near(c->ClosestPoint({1, 2, 3}), {1, 2, 3}));
}

// A kinematic body moved a little each frame keeps some room in the broadphase; the rays still see it exactly
// where it is, and no longer where it was, with physics steps between the moves or not.
TEST_F(Queries, RaysSeeAKinematicBodyMovedInSmallStepsWhereItIsNow) {
    GameObject* mover = Sphere("Mover", {0, 0, 0}, 0.25f);
    Body(mover)->isKinematic = true;
    Box("Wall", {0, 0, 50}, {100, 100, 1});  // something else in the tree
    // The ray ends at z = 5, far short of the wall, and the name check makes sure that only the
    // mover counts.
    auto hitsMover = [](float x) {
        RaycastHit hit;
        return Physics::Raycast({x, 0, -5}, {0, 0, 1}, hit, 10) && hit.collider->gameObject().name == "Mover";
    };
    for (int step = 1; step <= 60; ++step) {
        const float x = 0.05f * static_cast<float>(step);
        mover->transform().SetPosition({x, 0, 0});
        // Only every third move is followed by a step, so the rays are also checked after moves
        // that no step has seen yet.
        if (step % 3 == 0) PhysicsSteps(1);
        EXPECT_TRUE(hitsMover(x)) << "step " << step;
        // 0.4 behind the centre is 0.15 outside the sphere of radius 0.25, so only a stale or
        // widened shape could be hit there.
        EXPECT_FALSE(hitsMover(x - 0.4f)) << "step " << step << ": inside the room it was filed with, not in it";
    }
    EXPECT_FALSE(hitsMover(0)) << "where it started";
}
