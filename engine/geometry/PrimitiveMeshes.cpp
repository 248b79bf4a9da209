/*
 * Generates the built-in shapes in code. FillPrimitiveMesh empties the target, wraps it in a
 * Builder and runs one or more Build functions, which append vertices straight to the mesh but
 * gather indices in the Builder. The indices reach the mesh in one SetTriangles call at the end,
 * followed by the tangents. Round shapes come from a profile swept about the y axis, flat ones
 * from quads, and Triangle settles the winding for all of them.
 */
#include "engine/geometry/PrimitiveMeshes.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Collects vertices and triangles; every triangle is wound so that its face normal
// (Cross(b - a, c - a)) points along the outward direction it is given.
struct Builder {
    // Borrowed, not owned: the mesh must outlive the builder.
    Mesh& mesh;
    std::vector<int> triangles;

    // Appends to the three channels together so that they keep equal lengths, and returns the new
    // vertex's index for use in triangles.
    int Vertex(Vector3 position, Vector3 normal, Vector2 uv) {
        mesh.vertices.push_back(position);
        mesh.normals.push_back(normal);
        mesh.uv.push_back(uv);
        return static_cast<int>(mesh.vertices.size()) - 1;
    }
    void Triangle(int a, int b, int c, Vector3 outward) {
        const auto& v = mesh.vertices;
        Vector3 face = Vector3::Cross(v[static_cast<size_t>(b)] - v[static_cast<size_t>(a)],
                                      v[static_cast<size_t>(c)] - v[static_cast<size_t>(a)]);
        // The cosine of a float half pi is tiny rather than exactly zero, so pole vertices nearly
        // coincide and the test needs a small threshold instead of a comparison with zero.
        if (face.sqrMagnitude() < 1e-14f) return;  // degenerate (a pole)
        // Swapping two corners reverses the face normal, so callers may list corners in either
        // direction. The upward grid, for example, arrives facing down and is turned here.
        if (Vector3::Dot(face, outward) < 0.0f) std::swap(b, c);
        triangles.insert(triangles.end(), {a, b, c});
    }
    // Quad a-b-c-d (in order around the edge), facing `outward`.
    void Quad(int a, int b, int c, int d, Vector3 outward) {
        Triangle(a, b, c, outward);
        Triangle(a, c, d, outward);
    }
    // Outward direction of a triangle of a smooth surface: the mean of its vertex normals.
    Vector3 MeanNormal(int a, int b, int c) const {
        // The sum is not divided by three or normalised, because Triangle uses only the sign of
        // its dot product with the face normal.
        const auto& n = mesh.normals;
        return n[static_cast<size_t>(a)] + n[static_cast<size_t>(b)] + n[static_cast<size_t>(c)];
    }
    // Each half gets its own outward direction, since the surface curves across the quad. At a
    // pole two corners coincide, so Triangle drops one half and keeps the other.
    void SmoothQuad(int a, int b, int c, int d) {
        Triangle(a, b, c, MeanNormal(a, b, c));
        Triangle(a, c, d, MeanNormal(a, c, d));
    }
};

// Each face gets four vertices of its own, 24 in all, because corners shared between faces could
// not carry a flat normal for each.
void BuildCube(Builder& b) {
    const Vector3 axes[6] = {Vector3::right(), Vector3::left(), Vector3::up(),
                             Vector3::down(),  Vector3::forward(), Vector3::back()};
    for (Vector3 n : axes) {
        // Two in-face axes u, v with u × v = n.
        Vector3 u = std::fabs(n.y) > 0.5f ? Vector3::right() : Vector3::up();
        Vector3 v = Vector3::Cross(n, u);
        // Recomputing u from v and n makes the three axes consistent: for n = right, u is up, v is
        // forward, and u × v gives n again.
        u = Vector3::Cross(v, n);
        Vector3 c = n * 0.5f;
        int i0 = b.Vertex(c - u * 0.5f - v * 0.5f, n, {0, 0});
        int i1 = b.Vertex(c + u * 0.5f - v * 0.5f, n, {1, 0});
        int i2 = b.Vertex(c + u * 0.5f + v * 0.5f, n, {1, 1});
        int i3 = b.Vertex(c - u * 0.5f + v * 0.5f, n, {0, 1});
        b.Quad(i0, i1, i2, i3, n);
    }
}

// Lays out (segments + 1)² vertices row by row. Indices are counted from 0 with no offset, so the
// mesh must hold no vertices when this runs.
void BuildGrid(Builder& b, float size, int segments, bool facingUp) {
    const Vector3 n = facingUp ? Vector3::up() : Vector3::back();
    const int row = segments + 1;
    for (int j = 0; j <= segments; ++j) {
        for (int i = 0; i <= segments; ++i) {
            float s = static_cast<float>(i) / segments, t = static_cast<float>(j) / segments;
            float x = (s - 0.5f) * size, y = (t - 0.5f) * size;
            // The upward grid negates both axes, so uv (0, 0) lies at the +x, +z corner; the
            // upright one has it at the lower -x corner.
            Vector3 p = facingUp ? Vector3(-x, 0, -y) : Vector3(x, y, 0);
            b.Vertex(p, n, {s, t});
        }
    }
    for (int j = 0; j < segments; ++j)
        for (int i = 0; i < segments; ++i) {
            // Lower corner of the cell. With 10 segments a row is 11 vertices, so cell (i 2, j 1)
            // starts at 13 and its neighbour in the next row is 24.
            int a = j * row + i;
            b.Quad(a, a + 1, a + row + 1, a + row, n);
        }
}

