/*
 * Projects marks onto small meshes and checks the geometry that results. Most tests place a Decal
 * whose transform is the projection box, call Calculate with presets and a target, and read the
 * mesh from the mark's filter. Others call CalculateObjectDecal first, which sets the clipping
 * planes, then put their own triangles into startPolygons and run ClipMesh; that order matters
 * because the clipping uses those planes. The tree search is compared with the full scan on random
 * meshes, and the utility that merges instances is tested by itself at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "game/decal/DecalTestSupport.h"
#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/PrimitiveMeshes.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/decal/Decal.h"
#include "game/core/decal/MeshCombineUtility.h"
#include "game/core/decal/MeshTriangleTree.h"
#include "support/WorldFixture.h"

namespace {

using namespace engine;
using decaltest::SameArray;

constexpr float kDegrees = 3.14159265358979f / 180.0f;

class DecalTest : public testing_support::WorldTest {
protected:
    void SetUp() override { material = std::make_shared<Material>("Mark", "Decal"); }

    // The filter is given a raw pointer, so the mesh is stored in meshes to stay alive for the
    // whole test.
    GameObject* Surface(std::shared_ptr<Mesh> mesh, const std::string& name = "Wall") {
        meshes.push_back(mesh);
        GameObject* object = Make(name);
        object->AddComponent<MeshFilter>()->sharedMesh = mesh.get();
        return object;
    }
    // A mark whose forward axis is `forward`, at `position`, with box `size`.
    Decal* Mark(Vector3 position, Vector3 forward, Vector3 size, Vector3 up = Vector3::up()) {
        // The scale is the size of the box, so in the mark's own space the box runs from -0.5 to
        // 0.5 on each axis. The up vector must not be parallel to forward, or the rotation would
        // have no defined roll.
        GameObject* object = Make("Mark");
        object->transform().SetPositionAndRotation(position, Quaternion::LookRotation(forward, up));
        object->transform().SetLocalScale(size);
        return object->AddComponent<Decal>();
    }
    // The angle is in degrees and the push in the mark's own units. A push of 0 leaves the
    // vertices on the surface, which is what tests comparing positions need.
    DecalPresets Presets(float maxAngle = 60, float push = 0) {
        DecalPresets presets;
        presets.maxAngle = maxAngle;
        presets.pushDistance = push;
        presets.material = material.get();
        return presets;
    }
    // Gives null for a mark without a filter, which is how a projection that kept nothing shows
    // itself.
    static Mesh* MeshOf(const Decal& decal) {
        auto* filter = decal.GetComponent<MeshFilter>();
        return filter ? filter->sharedMesh.get() : nullptr;
    }
    // An object whose only triangle lies far off: projecting onto it sets a mark's planes and keeps nothing.
    GameObject* FarTarget() {
        return Surface(decaltest::TriangleSoup("Far", {{100, 100, 100}, {100, 101, 100}, {101, 100, 100}}), "Far");
    }
    // Two triangles in the plane z = 0, each with its own three corners, so six vertices. They are
    // wound to face -z, towards a mark that looks along +z, and at 0.4 they stay clear of the
    // sides of a unit box.
    static std::shared_ptr<Mesh> Quad(const std::string& name = "Quad") {
        return decaltest::TriangleSoup(name, {{-0.4f, -0.4f, 0}, {-0.4f, 0.4f, 0}, {0.4f, 0.4f, 0},
                                              {-0.4f, -0.4f, 0}, {0.4f, 0.4f, 0}, {0.4f, -0.4f, 0}});
    }

    std::shared_ptr<Material> material;
    std::vector<std::shared_ptr<Mesh>> meshes;
};

TEST_F(DecalTest, AQuadInsideTheBoxBecomesTwoTrianglesWithBoxCoordinates) {
    GameObject* wall = Surface(Quad());
    Decal* mark = Mark({0, 0, 0}, Vector3::forward(), {1, 1, 1});
    mark->Calculate(Presets(), wall);
    Mesh* mesh = MeshOf(*mark);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->name, "DecalMesh");
    EXPECT_EQ(mesh->vertices.size(), 6u);
    ASSERT_EQ(mesh->triangles().size(), 12u);
    // The index array is longer than what is drawn: the first six indices are the two triangles,
    // the rest are 0 and form triangles without area.
    for (std::size_t i = 6; i < 12; ++i) EXPECT_EQ(mesh->triangles()[i], 0);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(mesh->triangles()[i], static_cast<int>(i));
    ASSERT_EQ(mesh->uv.size(), 6u);
    for (const Vector2& uv : mesh->uv) {
        // The first coordinate runs from -1 to 0 and not from 0 to 1; with a repeating texture
        // that shows the same picture.
        EXPECT_GE(uv.x, -1.0f);
        EXPECT_LE(uv.x, 0.0f);
        EXPECT_GE(uv.y, 0.0f);
        EXPECT_LE(uv.y, 1.0f);
    }
    EXPECT_EQ(mesh->uv2.size(), 6u);
    EXPECT_TRUE(mesh->colors.empty());
    auto* renderer = mark->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_FALSE(renderer->castShadows);
    EXPECT_EQ(renderer->sharedMaterial(), material.get());

    // Calculated again, the old mesh goes at once and a new one takes its place.
    Ref<Mesh> old = mesh;
    mark->Calculate(Presets(), wall);
    // No Step lies between the second Calculate and this check, so the old mesh has to be
    // destroyed at once and not at the end of the frame.
    EXPECT_FALSE(old);
    ASSERT_NE(MeshOf(*mark), nullptr);
    // The second calculation reuses the renderer instead of adding another.
    EXPECT_EQ(mark->GetComponents<MeshRenderer>().size(), 1u);

    // A mark that goes takes its mesh along: hundreds of marks come and go in a level.
    Ref<Mesh> latest = MeshOf(*mark);
    Object::Destroy(&mark->gameObject());
    Step();
    EXPECT_FALSE(latest);
}

TEST_F(DecalTest, OnlyTrianglesWithinTheMaximumAngleAreMarked) {
    struct Case { float degrees; bool marked; };
    // 59 and 61 lie just on either side of the limit of 60. Their cosines are 0.515 and 0.485,
    // against cos 60 = 0.5.
    const Case cases[] = {{0, true}, {59, true}, {61, false}, {120, false}, {180, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        // A triangle in the box whose normal turns by the angle away from the mark's backward axis.
        auto mesh = decaltest::TriangleSoup("Tilted", {{-0.2f, -0.2f, 0}, {0, 0.2f, 0}, {0.2f, -0.2f, 0}});
        const Vector3 normal{std::sin(c.degrees * kDegrees), 0, -std::cos(c.degrees * kDegrees)};
        // The normals are replaced while the triangle stays flat in z = 0, so the result depends
        // on the stored normals and not on the corners or their winding.
        for (Vector3& n : mesh->normals) n = normal;
        Decal* mark = Mark({0, 0, 0}, Vector3::forward(), {1, 1, 1});
        mark->Calculate(Presets(60), Surface(mesh));
        EXPECT_EQ(MeshOf(*mark) != nullptr, c.marked);
        EXPECT_EQ(mark->GetComponent<MeshRenderer>() != nullptr, c.marked);
    }
}

// Each target lacks one thing a mark needs. The projection must then leave the mark without
// filter, renderer or instances, so that nothing empty is drawn.
TEST_F(DecalTest, SurfacesThatCannotCarryAMarkGetNone) {
    auto noTangents = Quad("Plain");
    noTangents->tangents.clear();
    GameObject* bare = Make("Bare");
    const std::pair<const char*, GameObject*> cases[] = {
        {"no tangents", Surface(noTangents)},
        {"a merged mesh", Surface(Quad("Level_COMBINED_03"))},
        {"no mesh filter", bare},
        {"far from the box", Surface(Quad())},
    };
    for (const auto& [what, object] : cases) {
        SCOPED_TRACE(what);
        // The last target is the same quad as in the first test. With the mark at z = 5 the box
        // covers 4.5 to 5.5 and misses the quad at z = 0.
        Decal* mark = Mark({0, 0, std::string(what) == "far from the box" ? 5.0f : 0.0f}, Vector3::forward(), {1, 1, 1});
        mark->Calculate(Presets(), object);
        EXPECT_EQ(mark->GetComponent<MeshFilter>(), nullptr);
        EXPECT_EQ(mark->GetComponent<MeshRenderer>(), nullptr);
        EXPECT_TRUE(mark->m_InstancesList.empty());
    }
    LogCapture log;
    Mark({0, 0, 0}, Vector3::forward(), {1, 1, 1})->Calculate(Presets(), nullptr);
    // A null target is reported by one warning and ends the calculation without a crash.
    EXPECT_EQ(log.Count("No object will be affected. Decal will not be calculated.", LogLevel::Warning), 1);
}

TEST_F(DecalTest, AMarkOnACubesCornerStaysInItsBoxAndCoversAllThreeFaces) {
    auto cube = std::shared_ptr<Mesh>(CreatePrimitiveMesh(PrimitiveType::Cube));
    GameObject* box = Surface(cube, "Crate");
    box->transform().SetPositionAndRotation({2, 1, -3}, Quaternion::Euler(10, 30, 0));
    const Vector3 corner = box->transform().TransformPoint({0.5f, 0.5f, 0.5f});
    // Looking in along the diagonal, the mark sees the three faces at equal angles: the cosine is
    // 1/√3 = 0.577, about 54.7 degrees, just within the limit of 60. A smaller limit would leave
    // no face at all.
    const Vector3 inward = box->transform().TransformDirection(Vector3{-1, -1, -1}.normalized());
    Decal* mark = Mark(corner, inward, {0.4f, 0.4f, 0.4f});
    mark->Calculate(Presets(60, 0), box);
    Mesh* mesh = MeshOf(*mark);
    ASSERT_NE(mesh, nullptr);
    // In the mark's space the box is the unit cube about the origin.
    for (const Vector3& v : mesh->vertices) {
        // The small allowance covers rounding in the cuts and in the change of space.
        EXPECT_LE(std::fabs(v.x), 0.5f + 1e-4f);
        EXPECT_LE(std::fabs(v.y), 0.5f + 1e-4f);
        EXPECT_LE(std::fabs(v.z), 0.5f + 1e-4f);
    }
    // Three faces, three normal directions.
    std::vector<Vector3> directions;
    for (const Vector3& n : mesh->normals) {
        bool known = false;
        // Normals less than about 2.6 degrees apart count as one direction, so rounding does not
        // add a fourth face.
        for (const Vector3& d : directions) known = known || Vector3::Dot(d, n) > 0.999f;
        if (!known) directions.push_back(n);
    }
    EXPECT_EQ(directions.size(), 3u);

    // Every polygon cut from the cube stays within nine corners and inside the box.
    mark->angleCosine = -1;  // every triangle
    // Sets the planes, the centre and the axes used below, in the space of the target. The second
    // half of the test clips the cube's triangles by hand with them.
    mark->CalculateObjectDecal(*box);
    ASSERT_EQ(mark->m_InstancesList.size(), 1u);
    const std::vector<int>& triangles = cube->triangles();
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        DecalPolygon& polygon = mark->startPolygons.emplace_back();
        // The corners go in as the mesh stores them, in the cube's own space, because the planes
        // are in that space too.
        for (int k = 0; k < 3; ++k) polygon.Add(cube->vertices[triangles[t + k]], cube->normals[triangles[t + k]], {});
    }
    mark->ClipMesh();
    EXPECT_FALSE(mark->clippedPolygons.empty());
    for (const DecalPolygon& polygon : mark->clippedPolygons) {
        // Cutting a convex polygon with one plane adds at most one corner, so a triangle cut by
        // six planes has at most 3 + 6 = 9.
        EXPECT_LE(polygon.vertexCount, DecalPolygon::kMaxVertices);
        for (int k = 0; k < polygon.vertexCount; ++k) {
            const Vector3 offset = polygon.vertex[k] - mark->decalCenter;
            // Measured along the mark's three axes from its centre, a point in the box is at most
            // half the size away on each.
            EXPECT_LE(std::fabs(Vector3::Dot(offset, mark->decalTangent)), mark->decalSize.x / 2 + 1e-4f);
            EXPECT_LE(std::fabs(Vector3::Dot(offset, mark->decalBinormal)), mark->decalSize.y / 2 + 1e-4f);
            EXPECT_LE(std::fabs(Vector3::Dot(offset, mark->decalNormal)), mark->decalSize.z / 2 + 1e-4f);
        }
    }
}

TEST_F(DecalTest, AnyTriangleCutBySixPlanesKeepsAtMostNineCornersInsideTheBox) {
    // The fixed seed repeats the same trials, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-1.5f, 1.5f), angle(-180, 180);
    std::size_t cut = 0;
    GameObject* target = FarTarget();
    for (int trial = 0; trial < 3000; ++trial) {
        Decal* mark = Mark({0, 0, 0}, Vector3::forward(), {1, 1, 1});
        mark->transform().SetRotation(Quaternion::Euler(angle(random), angle(random), angle(random)));
        // Width and height fall between 0.5 and 2 and the depth stays 1, so the boxes are not all
        // cubes.
        mark->transform().SetLocalScale({0.5f + std::fabs(spread(random)), 0.5f + std::fabs(spread(random)), 1});
        mark->angleCosine = -1;
        mark->CalculateObjectDecal(*target);  // no mesh: only the planes are set
        // Large triangles through the box, so that every plane cuts.
        DecalPolygon& polygon = mark->startPolygons.emplace_back();
        // The corners reach 3 units out in x and y but at most 0.45 in z, so the triangles are
        // wide, lie fairly flat and pass near the centre of the box.
        for (int k = 0; k < 3; ++k) polygon.Add({spread(random) * 2, spread(random) * 2, spread(random) * 0.3f}, {}, {});
        mark->ClipMesh();
        cut += mark->clippedPolygons.size();
        for (const DecalPolygon& clipped : mark->clippedPolygons) {
            ASSERT_LE(clipped.vertexCount, DecalPolygon::kMaxVertices);
            for (int k = 0; k < clipped.vertexCount; ++k) {
                const Vector3 offset = clipped.vertex[k] - mark->decalCenter;
                ASSERT_LE(std::fabs(Vector3::Dot(offset, mark->decalTangent)), mark->decalSize.x / 2 + 1e-4f);
                ASSERT_LE(std::fabs(Vector3::Dot(offset, mark->decalBinormal)), mark->decalSize.y / 2 + 1e-4f);
                ASSERT_LE(std::fabs(Vector3::Dot(offset, mark->decalNormal)), mark->decalSize.z / 2 + 1e-4f);
            }
        }
        // Removed at once, as otherwise 3000 marks would gather in the world.
        Object::DestroyImmediate(&mark->gameObject());
    }
    // Without this the test would also pass if clipping threw everything away, since the checks
    // above run just on polygons that are left.
    EXPECT_GT(cut, 1000u);  // most triangles kept a piece
}

TEST_F(DecalTest, ATriangleCuttingAHexagonsCornersKeepsNine) {
    // The plane x + y + z = 0 cuts the box in a hexagon; a triangle in it whose edges cut off every other
    // corner of the hexagon is the worst case: six box edges and three of its own.
    Decal* mark = Mark({0, 0, 0}, Vector3::forward(), {1, 1, 1});
    mark->angleCosine = -1;
    // The far triangle yields no mesh, but the call still sets the six planes that ClipMesh needs.
    mark->CalculateObjectDecal(*FarTarget());
    DecalPolygon& polygon = mark->startPolygons.emplace_back();
    // The three directions are 120 degrees apart, so the triangle is equilateral. With corners at
    // 1.1 its edges pass 0.55 from the centre, while the hexagon's corners are 0.707 away. Three
    // of those are cut off and each leaves two new ones: 3 + 3 × 2 = 9.
    for (Vector3 corner : {Vector3{0.5f, -0.5f, 0}, Vector3{0, 0.5f, -0.5f}, Vector3{-0.5f, 0, 0.5f}})
        polygon.Add(corner.normalized() * 1.1f, {}, {});
    // The return value equals the corner count of the single polygon, which the checks below
    // confirm.
    EXPECT_EQ(mark->ClipMesh(), 9);
    ASSERT_EQ(mark->clippedPolygons.size(), 1u);
    EXPECT_EQ(mark->clippedPolygons[0].vertexCount, 9);
}

TEST_F(DecalTest, AMarkOnASphereFollowsItsCurve) {
    auto sphere = std::shared_ptr<Mesh>(CreatePrimitiveMesh(PrimitiveType::Sphere));
    GameObject* ball = Surface(sphere, "Ball");
    ball->transform().SetPosition({0, 1, 0});
    ball->transform().SetLocalScale({2, 2, 2});  // radius 1
    const Vector3 centre{0, 1, 0};
    const Vector3 outward = Vector3{0.3f, 0.5f, -0.8f}.normalized();
    // Sits on the ideal sphere and looks at its centre, so the middle of the mark is nearest to
    // the viewer and the rim falls away.
    Decal* mark = Mark(centre + outward, -outward, {0.5f, 0.5f, 0.5f});
    const float push = 0.02f;  // mark units: 0.01 in the world at this scale
    mark->Calculate(Presets(60, push), ball);
    Mesh* mesh = MeshOf(*mark);
    ASSERT_NE(mesh, nullptr);
    // A flat quad would have six vertices; more than 20 shows that several facets of the sphere
    // were taken.
    ASSERT_GT(mesh->vertices.size(), 20u);
    const Matrix4x4& toWorld = mark->transform().localToWorldMatrix();
    float lowest = 1, highest = -1;
    for (const Vector3& v : mesh->vertices) {
        // Carried back to the world, because the sphere is round about its centre there and
        // distances can be compared with the radius of 1.
        const float fromCentre = Vector3::Distance(toWorld.MultiplyPoint3x4(v), centre);
        // On the faceted sphere (its flat faces dip up to about 0.02 inside it), lifted by 0.01.
        EXPECT_GE(fromCentre, 0.975f);
        EXPECT_LE(fromCentre, 1.0105f);
        lowest = std::min(lowest, v.z);
        highest = std::max(highest, v.z);
    }
    // Not a flat sticker: the rim lies well behind the middle, as the curve does (about 0.12 mark units).
    EXPECT_GT(highest - lowest, 0.08f);
}

TEST_F(DecalTest, LiftedMarksStayClosedAcrossACrease) {
    // A roof: two faces meeting along x = 0 at 120 degrees, facing the mark.
    auto roof = decaltest::TriangleSoup("Roof", {{-0.5f, -0.5f, 0.3f}, {-0.5f, 0.5f, 0.3f}, {0, 0.5f, 0},
                                                 {-0.5f, -0.5f, 0.3f}, {0, 0.5f, 0}, {0, -0.5f, 0},
                                                 {0, -0.5f, 0}, {0, 0.5f, 0}, {0.5f, 0.5f, 0.3f},
                                                 {0, -0.5f, 0}, {0.5f, 0.5f, 0.3f}, {0.5f, -0.5f, 0.3f}});
    // Both faces slope about 31 degrees away from the mark, well within 60, so both are taken.
    // They have separate vertices along the crease, which is what could let a gap open there.
    GameObject* surface = Surface(roof, "Roof");
    Decal* flat = Mark({0, 0, 0}, Vector3::forward(), {0.6f, 0.6f, 1});
    flat->Calculate(Presets(60, 0), surface);
    Decal* lifted = Mark({0, 0, 0}, Vector3::forward(), {0.6f, 0.6f, 1});
    // The same mark again, with the push as the one difference. Vertex i of one mesh can then be
    // compared with vertex i of the other, given the equal counts asserted below.
    lifted->Calculate(Presets(60, 0.01f), surface);
    Mesh* before = MeshOf(*flat);
    Mesh* after = MeshOf(*lifted);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    ASSERT_EQ(before->vertices.size(), after->vertices.size());
    int ridge = 0;
    for (std::size_t i = 0; i < before->vertices.size(); ++i)
        for (std::size_t j = i + 1; j < before->vertices.size(); ++j) {
            // Compares each pair once and passes over those that are apart. What remains are the
            // doubled corners where triangles meet.
            if ((before->vertices[i] - before->vertices[j]).magnitude() > 0.001f) continue;
            // Coincident before the lift, coincident after it, moved by the averaged normal.
            EXPECT_LT((after->vertices[i] - after->vertices[j]).magnitude(), 1e-6f);
            if (std::fabs(before->vertices[i].x) < 1e-5f) {
                ++ridge;
                // The two faces are mirror images, so the sideways parts of their normals cancel
                // and the average points along -z. It must also be brought back to length 1, or
                // the ridge would rise by less than 0.01.
                EXPECT_NEAR(after->vertices[i].z - before->vertices[i].z, -0.01f, 1e-5f);
                EXPECT_NEAR(after->vertices[i].x - before->vertices[i].x, 0.0f, 1e-5f);
            }
        }
    // Makes sure the crease was really tested: at least two coincident pairs must have been found
    // on it.
    EXPECT_GE(ridge, 2);
    // Away from the ridge every vertex moved by the full distance along its face's normal.
    for (std::size_t i = 0; i < before->vertices.size(); ++i)
        EXPECT_NEAR((after->vertices[i] - before->vertices[i]).magnitude(), 0.01f, 1e-5f);
}

// The tree is meant as a faster way to find triangles, so it may change nothing in the result.
// Each pose is projected twice, once with the tree and once with the scan, and the two meshes must
// agree in values and in order.
TEST_F(DecalTest, TheTriangleTreeGivesExactlyTheScansMark) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> place(-2.0f, 2.0f), size(0.1f, 1.5f), angle(-180, 180);
    int marked = 0, trials = 0;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        auto soup = decaltest::RandomSoup(seed, 1500, 2.0f, seed % 2 ? 0.3f : 1.2f);
        GameObject* object = Surface(soup, "Soup");
        object->transform().SetPositionAndRotation({1, 0, 2}, Quaternion::Euler(20, 40, 60));
        // The uneven scale means that a box turned in the world is sheared in the mesh's own
        // space, a harder case for the tree search.
        object->transform().SetLocalScale({1, 2, 0.5f});
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                // A changed mesh gets a new tree.
                const unsigned before = MeshTriangleTree::Of(*soup).builtVersion();
                for (Vector3& v : soup->vertices) v = v * 0.8f + Vector3{0.1f, 0, 0};
                // The vertices are written straight into the mesh, so the change has to be
                // announced; the tree's version then shows that it was built anew. The second pass
                // repeats the marks on the changed mesh.
                soup->MarkModified();
                EXPECT_NE(MeshTriangleTree::Of(*soup).builtVersion(), before);
            }
            for (int m = 0; m < 40; ++m, ++trials) {
                const Vector3 position = object->transform().TransformPoint({place(random), place(random), place(random)});
                const Quaternion rotation = Quaternion::Euler(angle(random), angle(random), angle(random));
                const Vector3 scale{size(random), size(random), size(random)};
                Decal* decals[2];
                for (int k = 0; k < 2; ++k) {
                    decals[k] = Make("Mark")->AddComponent<Decal>();
                    decals[k]->transform().SetPositionAndRotation(position, rotation);
                    decals[k]->transform().SetLocalScale(scale);
                    // Mark 0 uses the tree and mark 1 the scan; position, rotation, scale and
                    // angle limit are the same for both.
                    decals[k]->m_UseTriangleTree = k == 0;
                    decals[k]->angleCosine = std::cos(80 * kDegrees);
                    decals[k]->CalculateObjectDecal(*object);
                }
                // Either both find something or neither does. Boxes that caught nothing are
                // skipped, because there is no mesh to compare.
                ASSERT_EQ(decals[0]->m_InstancesList.size(), decals[1]->m_InstancesList.size());
                if (decals[0]->m_InstancesList.empty()) continue;
                ++marked;
                const Mesh& tree = *decals[0]->m_InstancesList[0].mesh;
                const Mesh& scan = *decals[1]->m_InstancesList[0].mesh;
                EXPECT_TRUE(SameArray(tree.vertices, scan.vertices));
                EXPECT_TRUE(SameArray(tree.normals, scan.normals));
                EXPECT_TRUE(SameArray(tree.tangents, scan.tangents));
                EXPECT_TRUE(SameArray(tree.uv, scan.uv));
                EXPECT_EQ(tree.triangles(), scan.triangles());
                for (Decal* decal : decals) Object::DestroyImmediate(&decal->gameObject());
            }
        }
    }
    // There are 4 seeds × 2 passes × 40 marks = 320 trials, so at least 107 must have produced a
    // mesh. Otherwise the comparison would have had little to work on.
    EXPECT_GT(marked, trials / 3);  // most boxes caught some triangles
}

TEST_F(DecalTest, TheMarkFollowsTheBoxOnACurvedSheetFromAnyPose) {
    // The mark is built in its own space: its vertices, carried back to the world, lie on the sheet.
    auto sheet = decaltest::WavySheet(40, 40, 4);
    GameObject* object = Surface(sheet, "Sheet");
    object->transform().SetPositionAndRotation({3, 1, 0}, Quaternion::Euler(0, 30, 0));
    object->transform().SetLocalScale({1.5f, 1.5f, 1.5f});
    // The sheet itself is at about z = 0.036 there, or 0.054 after scaling by 1.5. The box reaches
    // 0.2 to each side, so the surface still runs through it.
    const Vector3 hit = object->transform().TransformPoint({0.3f, -0.2f, 0});
    Decal* mark = Mark(hit, object->transform().TransformDirection(Vector3::back()), {0.4f, 0.4f, 0.4f});
    // The roll keeps the sides of the box from running along the rows of the sheet.
    mark->transform().Rotate(Vector3::forward(), 37);
    mark->Calculate(Presets(60, 0), object);
    Mesh* mesh = MeshOf(*mark);
    ASSERT_NE(mesh, nullptr);
    for (const Vector3& v : mesh->vertices) {
        // Goes from the mark's space to the world and from there into the sheet's space, where the
        // height is a plain function of x and y.
        const Vector3 onSheet = object->transform().InverseTransformPoint(mark->transform().TransformPoint(v));
        // The expected height is the wave formula; 0.002 allows for the flat triangles between the
        // points of the sheet, which leave the true curve slightly.
        EXPECT_NEAR(onSheet.z, 0.05f * std::sin(3.0f * onSheet.x) * std::cos(2.0f * onSheet.y), 0.002f);
        EXPECT_LE(std::fabs(v.x), 0.5f + 1e-4f);
        EXPECT_LE(std::fabs(v.y), 0.5f + 1e-4f);
    }
}

// Checks indices, positions, normals and the second texture channel of merged meshes. Vertices are
// appended in the order of the instances, so those of the second mesh start after the last of the
// first and its indices move up by that count.
TEST(MeshCombineUtilityTest, InstancesMergeIntoOneSpace) {
    World world;
    auto triangle = decaltest::TriangleSoup("A", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    auto pair = decaltest::TriangleSoup("B", {{0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {0, 0, 1}, {1, 1, 0}, {1, 0, 0}});
    const Matrix4x4 moved = Matrix4x4::Translate({1, 0, 0});
    const Matrix4x4 squashed = Matrix4x4::Scale({1, 1, 4});

    // Joined as strips: 3 (odd) + 3 joins + 6 = 12 triangles' worth; 6 (even) + 2 + 3 = 11 gives none.
    struct Case { std::vector<MeshInstance> instances; bool strips; std::vector<int> triangles; };
    // In the first case the triangle gives 0 1 2. The join repeats its last index 2 and the next
    // first index 3, and adds another 3 because the count so far is odd. Then 3 to 8 follow. The
    // last case has an entry without a mesh, which is passed over and takes up no indices.
    const Case cases[] = {
        {{{triangle, 0, moved}, {pair, 0, squashed}}, true, {0, 1, 2, 2, 3, 3, 3, 4, 5, 6, 7, 8}},
        {{{triangle, 0, moved}, {pair, 0, squashed}}, false, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {{{pair, 0, squashed}, {triangle, 0, moved}}, true, {}},
        {{{triangle, 0, moved}, {nullptr, 0, moved}, {triangle, 0, moved}}, true, {0, 1, 2, 2, 3, 3, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.triangles.size());
        std::shared_ptr<Mesh> combined = MeshCombineUtility::Combine(c.instances, c.strips);
        EXPECT_EQ(combined->name, "Combined Mesh");
        EXPECT_EQ(combined->triangles(), c.triangles);
    }
    // Plain triangles this time, since the checks below concern the vertices and not how the
    // indices are joined.
    std::shared_ptr<Mesh> combined = MeshCombineUtility::Combine({{triangle, 0, moved}, {pair, 0, squashed}}, false);
    ASSERT_EQ(combined->vertices.size(), 9u);
    // The last corner of the triangle, (1, 0, 0), moved by 1 along x.
    EXPECT_EQ(combined->vertices[2], Vector3(2, 0, 0));
    // Index 4 is corner 1 of the second mesh, after the three of the first: (0, 1, 1) with z
    // stretched by 4.
    EXPECT_EQ(combined->vertices[4], Vector3(0, 1, 4));
    for (const Vector3& n : combined->normals) EXPECT_NEAR(n.magnitude(), 1.0f, 1e-5f);
    // A normal of the squashed instance turns away from the stretched axis (inverse transpose).
    const Vector3 original = pair->normals[0];
    // Stretching z by 4 divides the normal's z by 4, after which it is brought back to length 1.
    // Multiplying by the matrix itself would tilt it the wrong way.
    const Vector3 expected = Vector3{original.x, original.y, original.z / 4}.normalized();
    // Normal 3 is the first one of the second instance. A dot product of 1 between unit vectors
    // means the same direction.
    EXPECT_NEAR(Vector3::Dot(combined->normals[3], expected), 1.0f, 1e-5f);
    EXPECT_TRUE(combined->colors.empty());
    // The second channel is shared out by bounds volume: the flat triangle gets none of it.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(combined->uv2[i].x, 0.0f);
}

}  // namespace
