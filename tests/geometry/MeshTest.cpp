// Mesh data: submeshes, recalculated normals and tangents, the primitive shapes, and terrain data.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/geometry/Mesh.h"
#include "engine/geometry/PrimitiveMeshes.h"
#include "engine/geometry/TerrainData.h"

using namespace engine;

// A mesh stores its triangles per submesh and joins them in submesh order for the full list.
// Setting submesh 2 after submesh 0 creates an empty submesh 1, and out-of-range requests give an
// empty list or -1.
TEST(Mesh, SubmeshesMakeUpTheFullTriangleList) {
    Mesh mesh("parts");
    mesh.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    mesh.SetTriangles({0, 1, 2}, 0);
    mesh.SetTriangles({0, 2, 3, 0, 1, 3}, 2);
    EXPECT_EQ(mesh.subMeshCount(), 3);
    EXPECT_EQ(mesh.triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 1, 3}));
    EXPECT_TRUE(mesh.GetTriangles(1).empty());
    EXPECT_TRUE(mesh.GetTriangles(7).empty());
    // Triangle numbers count through the joined list. Submesh 0 holds triangle 0, the empty
    // submesh 1 takes no number, and submesh 2 holds triangles 1 and 2, which leaves 3 past the
    // end.
    EXPECT_EQ(mesh.SubMeshOfTriangle(0), 0);
    EXPECT_EQ(mesh.SubMeshOfTriangle(1), 2);
    EXPECT_EQ(mesh.SubMeshOfTriangle(2), 2);
    EXPECT_EQ(mesh.SubMeshOfTriangle(3), -1);
    EXPECT_EQ(mesh.bounds().center, Vector3(0.5f, 0.5f, 0));
    const unsigned version = mesh.version();
    // Without a submesh index the call replaces the whole list, so the count falls from 3 to 1.
    // The version has to grow with it, which lets a holder of older mesh data notice the change.
    mesh.SetTriangles({0, 1, 2});
    EXPECT_EQ(mesh.subMeshCount(), 1);
    EXPECT_GT(mesh.version(), version);
    EXPECT_GT(Mesh().GetInstanceID(), 0);
}

// Normals follow the winding. For the first triangle the edges from corner 0 are (0, 2, 0) and (2,
// 2, 0). Their cross product is (0, 0, -4), which normalizes to (0, 0, -1).
TEST(Mesh, RecalculatedNormalsFaceTheFrontSide) {
    Mesh mesh;
    // Seen from -z this quad winds clockwise: its front faces -z.
    mesh.vertices = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    mesh.uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    mesh.SetTriangles({0, 1, 2, 0, 2, 3});
    mesh.RecalculateNormals();
    for (Vector3 n : mesh.normals) EXPECT_EQ(n, Vector3(0, 0, -1));
    mesh.RecalculateTangents();
    ASSERT_EQ(mesh.tangents.size(), 4u);
    for (const Vector4& t : mesh.tangents) {
        // u grows from 0 to 1 while x goes from -1 to 1, so the tangent is +x.
        EXPECT_EQ(Vector3(t), Vector3(1, 0, 0)) << "tangents run along u";
        // w holds the handedness of the tangent frame. Either sign is accepted, but a value other
        // than 1 or -1 would scale the bitangent.
        EXPECT_EQ(std::fabs(t.w), 1.0f);
    }
}

// One expected shape. The name is checked against the mesh and also becomes the last part of the
// test's name.
struct PrimitiveCase {
    PrimitiveType type;
    const char* name;
    // Full extent of the bounds, not half of it. A zero marks the flat direction of the plane and
    // the quad.
    Vector3 size;
};
class Primitives : public ::testing::TestWithParam<PrimitiveCase> {};

// Checks that hold for any of the shapes: one normal, uv and tangent per vertex, unit normals,
// tangents at right angles to them, and winding that agrees with the normals.
TEST_P(Primitives, AreClosedConsistentShapesOfTheirSize) {
    auto mesh = CreatePrimitiveMesh(GetParam().type);
    EXPECT_EQ(mesh->name, GetParam().name);
    const size_t n = mesh->vertices.size();
    ASSERT_GT(n, 0u);
    EXPECT_EQ(mesh->normals.size(), n);
    EXPECT_EQ(mesh->uv.size(), n);
    EXPECT_EQ(mesh->tangents.size(), n);
    EXPECT_EQ(mesh->bounds().size(), GetParam().size);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_NEAR(mesh->normals[i].magnitude(), 1.0f, 1e-4f);
        EXPECT_NEAR(Vector3::Dot(Vector3(mesh->tangents[i]), mesh->normals[i]), 0.0f, 1e-3f);
    }
    // Every triangle's front (its winding) faces the way its vertex normals say.
    const auto& t = mesh->triangles();
    ASSERT_EQ(t.size() % 3, 0u);
    for (size_t i = 0; i < t.size(); i += 3) {
        const auto& v = mesh->vertices;
        const auto& nv = mesh->normals;
        // The cross product of two edges from the first corner points to the side the winding
        // calls front. It must lean the same way as the sum of the three corner normals. The
        // comparison is strict, so a triangle without area fails too.
        Vector3 face = Vector3::Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        EXPECT_GT(Vector3::Dot(face, nv[t[i]] + nv[t[i + 1]] + nv[t[i + 2]]), 0.0f) << "triangle " << i / 3;
    }
}

