// Collecting the static colliders' triangles and baking them into Detour tiles with Recast.
#include "engine/nav/internal/NavBake.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine::nav {
namespace {

// Turns a scene's static colliders into Detour tile data. Each accepted collider becomes a
// world-space triangle piece with a hash, and the two CollectGeometry overloads join the pieces,
// sorted by hash, into one BakeGeometry. Bake lays a tile grid over its bounds and has BakeTiles
// run BakeTile for each cell on several threads, while Rebake repeats only the cells under a box,
// on the grid an earlier Bake stored. Workers only read the geometry and the mesh; the tile list
// changes after they have joined.
class GeometryBuilder {
public:
    BakeGeometry geometry;

    // Every shape ends up as world-space vertices, so pieces from different colliders can be
    // joined without their transforms. A kind without a case, or a null mesh or height field, adds
    // nothing.
    void Add(Collider& collider) {
        const Transform& t = collider.transform();
        const physics::ShapeDesc shape = collider.Describe();
        switch (shape.kind) {
        case physics::ShapeKind::Box: Box(t, shape.center, shape.size * 0.5f); break;
        // A sphere is an upright prism as tall as its diameter: radius 0.5 gives a length of 1,
        // from -0.5 to 0.5 along y.
        case physics::ShapeKind::Sphere: Prism(t, shape.center, shape.radius, 2 * shape.radius, 1); break;
        case physics::ShapeKind::Capsule: Prism(t, shape.center, shape.radius, shape.height, shape.direction); break;
        case physics::ShapeKind::Mesh:
            if (shape.mesh) {
                // Taken before the vertices go in, because the mesh's own indices count from 0 and
                // must be shifted past those already stored.
                const int base = Count();
                for (const Vector3& v : shape.mesh->vertices) Vertex(t.TransformPoint(v));
                for (int index : shape.mesh->triangles) geometry.triangles.push_back(base + index);
            }
            break;
        case physics::ShapeKind::HeightField:
            if (shape.heightField) HeightField(t, *shape.heightField);
            break;
        }
    }

private:
    int Count() const { return static_cast<int>(geometry.vertices.size() / 3); }
    void Vertex(Vector3 v) {
        // The first vertex seeds both corners, so the bounds never include a point that is not in
        // the geometry.
        if (geometry.vertices.empty()) geometry.min = geometry.max = v;
        geometry.min = Vector3::Min(geometry.min, v);
        geometry.max = Vector3::Max(geometry.max, v);
        geometry.vertices.insert(geometry.vertices.end(), {v.x, v.y, v.z});
    }
    void Triangle(int a, int b, int c) { geometry.triangles.insert(geometry.triangles.end(), {a, b, c}); }
    // The corners must go round the outline in order: the quad is split along a-c, and both halves
    // keep its winding.
    void Quad(int a, int b, int c, int d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    void Box(const Transform& t, Vector3 center, Vector3 half) {
        const int base = Count();
        // The bits of i pick the side on x, y and z: i = 5 (binary 101) is +x, -y, +z. The face
        // table below relies on this numbering.
        for (int i = 0; i < 8; ++i)
            Vertex(t.TransformPoint(center + Vector3{i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                                     i & 4 ? half.z : -half.z}));
        // Faces wound so that their normals point out (Recast's up is (b - a) × (c - a)).
        const int faces[6][4] = {{2, 6, 7, 3}, {0, 1, 5, 4}, {0, 2, 3, 1}, {4, 5, 7, 6}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& f : faces) Quad(base + f[0], base + f[1], base + f[2], base + f[3]);
    }
    // Round shapes as an eight-sided prism around their axis: close enough for what agents walk around.
    void Prism(const Transform& t, Vector3 center, float radius, float length, int axis) {
        constexpr int kSides = 8;
        const int base = Count();
        // A length below the diameter is raised to it: radius 0.8 with length 1 gives a half of
        // 0.8, not 0.5.
        const float half = std::max(length * 0.5f, radius);
        // The ring at the negative end is stored first, so vertex i of the other end is base +
        // kSides + i.
        for (int end = 0; end < 2; ++end)
            for (int i = 0; i < kSides; ++i) {
                const float angle = 6.2831853f * static_cast<float>(i) / kSides;
                const float u = radius * std::cos(angle), w = radius * std::sin(angle), a = end ? half : -half;
                Vector3 local = axis == 0 ? Vector3{a, u, w} : axis == 1 ? Vector3{u, a, w} : Vector3{u, w, a};
                Vertex(t.TransformPoint(center + local));
            }
        for (int i = 0; i < kSides; ++i) {
            // Wraps round so that the last side (i = 7) closes onto vertex 0.
            const int j = (i + 1) % kSides;
            Quad(base + i, base + kSides + i, base + kSides + j, base + j);
        }
        // Each end is a fan from its ring's first vertex, the two wound opposite ways. The winding
        // does not decide what is ground, since BakeTile turns triangles up itself.
        for (int i = 1; i + 1 < kSides; ++i) {
            Triangle(base, base + i, base + i + 1);
            Triangle(base + kSides, base + kSides + i + 1, base + kSides + i);
        }
    }
    // Only the transform's position is applied here, so the grid stays aligned to the world's axes
    // whatever the object's rotation or scale.
    void HeightField(const Transform& t, const physics::HeightGrid& grid) {
        const int n = grid.resolution;
        // With fewer than two samples a side the divisions by n - 1 would fail, and a short height
        // array would be read past its end.
        if (n < 2 || grid.heights.size() < static_cast<size_t>(n) * n) return;
        const int base = Count();
        const Vector3 origin = t.position();
        // Samples are stored row by row along x and spread edge to edge: with n = 3 and size.x =
        // 10, x = 1 lands at 5. Heights are scaled by size.y.
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
                Vertex(origin + Vector3{grid.size.x * x / (n - 1), grid.heights[z * n + x] * grid.size.y,
                                        grid.size.z * z / (n - 1)});
        for (int z = 0; z + 1 < n; ++z)
            for (int x = 0; x + 1 < n; ++x) {
                // a + n is the same column one row further along z, so this order of corners faces
                // up.
                const int a = base + z * n + x;
                Quad(a, a + n, a + n + 1, a + 1);
            }
    }
};

// Both ways of collecting use this test, so that a live world and a scene tree agree on what
// counts as ground. A collider governed by a Rigidbody may move and is left out.
bool IsStaticGround(Collider& collider) {
    return collider.enabled() && !collider.isTrigger && !collider.GetComponentInParent<Rigidbody>();
}

// Passing an earlier result as `hash` continues it, so several buffers can be folded into one
// value; the order of the calls matters.
uint64_t Hash(const void* data, size_t size, uint64_t hash = 1469598103934665603ull) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;  // FNV-1a
    return hash;
}

// One collider's triangles, and their hash.
struct Piece {
    BakeGeometry geometry;
    uint64_t hash = 0;
};

// The vertices' hash seeds the triangles' one, so the result covers both. As the vertices are in
// world space, moving a collider changes its hash too.
Piece PieceOf(Collider& collider) {
    GeometryBuilder builder;
    builder.Add(collider);
    Piece piece{std::move(builder.geometry), 0};
    const auto& g = piece.geometry;
    piece.hash = Hash(g.triangles.data(), g.triangles.size() * sizeof(int),
                      Hash(g.vertices.data(), g.vertices.size() * sizeof(float)));
    return piece;
}

void CollectUnder(GameObject& object, std::vector<Piece>& pieces) {
    // An inactive object ends the descent, so its children are left out even when they are active
    // themselves.
    if (!object.activeSelf()) return;
    for (Collider* collider : object.GetComponents<Collider>())
        if (IsStaticGround(*collider)) pieces.push_back(PieceOf(*collider));
    for (Transform* child : object.transform().children()) CollectUnder(child->gameObject(), pieces);
}

// The pieces in the order of their hashes, so that the same colliders found in another order (a running world's
// index, a built scene's tree) bake the same mesh and give the same fingerprint.
BakeGeometry Assemble(std::vector<Piece> pieces) {
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.hash < b.hash; });
    BakeGeometry all;
    bool first = true;
    for (Piece& piece : pieces) {
        const BakeGeometry& g = piece.geometry;
        // A piece without vertices is skipped before its hash is recorded, so it affects neither
        // the bounds nor the fingerprint.
        if (g.vertices.empty()) continue;
        // Indices are shifted past the vertices already joined: after a box of 8 vertices, the
        // next piece's index 0 becomes 8.
        const int base = static_cast<int>(all.vertices.size() / 3);
        all.vertices.insert(all.vertices.end(), g.vertices.begin(), g.vertices.end());
        for (int index : g.triangles) all.triangles.push_back(base + index);
        all.min = first ? g.min : Vector3::Min(all.min, g.min);
        all.max = first ? g.max : Vector3::Max(all.max, g.max);
        first = false;
        all.pieceHashes.push_back(piece.hash);
    }
    return all;
}

