// The model generator's organic tools: shapes from distance fields mesh into closed, outward-wound surfaces
// that lie on the shape and hold its volume; decimation reaches its budget without tearing or changing the
// topology; skin weights are at most four that sum to 1; uv seams are split; the same input makes the same mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "modelgen/Decimate.h"
#include "modelgen/Organic.h"
#include "modelgen/Polygonize.h"

namespace {

using namespace modelgen;
using engine::Quaternion;
using engine::Vector3;

constexpr float kPi = 3.14159265f;
constexpr float kCell = 0.01f;

// The largest |field| at the mesh's vertices: how far they are from the true surface.
float FarthestFromSurface(const sdf::Shape& shape, const TriangleMesh& mesh) {
    float worst = 0;
    for (const Vector3& p : mesh.positions) worst = std::max(worst, std::fabs(sdf::Evaluate(shape, p)));
    return worst;
}

// V − E + F: 2 for each closed surface without holes, 0 for a ring.
long EulerCharacteristic(const TriangleMesh& mesh) {
    std::set<std::pair<std::uint32_t, std::uint32_t>> edges;
    std::set<std::uint32_t> vertices;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            std::uint32_t a = mesh.indices[t + static_cast<std::size_t>(e)], b = mesh.indices[t + static_cast<std::size_t>((e + 1) % 3)];
            edges.insert({std::min(a, b), std::max(a, b)});
            vertices.insert(a);
        }
    return static_cast<long>(vertices.size()) - static_cast<long>(edges.size()) + static_cast<long>(mesh.triangleCount());
}

struct ShapeCase {
    const char* name;
    sdf::Shape shape;
    double volume;  // 0: not known in closed form
    Vector3 min, max;
    long euler;
};

std::vector<ShapeCase> Cases() {
    const float r = 0.1f;
    return {
        {"sphere", sdf::Sphere({0.02f, -0.01f, 0.03f}, r), 4.0 / 3 * kPi * r * r * r, {-0.08f, -0.11f, -0.07f}, {0.12f, 0.09f, 0.13f}, 2},
        {"capsule", sdf::Capsule({0, 0, 0}, {0, 0.2f, 0}, 0.05f), kPi * 0.05 * 0.05 * 0.2 + 4.0 / 3 * kPi * 0.05 * 0.05 * 0.05,
         {-0.05f, -0.05f, -0.05f}, {0.05f, 0.25f, 0.05f}, 2},
        {"tapered capsule", sdf::Capsule({0, 0, 0}, {0.2f, 0, 0}, 0.06f, 0.03f), 0, {-0.06f, -0.06f, -0.06f}, {0.23f, 0.06f, 0.06f}, 2},
        {"ellipsoid", sdf::Ellipsoid({0, 0, 0}, {0.15f, 0.08f, 0.05f}, Quaternion::Euler(0, 0, 30)), 4.0 / 3 * kPi * 0.15 * 0.08 * 0.05,
         {-0.14f, -0.11f, -0.05f}, {0.14f, 0.11f, 0.05f}, 2},
        {"rounded box", sdf::RoundedBox({0, 0, 0}, {0.1f, 0.05f, 0.08f}, 0.01f),
         8 * 0.1 * 0.05 * 0.08 - (8 - 4.0 / 3 * kPi) * 0.001 * 0.001 * 0.001 - 2 * (4 - kPi) * 0.0001 * (0.08 + 0.04 + 0.06),
         {-0.1f, -0.05f, -0.08f}, {0.1f, 0.05f, 0.08f}, 2},
        {"cylinder", sdf::Cylinder({0, 0, 0}, 0.08f, 0.1f), kPi * 0.08 * 0.08 * 0.2, {-0.08f, -0.1f, -0.08f}, {0.08f, 0.1f, 0.08f}, 2},
        {"hemisphere", sdf::Intersect(sdf::Sphere({0, 0, 0}, r), sdf::HalfSpace({0, 0, 0}, {0, -1, 0})), 2.0 / 3 * kPi * r * r * r,
         {-r, 0, -r}, {r, r, r}, 2},
        // A sphere bored through: a ring, whose hole the mesh must keep.
        {"bored sphere", sdf::Subtract(sdf::Sphere({0, 0, 0}, r), sdf::Capsule({0, -0.2f, 0}, {0, 0.2f, 0}, 0.04f)), 0, {-r, -r, -r}, {r, r, r}, 0},
        // Two balls apart: two closed surfaces.
        {"two spheres", sdf::Union(sdf::Sphere({-0.1f, 0, 0}, 0.05f), sdf::Sphere({0.1f, 0, 0}, 0.05f)), 2 * 4.0 / 3 * kPi * 0.05 * 0.05 * 0.05,
         {-0.15f, -0.05f, -0.05f}, {0.15f, 0.05f, 0.05f}, 4},
    };
}

