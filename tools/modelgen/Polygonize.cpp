#include "Polygonize.h"

#include <algorithm>
#include <cmath>

namespace modelgen {

using engine::Vector3;

namespace {

// The six tetrahedra of a cube: each walks from corner 0 to corner 7 along the three axes in one order. Corner
// bits are x = 1, y = 2, z = 4; every cube is split alike, so neighbours agree on the diagonals of shared faces.
constexpr int kTetrahedra[6][4] = {{0, 1, 3, 7}, {0, 1, 5, 7}, {0, 2, 3, 7}, {0, 2, 6, 7}, {0, 4, 5, 7}, {0, 4, 6, 7}};

}  // namespace

TriangleMesh Polygonize(const sdf::Shape& shape, float cellSize) {
    TriangleMesh mesh;
    const sdf::Box bounds = sdf::BoundsOf(shape).Grown(2 * cellSize);
    if (bounds.empty() || cellSize <= 0) return mesh;
    const Vector3 size = bounds.size();
    const int nx = static_cast<int>(std::ceil(size.x / cellSize)) + 1;
    const int ny = static_cast<int>(std::ceil(size.y / cellSize)) + 1;
    const int nz = static_cast<int>(std::ceil(size.z / cellSize)) + 1;
    const Vector3 origin = bounds.min;
    auto pointAt = [&](int x, int y, int z) {
        return origin + Vector3(static_cast<float>(x) * cellSize, static_cast<float>(y) * cellSize, static_cast<float>(z) * cellSize);
    };
    auto indexOf = [&](int x, int y, int z) { return (static_cast<std::size_t>(z) * static_cast<std::size_t>(ny) + static_cast<std::size_t>(y)) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(x); };

    // The field at every grid point; the outermost layer is forced outside so that the surface closes. The grid
    // is taken in blocks: a block whose centre is farther from the surface than its corners are from the centre
    // (with room to spare, since blends and bumps bend the distance) holds no surface, and takes the centre's
    // value without sampling each point. Only the sign of such points matters.
    std::vector<float> field(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) * static_cast<std::size_t>(nz));
    constexpr int kBlock = 8;
    const float halfDiagonal = 0.5f * std::sqrt(3.0f) * static_cast<float>(kBlock) * cellSize;
    for (int bz = 0; bz < nz; bz += kBlock)
        for (int by = 0; by < ny; by += kBlock)
            for (int bx = 0; bx < nx; bx += kBlock) {
                const int ex = std::min(bx + kBlock, nx), ey = std::min(by + kBlock, ny), ez = std::min(bz + kBlock, nz);
                const Vector3 centre = (pointAt(bx, by, bz) + pointAt(ex - 1, ey - 1, ez - 1)) * 0.5f;
                const float atCentre = shape->Distance(centre);
                const bool empty = std::fabs(atCentre) > 1.5f * halfDiagonal + 2 * cellSize;
                for (int z = bz; z < ez; ++z)
                    for (int y = by; y < ey; ++y)
                        for (int x = bx; x < ex; ++x) {
                            const bool border = x == 0 || y == 0 || z == 0 || x == nx - 1 || y == ny - 1 || z == nz - 1;
                            float value = border ? cellSize : empty ? atCentre : shape->Distance(pointAt(x, y, z));
                            // Exactly zero counts as outside, so that no vertex sits on a grid point and every edge
                            // is cut at most once.
                            if (value == 0) value = 1e-9f;
                            field[indexOf(x, y, z)] = value;
                        }
            }