constexpr float kCellHeightOfSize = 0.5f;

rcConfig ConfigOf(const NavMeshBuildSettings& s) {
    rcConfig c{};
    // The lower limit keeps the divisions below away from zero.
    c.cs = std::max(s.voxelSize, 0.01f);
    c.ch = c.cs * kCellHeightOfSize;
    c.walkableSlopeAngle = std::clamp(s.agentSlope, 0.0f, 89.0f);
    // Height and radius round up and climb rounds down, so that voxelising never lets an agent
    // through a tighter gap or up a higher step than the settings allow.
    c.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / c.ch));
    c.walkableClimb = static_cast<int>(std::floor(s.agentClimb / c.ch));
    c.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / c.cs));
    c.maxEdgeLen = static_cast<int>(12.0f / c.cs);
    c.maxSimplificationError = 1.3f;
    c.minRegionArea = 8 * 8;
    c.mergeRegionArea = 20 * 20;
    c.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    c.tileSize = std::max(s.tileSize, 8);
    // The border must exceed the erosion radius: the raster's outer cells lack neighbours, and
    // their errors must stay outside the tile proper so that adjoining tiles meet.
    c.borderSize = c.walkableRadius + 3;
    c.width = c.height = c.tileSize + 2 * c.borderSize;
    c.detailSampleDist = c.cs * 6;
    c.detailSampleMaxError = c.ch;
    return c;
}