TEST(OrganicMesh, ShapesMeshClosedOnTheirSurfaceAroundTheirVolume) {
    for (const ShapeCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const TriangleMesh mesh = Polygonize(c.shape, kCell);
        ASSERT_GT(mesh.triangleCount(), 100u);
        EXPECT_EQ(OpenEdges(mesh), 0u);
        EXPECT_EQ(EulerCharacteristic(mesh), c.euler);
        EXPECT_EQ(DegenerateTriangles(mesh, 1e-10f), 0u);
        // Vertices lie where the field interpolates to zero along a grid edge: within a cell of the surface.
        EXPECT_LT(FarthestFromSurface(c.shape, mesh), kCell * 0.6f);
        const double volume = EnclosedVolume(mesh);
        EXPECT_GT(volume, 0);  // wound outward
        if (c.volume > 0) { EXPECT_NEAR(volume, c.volume, c.volume * 0.05); }
        const sdf::Box bounds = BoundsOf(mesh);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(bounds.min[axis], c.min[axis], kCell * 1.5f) << "axis " << axis;
            EXPECT_NEAR(bounds.max[axis], c.max[axis], kCell * 1.5f) << "axis " << axis;
        }
    }
}

TEST(OrganicMesh, SmoothUnionFillsTheWaistAndSubtractionCarves) {
    const sdf::Shape a = sdf::Sphere({-0.06f, 0, 0}, 0.05f), b = sdf::Sphere({0.06f, 0, 0}, 0.05f);
    const Vector3 waist(0, 0.0f, 0);  // 1 cm outside both balls
    EXPECT_GT(sdf::Evaluate(sdf::Union(a, b), waist), 0.0f);
    EXPECT_LT(sdf::Evaluate(sdf::SmoothUnion(a, b, 0.05f), waist), 0.0f);
    // Far from the join a smooth union is the plain one.
    EXPECT_NEAR(sdf::Evaluate(sdf::SmoothUnion(a, b, 0.05f), {-0.2f, 0, 0}), sdf::Evaluate(a, {-0.2f, 0, 0}), 1e-5f);
    const sdf::Shape ball = sdf::Sphere({0, 0, 0}, 0.1f), bite = sdf::Sphere({0.1f, 0, 0}, 0.05f);
    EXPECT_GT(sdf::Evaluate(sdf::Subtract(ball, bite), {0.07f, 0, 0}), 0.0f);
    EXPECT_GT(sdf::Evaluate(sdf::SmoothSubtract(ball, bite, 0.02f), {0.07f, 0, 0}), 0.0f);
    EXPECT_LT(sdf::Evaluate(sdf::Subtract(ball, bite), {-0.05f, 0, 0}), 0.0f);
    const double whole = EnclosedVolume(Polygonize(ball, kCell)), carved = EnclosedVolume(Polygonize(sdf::Subtract(ball, bite), kCell));
    EXPECT_LT(carved, whole * 0.95);
}