    // One vertex per cut grid edge, shared by every tetrahedron around it. Edges run from a grid point to one of
    // its seven neighbours toward +x, +y, +z.
    std::vector<std::int32_t> vertexOf(field.size() * 7, -1);
    auto edgeVertex = [&](int ax, int ay, int az, int bx, int by, int bz) {
        // The edge's lower end and its direction bits.
        if (std::make_tuple(bz, by, bx) < std::make_tuple(az, ay, ax)) {
            std::swap(ax, bx);
            std::swap(ay, by);
            std::swap(az, bz);
        }
        const int direction = (bx - ax) | ((by - ay) << 1) | ((bz - az) << 2);
        const std::size_t slot = indexOf(ax, ay, az) * 7 + static_cast<std::size_t>(direction - 1);
        if (vertexOf[slot] < 0) {
            const float fa = field[indexOf(ax, ay, az)], fb = field[indexOf(bx, by, bz)];
            // Kept off the ends, so that no triangle collapses to a point.
            const float t = std::clamp(fa / (fa - fb), 0.02f, 0.98f);
            vertexOf[slot] = static_cast<std::int32_t>(mesh.positions.size());
            mesh.positions.push_back(Vector3::LerpUnclamped(pointAt(ax, ay, az), pointAt(bx, by, bz), t));
        }
        return static_cast<std::uint32_t>(vertexOf[slot]);
    };

    for (int z = 0; z + 1 < nz; ++z)
        for (int y = 0; y + 1 < ny; ++y)
            for (int x = 0; x + 1 < nx; ++x) {
                // Skip cubes wholly inside or outside.
                int inside = 0;
                for (int c = 0; c < 8; ++c) inside += field[indexOf(x + (c & 1), y + ((c >> 1) & 1), z + ((c >> 2) & 1))] < 0;
                if (inside == 0 || inside == 8) continue;
                for (const auto& tetrahedron : kTetrahedra) {
                    int corner[4][3];
                    float value[4];
                    for (int i = 0; i < 4; ++i) {
                        const int c = tetrahedron[i];
                        corner[i][0] = x + (c & 1);
                        corner[i][1] = y + ((c >> 1) & 1);
                        corner[i][2] = z + ((c >> 2) & 1);
                        value[i] = field[indexOf(corner[i][0], corner[i][1], corner[i][2])];
                    }
                    int in[4], out[4], ins = 0, outs = 0;
                    for (int i = 0; i < 4; ++i) (value[i] < 0 ? in[ins++] : out[outs++]) = i;
                    if (ins == 0 || ins == 4) continue;
                    auto cut = [&](int a, int b) {
                        return edgeVertex(corner[a][0], corner[a][1], corner[a][2], corner[b][0], corner[b][1], corner[b][2]);
                    };
                    // From the inside corners toward the outside ones: the way every triangle must face.
                    Vector3 inward, outward;
                    for (int i = 0; i < ins; ++i) inward += pointAt(corner[in[i]][0], corner[in[i]][1], corner[in[i]][2]);
                    for (int i = 0; i < outs; ++i) outward += pointAt(corner[out[i]][0], corner[out[i]][1], corner[out[i]][2]);
                    const Vector3 facing = outward / static_cast<float>(outs) - inward / static_cast<float>(ins);
                    auto emit = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                        const Vector3 normal = Vector3::Cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
                        if (Vector3::Dot(normal, facing) < 0) std::swap(b, c);
                        mesh.indices.insert(mesh.indices.end(), {a, b, c});
                    };
                    if (ins == 1) {
                        emit(cut(in[0], out[0]), cut(in[0], out[1]), cut(in[0], out[2]));
                    } else if (ins == 3) {
                        emit(cut(out[0], in[0]), cut(out[0], in[1]), cut(out[0], in[2]));
                    } else {
                        // Two in, two out: the four cut edges go round a quad, turned once as a whole so that its
                        // two halves agree even where one of them is thin.
                        std::uint32_t q0 = cut(in[0], out[0]), q1 = cut(in[0], out[1]), q2 = cut(in[1], out[1]), q3 = cut(in[1], out[0]);
                        const Vector3 normal = Vector3::Cross(mesh.positions[q2] - mesh.positions[q0], mesh.positions[q3] - mesh.positions[q1]);
                        if (Vector3::Dot(normal, facing) < 0) std::swap(q1, q3);
                        mesh.indices.insert(mesh.indices.end(), {q0, q1, q2, q0, q2, q3});
                    }
                }
            }
    return mesh;
}

}  // namespace modelgen