// One tile: rasterise the triangles that reach it (its border included), filter, partition, and make a Detour
// tile. Empty when nothing walkable is there.
std::vector<unsigned char> BakeTile(const BakeGeometry& geometry, const BakedNavMesh& mesh, int tileX, int tileY) {
    // Any step that fails returns no bytes, just as a tile without ground does, so the caller
    // cannot tell the two apart. All working data is local, which lets several threads run this at
    // once.
    rcConfig c = ConfigOf(mesh.settings);
    rcContext context(false);
    // With the default settings the border is 1.2 and a tile 25.6 wide, so tile 1 rasterises from
    // 24.4 to 52.4 past the origin.
    const float border = c.borderSize * c.cs;
    c.bmin[0] = mesh.origin[0] + tileX * mesh.tileWidth - border;
    // The height range spans the whole geometry with a margin of one unit, so nothing is clipped
    // at the top or bottom.
    c.bmin[1] = geometry.min.y - 1.0f;
    c.bmin[2] = mesh.origin[2] + tileY * mesh.tileWidth - border;
    c.bmax[0] = mesh.origin[0] + (tileX + 1) * mesh.tileWidth + border;
    c.bmax[1] = geometry.max.y + 1.0f;
    c.bmax[2] = mesh.origin[2] + (tileY + 1) * mesh.tileWidth + border;

    // Each Recast type has its own free function; overloads let one deleter serve them all and
    // release everything on the early returns.
    struct Freer {
        void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
        void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
        void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
        void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
        void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
    };
    std::unique_ptr<rcHeightfield, Freer> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&context, *solid, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch)) return {};

    // The triangles over this tile, each facing up (so a mesh wound either way is ground on its upper side).
    std::vector<int> tris;
    const float* v = geometry.vertices.data();
    for (size_t i = 0; i + 2 < geometry.triangles.size(); i += 3) {
        const int a = geometry.triangles[i], b = geometry.triangles[i + 1], d = geometry.triangles[i + 2];
        const float minX = std::min({v[a * 3], v[b * 3], v[d * 3]}), maxX = std::max({v[a * 3], v[b * 3], v[d * 3]});
        const float minZ = std::min({v[a * 3 + 2], v[b * 3 + 2], v[d * 3 + 2]});
        const float maxZ = std::max({v[a * 3 + 2], v[b * 3 + 2], v[d * 3 + 2]});
        // Compares bounds on x and z only; a triangle that just touches the border is kept.
        if (maxX < c.bmin[0] || minX > c.bmax[0] || maxZ < c.bmin[2] || minZ > c.bmax[2]) continue;
        const float e0[3] = {v[b * 3] - v[a * 3], v[b * 3 + 1] - v[a * 3 + 1], v[b * 3 + 2] - v[a * 3 + 2]};
        const float e1[3] = {v[d * 3] - v[a * 3], v[d * 3 + 1] - v[a * 3 + 1], v[d * 3 + 2] - v[a * 3 + 2]};
        // The y component of (b - a) × (d - a). For a = (0,0,0), b = (0,0,1), d = (1,0,0) it is 1
        // * 1 - 0 * 0 = 1, so the order stays; with b and d exchanged it is -1 and they are
        // swapped back.
        const float upward = e0[2] * e1[0] - e0[0] * e1[2];
        if (upward >= 0) tris.insert(tris.end(), {a, b, d});
        else tris.insert(tris.end(), {a, d, b});
    }
    if (tris.empty()) return {};
    const int triangleCount = static_cast<int>(tris.size() / 3);
    const int vertexCount = static_cast<int>(geometry.vertices.size() / 3);
    // Zero means not walkable; the next call marks only the triangles within the slope limit.
    std::vector<unsigned char> areas(static_cast<size_t>(triangleCount), 0);
    rcMarkWalkableTriangles(&context, c.walkableSlopeAngle, v, vertexCount, tris.data(), triangleCount, areas.data());
    if (!rcRasterizeTriangles(&context, v, vertexCount, tris.data(), areas.data(), triangleCount, *solid,
                              c.walkableClimb))
        return {};
    // This filter can make spans walkable again, so it runs before the two that take away ledges
    // and places with too little clearance.
    rcFilterLowHangingWalkableObstacles(&context, c.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, c.walkableHeight, c.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, c.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, Freer> compact(rcAllocCompactHeightfield());
    if (!compact || !rcBuildCompactHeightfield(&context, c.walkableHeight, c.walkableClimb, *solid, *compact))
        return {};
    // The compact field replaces the solid one from here on, so its memory is released before the
    // later stages allocate theirs.
    solid.reset();
    // Pulls the ground back from walls and edges by the agent's radius, so that paths can treat
    // the agent as a point.
    if (!rcErodeWalkableArea(&context, c.walkableRadius, *compact)) return {};
    // The region step partitions by this distance field, so it has to be built first.
    if (!rcBuildDistanceField(&context, *compact)) return {};
    if (!rcBuildRegions(&context, *compact, c.borderSize, c.minRegionArea, c.mergeRegionArea)) return {};
    std::unique_ptr<rcContourSet, Freer> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&context, *compact, c.maxSimplificationError, c.maxEdgeLen, *contours))
        return {};
    if (contours->nconts == 0) return {};
    std::unique_ptr<rcPolyMesh, Freer> polys(rcAllocPolyMesh());
    if (!polys || !rcBuildPolyMesh(&context, *contours, c.maxVertsPerPoly, *polys)) return {};
    std::unique_ptr<rcPolyMeshDetail, Freer> detail(rcAllocPolyMeshDetail());
    if (!detail ||
        !rcBuildPolyMeshDetail(&context, *polys, *compact, c.detailSampleDist, c.detailSampleMaxError, *detail))
        return {};
    if (polys->npolys == 0) return {};
    // Detour's query filters match on flags, and a polygon with flag 0 passes none of them.
    for (int i = 0; i < polys->npolys; ++i) polys->flags[i] = polys->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

    // The parameters only point into `polys` and `detail`, which must live until
    // dtCreateNavMeshData has copied them into its own block.
    dtNavMeshCreateParams p{};
    p.verts = polys->verts;
    p.vertCount = polys->nverts;
    p.polys = polys->polys;
    p.polyAreas = polys->areas;
    p.polyFlags = polys->flags;
    p.polyCount = polys->npolys;
    p.nvp = polys->nvp;
    p.detailMeshes = detail->meshes;
    p.detailVerts = detail->verts;
    p.detailVertsCount = detail->nverts;
    p.detailTris = detail->tris;
    p.detailTriCount = detail->ntris;
    // These three are in world units, unlike the voxel counts of the same names in `c`.
    p.walkableHeight = mesh.settings.agentHeight;
    p.walkableRadius = mesh.settings.agentRadius;
    p.walkableClimb = mesh.settings.agentClimb;
    p.tileX = tileX;
    p.tileY = tileY;
    // The polygon mesh's bounds leave out the border, which was cut off when the contours were
    // built; those in `c` still include it.
    rcVcopy(p.bmin, polys->bmin);
    rcVcopy(p.bmax, polys->bmax);
    p.cs = c.cs;
    p.ch = c.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) return {};
    // Detour allocated the block, so it is copied out and given back with dtFree.
    std::vector<unsigned char> bytes(data, data + size);
    dtFree(data);
    return bytes;
}