TEST(OrganicMesh, DecimationReachesItsBudgetKeepingTheSurfaceClosedAndClose) {
    for (const ShapeCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const TriangleMesh dense = Polygonize(c.shape, kCell * 0.5f);
        for (std::size_t budget : {std::size_t{2000}, std::size_t{400}}) {
            SCOPED_TRACE(budget);
            const TriangleMesh mesh = Decimate(dense, budget);
            EXPECT_LE(mesh.triangleCount(), budget);
            EXPECT_GT(mesh.triangleCount(), budget * 8 / 10);
            EXPECT_EQ(OpenEdges(mesh), 0u);
            EXPECT_EQ(EulerCharacteristic(mesh), c.euler);
            EXPECT_GT(EnclosedVolume(mesh), EnclosedVolume(dense) * 0.93);
            // The corners may round off a little; the surface stays on the shape.
            EXPECT_LT(FarthestFromSurface(c.shape, mesh), budget >= 2000 ? 0.004f : 0.008f);
        }
    }
    // Within its budget a mesh is left as it was.
    const TriangleMesh small = Polygonize(sdf::Sphere({0, 0, 0}, 0.02f), kCell);
    EXPECT_EQ(Decimate(small, 100000).indices, small.indices);
}

// An arm of two bones bent at the elbow.
OrganicOptions ArmOptions() {
    OrganicOptions options;
    options.cellSize = kCell;
    options.triangleBudget = 1500;
    options.bones = {{3, {0, 0, 0}, {0.3f, 0, 0}, 0.05f}, {7, {0.3f, 0, 0}, {0.55f, 0, 0}, 0.04f}};
    options.blend = 0.06f;
    options.uvAxis = {1, 0, 0};
    options.color = [](Vector3 p, Vector3) { return std::array<float, 4>{p.x, 0.5f, 0.5f, 1}; };
    return options;
}
sdf::Shape Arm() {
    return sdf::SmoothUnion(sdf::Capsule({0, 0, 0}, {0.3f, 0, 0}, 0.05f), sdf::Capsule({0.3f, 0, 0}, {0.55f, 0, 0}, 0.04f, 0.03f), 0.02f);
}

TEST(OrganicMesh, SkinWeightsAreAtMostFourSummingToOneAndBlendAtTheJoint) {
    const OrganicMesh arm = MakeOrganic(Arm(), ArmOptions());
    const MeshData& mesh = arm.mesh;
    ASSERT_EQ(mesh.weights.size(), mesh.positions.size());
    ASSERT_EQ(mesh.joints.size(), mesh.positions.size());
    bool blended = false;
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        const auto& w = mesh.weights[v];
        EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1.0f, 1e-5f);
        for (int i = 0; i < 4; ++i) {
            EXPECT_GE(w[static_cast<std::size_t>(i)], 0.0f);
            if (i > 0) { EXPECT_LE(w[static_cast<std::size_t>(i)], w[static_cast<std::size_t>(i - 1)]); }
            const std::uint8_t joint = mesh.joints[v][static_cast<std::size_t>(i)];
            if (w[static_cast<std::size_t>(i)] > 0) { EXPECT_TRUE(joint == 3 || joint == 7); }
        }
        const float x = mesh.positions[v].x;
        if (x < 0.15f) { EXPECT_EQ(mesh.joints[v][0], 3) << x; }
        if (x < 0.15f) { EXPECT_FLOAT_EQ(w[0], 1.0f) << x; }
        if (x > 0.45f) { EXPECT_EQ(mesh.joints[v][0], 7) << x; }
        if (std::fabs(x - 0.3f) < 0.01f && w[1] > 0.25f) blended = true;
    }
    EXPECT_TRUE(blended) << "no vertex at the elbow is shared by both bones";

    // More bones than four near a point: four are kept, largest first, still summing to 1.
    std::vector<BoneSegment> star;
    for (int b = 0; b < 6; ++b) {
        const float angle = static_cast<float>(b) * kPi / 3;
        star.push_back({b, {0, 0, 0}, {std::cos(angle), std::sin(angle), 0}, 0});
    }
    const VertexWeights centre = WeighVertex({0, 0, 0.01f}, star, 0.1f);
    EXPECT_NEAR(centre.weights[0] + centre.weights[1] + centre.weights[2] + centre.weights[3], 1.0f, 1e-5f);
    EXPECT_GT(centre.weights[3], 0.0f);
}