// A surface of revolution about y from a profile of (radius, height, normal) points, bottom to top.
struct ProfilePoint {
    float radius, y;
    Vector2 normal;  // (radial, vertical)
};
// Places one ring of vertices per profile point and joins neighbouring rings with quads. The
// profile must not be empty, and its points must rise in y for v to run from 0 to 1.
void BuildRevolution(Builder& b, const std::vector<ProfilePoint>& profile, int slices) {
    const int first = static_cast<int>(b.mesh.vertices.size());
    // The first and last vertex of a ring share a position but have u 0 and 1; sharing one vertex
    // would squeeze the whole texture backwards into the last slice.
    const int ring = slices + 1;
    const float totalHeight = profile.back().y - profile.front().y;
    for (const ProfilePoint& p : profile) {
        for (int s = 0; s <= slices; ++s) {
            float angle = 2.0f * kPi * static_cast<float>(s) / slices;
            float cx = std::cos(angle), cz = std::sin(angle);
            Vector3 normal{cx * p.normal.x, p.normal.y, cz * p.normal.x};
            float v = totalHeight > 0 ? (p.y - profile.front().y) / totalHeight : 0.0f;
            b.Vertex({cx * p.radius, p.y, cz * p.radius}, normal, {static_cast<float>(s) / slices, v});
        }
    }
    for (size_t r = 0; r + 1 < profile.size(); ++r)
        for (int s = 0; s < slices; ++s) {
            int a = first + static_cast<int>(r) * ring + s;
            b.SmoothQuad(a, a + 1, a + ring + 1, a + ring);
        }
}

// Returns rings + 1 points, bottom to top for either half, so two halves can be appended to form
// one profile. With 8 rings the latitude step is 11.25 degrees.
std::vector<ProfilePoint> HemisphereProfile(float radius, float centreY, bool top, int rings) {
    std::vector<ProfilePoint> points;
    for (int i = 0; i <= rings; ++i) {
        // Latitude from the pole to the equator (bottom) or from the equator to the pole (top).
        float t = static_cast<float>(i) / rings;
        float latitude = top ? t * kPi * 0.5f : -kPi * 0.5f + t * kPi * 0.5f;
        float c = std::cos(latitude), s = std::sin(latitude);
        // On a sphere the unit direction from the centre is also the normal, so the same cosine
        // and sine serve for both.
        points.push_back({radius * c, centreY + radius * s, {c, s}});
    }
    return points;
}

// Uses its own rim vertices with a vertical normal instead of the side's, which keeps the edge
// between cap and side sharp in shading.
void BuildCap(Builder& b, float radius, float y, bool top, int slices) {
    Vector3 n = top ? Vector3::up() : Vector3::down();
    int centre = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
    // Taken after the centre is added, so it is the index of the first rim vertex even when the
    // side already fills the mesh.
    int first = static_cast<int>(b.mesh.vertices.size());
    for (int s = 0; s <= slices; ++s) {
        float angle = 2.0f * kPi * static_cast<float>(s) / slices;
        float cx = std::cos(angle), cz = std::sin(angle);
        b.Vertex({cx * radius, y, cz * radius}, n, {0.5f + cx * 0.5f, 0.5f + cz * 0.5f});
    }
    for (int s = 0; s < slices; ++s) b.Triangle(centre, first + s, first + s + 1, n);
}

}  // namespace

void FillPrimitiveMesh(Mesh& mesh, PrimitiveType type) {
    // Must come before building: the builders append, and BuildGrid relies on indices starting at
    // 0.
    mesh.Clear();
    Builder b{mesh, {}};
    constexpr int kSlices = 24, kRings = 8;
    switch (type) {
        case PrimitiveType::Cube:
            mesh.name = "Cube";
            BuildCube(b);
            break;
        case PrimitiveType::Plane:
            mesh.name = "Plane";
            BuildGrid(b, 10.0f, 10, true);
            break;
        case PrimitiveType::Quad:
            mesh.name = "Quad";
            BuildGrid(b, 1.0f, 1, false);
            break;
        case PrimitiveType::Sphere: {
            mesh.name = "Sphere";
            auto profile = HemisphereProfile(0.5f, 0.0f, false, kRings);
            auto upper = HemisphereProfile(0.5f, 0.0f, true, kRings);
            // Skips the upper half's equator, which the lower half already ends with; 9 + 8 points
            // give 17 rings.
            profile.insert(profile.end(), upper.begin() + 1, upper.end());
            BuildRevolution(b, profile, kSlices);
            break;
        }
        case PrimitiveType::Capsule: {
            mesh.name = "Capsule";
            auto profile = HemisphereProfile(0.5f, -0.5f, false, kRings);
            auto upper = HemisphereProfile(0.5f, 0.5f, true, kRings);
            // Both equators stay here, at y -0.5 and 0.5: the band between them is the capsule's
            // straight side.
            profile.insert(profile.end(), upper.begin(), upper.end());
            BuildRevolution(b, profile, kSlices);
            break;
        }
        case PrimitiveType::Cylinder:
            mesh.name = "Cylinder";
            BuildRevolution(b, {{0.5f, -1.0f, {1, 0}}, {0.5f, 1.0f, {1, 0}}}, kSlices);
            BuildCap(b, 0.5f, 1.0f, true, kSlices);
            BuildCap(b, 0.5f, -1.0f, false, kSlices);
            break;
    }
    mesh.SetTriangles(std::move(b.triangles));
    // Needs the normals and uvs that the builders have written by now.
    mesh.RecalculateTangents();
}

std::unique_ptr<Mesh> CreatePrimitiveMesh(PrimitiveType type) {
    auto mesh = std::make_unique<Mesh>();
    FillPrimitiveMesh(*mesh, type);
    return mesh;
}

}  // namespace engine