void BakeTiles(const BakeGeometry& geometry, BakedNavMesh& mesh, const std::vector<std::pair<int, int>>& which,
               int threads) {
    std::vector<std::vector<unsigned char>> results(which.size());
    std::atomic<size_t> next{0};
    // Each worker draws the next index from the shared counter and writes only that result's slot,
    // so no lock is needed and slow tiles do not hold up the others.
    auto work = [&] {
        for (size_t i = next++; i < which.size(); i = next++)
            results[i] = BakeTile(geometry, mesh, which[i].first, which[i].second);
    };
    // Zero or less means one thread per hardware thread; hardware_concurrency may return 0, hence
    // the minimum of one.
    int count = threads > 0 ? threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    count = std::min<int>(count, static_cast<int>(which.size()));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works as well: a count of 4 starts three threads.
    for (int i = 1; i < count; ++i) pool.emplace_back(work);
    work();
    for (auto& thread : pool) thread.join();
    for (size_t i = 0; i < which.size(); ++i) {
        auto& tiles = mesh.tiles;
        // The old tile goes even when the new result is empty, so ground that has disappeared
        // leaves no stale tile behind.
        tiles.erase(std::remove_if(tiles.begin(), tiles.end(),
                                   [&](const BakedTile& t) { return t.x == which[i].first && t.y == which[i].second; }),
                    tiles.end());
        if (!results[i].empty()) tiles.push_back({which[i].first, which[i].second, std::move(results[i])});
    }
}

}  // namespace