TEST(OrganicMesh, AFinishedMeshHasNormalsOutwardSplitSeamsAndIsTheSameEveryRun) {
    const OrganicMesh arm = MakeOrganic(Arm(), ArmOptions());
    const MeshData& mesh = arm.mesh;
    EXPECT_LE(arm.surface.triangleCount(), 1500u);
    EXPECT_EQ(OpenEdges(arm.surface), 0u);
    ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
    ASSERT_EQ(mesh.uvs.size(), mesh.positions.size());
    ASSERT_EQ(mesh.colors.size(), mesh.positions.size());
    // Normals point away from the bone the vertex sits around.
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        const Vector3 p = mesh.positions[v];
        const Vector3 axisPoint(std::clamp(p.x, 0.0f, 0.55f), 0, 0);
        EXPECT_GT(Vector3::Dot(mesh.normals[v], (p - axisPoint).normalized()), 0.5f) << v;
        EXPECT_NEAR(mesh.normals[v].magnitude(), 1.0f, 1e-4f);
        EXPECT_FLOAT_EQ(mesh.colors[v][0], p.x);
    }
    // No triangle stretches its u across the wrap (but those round the axis's ends, where every u meets); the
    // split copies keep the surface closed where they sit.
    auto offAxis = [&](std::uint32_t v) { return std::hypot(mesh.positions[v].y, mesh.positions[v].z) > 0.01f; };
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        if (!offAxis(mesh.indices[t]) || !offAxis(mesh.indices[t + 1]) || !offAxis(mesh.indices[t + 2])) continue;
        float low = 10, high = -10;
        for (std::size_t c = 0; c < 3; ++c) {
            low = std::min(low, mesh.uvs[mesh.indices[t + c]][0]);
            high = std::max(high, mesh.uvs[mesh.indices[t + c]][0]);
        }
        EXPECT_LE(high - low, 0.5f);
    }
    TriangleMesh written{mesh.positions, mesh.indices};
    EXPECT_GT(OpenEdges(written), 0u);  // the seam is cut…
    EXPECT_EQ(OpenEdges(written, 1e-6f), 0u);  // …but nothing moved apart
    EXPECT_GT(mesh.positions.size(), arm.surface.positions.size());

    const OrganicMesh again = MakeOrganic(Arm(), ArmOptions());
    EXPECT_EQ(again.mesh.indices, mesh.indices);
    ASSERT_EQ(again.mesh.positions.size(), mesh.positions.size());
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        EXPECT_EQ(again.mesh.positions[v].x, mesh.positions[v].x);
        EXPECT_EQ(again.mesh.positions[v].y, mesh.positions[v].y);
        EXPECT_EQ(again.mesh.positions[v].z, mesh.positions[v].z);
        EXPECT_EQ(again.mesh.weights[v], mesh.weights[v]);
    }
}

TEST(OrganicMesh, NoiseIsSmoothBoundedAndSeeded) {
    float low = 1, high = -1;
    for (int i = 0; i < 2000; ++i) {
        const Vector3 p(static_cast<float>(i) * 0.137f, static_cast<float>(i % 17) * 0.31f, static_cast<float>(i % 5) * 0.7f);
        const float n = sdf::Noise(p, 7);
        low = std::min(low, n);
        high = std::max(high, n);
        EXPECT_LE(std::fabs(n), 1.0f);
        // A small step changes it little.
        EXPECT_LT(std::fabs(sdf::Noise(p + Vector3(0.01f, 0, 0), 7) - n), 0.1f);
    }
    EXPECT_LT(low, -0.5f);
    EXPECT_GT(high, 0.5f);
    EXPECT_NE(sdf::Noise({0.5f, 0.5f, 0.5f}, 1), sdf::Noise({0.5f, 0.5f, 0.5f}, 2));
    EXPECT_EQ(sdf::Noise({0.5f, 0.25f, 0.5f}, 1), sdf::Noise({0.5f, 0.25f, 0.5f}, 1));
}

}  // namespace
