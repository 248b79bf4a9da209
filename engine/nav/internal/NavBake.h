// Internal to the navigation module: the bake's input (triangles of static colliders), its fingerprint, and
// the Recast bake of tiles. The saved file and the runtime mesh are built from BakedNavMesh.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/nav/NavMesh.h"

namespace engine {
class Collider;
class GameObject;
class World;
}  // namespace engine

namespace engine::nav {

// World-space triangles to bake, as flat arrays (x, y, z per vertex; three indices per triangle).
struct BakeGeometry {
    std::vector<float> vertices;
    std::vector<int> triangles;
    Vector3 min{0, 0, 0}, max{0, 0, 0};
    std::vector<uint64_t> pieceHashes;  // one per collider, in the order of the triangles
    bool empty() const { return triangles.empty(); }
};

// Static colliders make the walkable world: enabled, solid (not triggers), on active objects, and without a
// body above them (what moves is no ground to plan on).
// With a scene handle, only the objects of that loaded scene (not those that survived from earlier ones).
BakeGeometry CollectGeometry(World& world, int sceneHandle = 0);
// The same, from the objects under `roots` (a scene built but not activated, as the build check sees it).
BakeGeometry CollectGeometry(const std::vector<GameObject*>& roots);

// Changes whenever the triangles or the settings do: a saved mesh with another fingerprint is stale.
uint64_t Fingerprint(const BakeGeometry& geometry, const NavMeshBuildSettings& settings);

struct BakedTile {
    int x = 0, y = 0;
    std::vector<unsigned char> data;  // Detour tile data
};

struct BakedNavMesh {
    float origin[3] = {0, 0, 0};
    float tileWidth = 0;
    int tilesX = 0, tilesY = 0;
    uint64_t fingerprint = 0;
    NavMeshBuildSettings settings;
    std::vector<BakedTile> tiles;  // only tiles with walkable ground
    double bakeSeconds = 0;
};

// Bakes every tile (on up to `threads` threads; 0: one per core).
BakedNavMesh Bake(const BakeGeometry& geometry, const NavMeshBuildSettings& settings, int threads = 0);
// Bakes the tiles of `mesh` that overlap the box min..max again from `geometry`, replacing them; returns the
// tile coordinates re-baked.
std::vector<std::pair<int, int>> Rebake(BakedNavMesh& mesh, const BakeGeometry& geometry, Vector3 min, Vector3 max,
                                        int threads = 0);

// The saved mesh's file: written whole to a temporary beside it and renamed over it, so a failed write never
// leaves a broken file where a good one was.
bool WriteNavMeshFile(const std::filesystem::path& file, const BakedNavMesh& mesh, std::string& why);
enum class ReadResult { Read, Missing, Corrupt };
ReadResult ReadNavMeshFile(const std::filesystem::path& file, BakedNavMesh& mesh, std::string& why);

// The saved mesh of a scene file: beside it, with the extension ".navmesh". Only `tarrow --bake` writes it.
std::filesystem::path NavMeshFileOf(const std::filesystem::path& sceneFile);
// Where a mesh baked as the scene `scenePath` of `assetFolder` loads is kept: in the user's cache (UserCache),
// never the asset folder. Empty when there is no cache folder.
std::filesystem::path CachedNavMeshFileOf(const std::filesystem::path& assetFolder,
                                          const std::filesystem::path& scenePath);

}  // namespace engine::nav