// A sceneHandle of 0 takes the colliders of all scenes.
BakeGeometry CollectGeometry(World& world, int sceneHandle) {
    std::vector<Piece> pieces;
    for (Collider* collider : world.FindObjectsOfType<Collider>())
        if (IsStaticGround(*collider) && (sceneHandle == 0 || collider->gameObject().sceneHandle == sceneHandle))
            pieces.push_back(PieceOf(*collider));
    return Assemble(std::move(pieces));
}

BakeGeometry CollectGeometry(const std::vector<GameObject*>& roots) {
    std::vector<Piece> pieces;
    for (GameObject* root : roots) CollectUnder(*root, pieces);
    return Assemble(std::move(pieces));
}

uint64_t Fingerprint(const BakeGeometry& geometry, const NavMeshBuildSettings& settings) {
    // A setting must be listed here, or hashed like tileSize below, for a change of it to alter
    // the fingerprint.
    const float fields[5] = {settings.agentRadius, settings.agentHeight, settings.agentClimb, settings.agentSlope,
                             settings.voxelSize};
    uint64_t hash = Hash(fields, sizeof fields);
    hash = Hash(&settings.tileSize, sizeof settings.tileSize, hash);
    return Hash(geometry.pieceHashes.data(), geometry.pieceHashes.size() * sizeof(uint64_t), hash);
}