// The last argument names each case after its shape instead of its index. GoogleTest needs these
// names to be unique and made of plain letters and digits, which a new entry has to respect.
INSTANTIATE_TEST_SUITE_P(All, Primitives,
                         ::testing::Values(PrimitiveCase{PrimitiveType::Cube, "Cube", {1, 1, 1}},
                                           PrimitiveCase{PrimitiveType::Plane, "Plane", {10, 0, 10}},
                                           PrimitiveCase{PrimitiveType::Quad, "Quad", {1, 1, 0}},
                                           PrimitiveCase{PrimitiveType::Sphere, "Sphere", {1, 1, 1}},
                                           PrimitiveCase{PrimitiveType::Capsule, "Capsule", {1, 2, 1}},
                                           PrimitiveCase{PrimitiveType::Cylinder, "Cylinder", {1, 2, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both shapes are flat, so one normal is enough to tell the direction of the whole surface.
TEST(Primitives, PlaneFacesUpAndQuadFacesBack) {
    EXPECT_EQ(CreatePrimitiveMesh(PrimitiveType::Plane)->normals.front(), Vector3(0, 1, 0));
    EXPECT_EQ(CreatePrimitiveMesh(PrimitiveType::Quad)->normals.front(), Vector3(0, 0, -1));
}

// Each refused call logs one error and leaves the earlier state in place, so a bad asset cannot
// half overwrite a terrain.
TEST(TerrainData, BadInputIsRefusedAndKeepsWhatWasThere) {
    TerrainData data;
    data.name = "hills";
    data.SetHeightmapResolution(3);
    // A resolution of 3 needs 3 x 3 = 9 heights. The single 1 is the middle one, at (1, 1).
    ASSERT_TRUE(data.SetHeights({0, 0, 0, 0, 1, 0, 0, 0, 0}));
    LogCapture log;
    EXPECT_FALSE(data.SetHeights({1, 1}));
    EXPECT_EQ(log.Count("hills", LogLevel::Error), 1);
    // GetHeight gives the stored value of 1 as it is, without multiplying it by the terrain's
    // height of 600.
    EXPECT_FLOAT_EQ(data.GetHeight(1, 1), 1.0f);
    data.SetHeightmapResolution(1);
    EXPECT_EQ(data.heightmapResolution(), 3);
    data.SetSize({-1, 1, 1});
    EXPECT_EQ(data.size(), Vector3(1000, 600, 1000));
    EXPECT_FALSE(data.SetAlphamapWeight(0, 0, 0, 1)) << "no layers yet";
    // One error for each refused call: the short height list, the resolution of 1, the negative
    // size and the weight without layers.
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 4);
}

// Covers the two lookups that accept positions beyond the terrain. Both clamp to the nearest edge
// instead of failing.
TEST(TerrainData, HeightsInterpolateAndWeightMapsHoldOneWeightPerLayer) {
    TerrainData data;
    data.SetHeightmapResolution(2);
    data.SetSize({10, 4, 10});
    ASSERT_TRUE(data.SetHeights({0, 1, 0, 1}));
    // Heights are stored along x first, so both rows run from 0 to 1. A quarter of the way along x
    // gives 0.25, times the height of 4 makes 1. Read in the other order, the result would be 2.
    EXPECT_FLOAT_EQ(data.GetInterpolatedHeight(0.25f, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(data.GetInterpolatedHeight(2.0f, 0.0f), 4.0f) << "clamped to the edge";
    data.terrainLayers = {{"grass", "Grass_D", {15, 15}}, {"rock", "Rock_D", {15, 15}}};
    data.SetAlphamapResolution(4, 4);
    // A new weight map gives the first layer full weight, so unpainted ground shows one layer and
    // not nothing.
    EXPECT_EQ(data.GetAlphamapWeights(2, 2), (std::vector<float>{1, 0}));
    ASSERT_TRUE(data.SetAlphamapWeight(2, 2, 1, 0.75f));
    ASSERT_TRUE(data.SetAlphamapWeight(2, 2, 0, 0.25f));
    EXPECT_EQ(data.GetAlphamapWeights(2, 2), (std::vector<float>{0.25f, 0.75f}));
    // (9, 9) becomes (3, 3), the last cell of the 4 x 4 map. It was never painted and still has
    // the starting weights.
    EXPECT_EQ(data.GetAlphamapWeights(9, 9), (std::vector<float>{1, 0})) << "clamped to the map";
}