BakedNavMesh Bake(const BakeGeometry& geometry, const NavMeshBuildSettings& settings, int threads) {
    const auto started = std::chrono::steady_clock::now();
    BakedNavMesh mesh;
    mesh.settings = settings;
    mesh.fingerprint = Fingerprint(geometry, settings);
    // Without geometry the result still carries its settings and fingerprint, but no tiles.
    if (geometry.empty()) return mesh;
    const rcConfig c = ConfigOf(settings);
    mesh.tileWidth = c.tileSize * c.cs;
    mesh.origin[0] = geometry.min.x;
    mesh.origin[1] = geometry.min.y;
    mesh.origin[2] = geometry.min.z;
    // Rounded up so that the last tile covers the remainder: an extent of 60 with tiles of 25.6
    // gives 3. The minimum of one covers an extent of zero.
    mesh.tilesX = std::max(1, static_cast<int>(std::ceil((geometry.max.x - geometry.min.x) / mesh.tileWidth)));
    mesh.tilesY = std::max(1, static_cast<int>(std::ceil((geometry.max.z - geometry.min.z) / mesh.tileWidth)));
    std::vector<std::pair<int, int>> all;
    for (int y = 0; y < mesh.tilesY; ++y)
        for (int x = 0; x < mesh.tilesX; ++x) all.emplace_back(x, y);
    BakeTiles(geometry, mesh, all, threads);
    mesh.bakeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return mesh;
}

// Pass the whole geometry, not just what changed: the tiles are baked from it and the fingerprint
// is taken from it. The grid keeps its origin and size, so ground beyond it gets no tile. Returns
// the tiles that were baked again.
std::vector<std::pair<int, int>> Rebake(BakedNavMesh& mesh, const BakeGeometry& geometry, Vector3 min, Vector3 max,
                                        int threads) {
    std::vector<std::pair<int, int>> which;
    if (mesh.tileWidth <= 0) return which;
    // The box becomes a range of tiles clamped to the grid: with tiles of 25.6, x from 30 to 60
    // past the origin covers tiles 1 to 2. A box wholly outside leaves the range empty.
    const int x0 = std::max(0, static_cast<int>(std::floor((min.x - mesh.origin[0]) / mesh.tileWidth)));
    const int x1 = std::min(mesh.tilesX - 1, static_cast<int>(std::floor((max.x - mesh.origin[0]) / mesh.tileWidth)));
    const int y0 = std::max(0, static_cast<int>(std::floor((min.z - mesh.origin[2]) / mesh.tileWidth)));
    const int y1 = std::min(mesh.tilesY - 1, static_cast<int>(std::floor((max.z - mesh.origin[2]) / mesh.tileWidth)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) which.emplace_back(x, y);
    BakeTiles(geometry, mesh, which, threads);
    mesh.fingerprint = Fingerprint(geometry, mesh.settings);
    return which;
}

}  // namespace engine::nav
