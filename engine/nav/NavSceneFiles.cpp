// Scene files and their saved navigation meshes, for the command line and the build check.
#include "engine/nav/NavSceneFiles.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/data/AssetStore.h"
#include "engine/nav/internal/NavBake.h"
#include "engine/nav/NavigationWorld.h"
#include "engine/scene/Scene.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// Judges or makes the mesh file beside a scene's file, starting in both cases from the scene's
// root objects. The check computes a fingerprint of the collected geometry and the bake settings
// and compares it with the saved one, without baking; the bake builds the scene in a world of its
// own, bakes it and writes the file. Both take their settings from the first NavMeshSurface found,
// going through the roots in order, so a second surface has no say.
const NavMeshSurface* SurfaceOf(const std::vector<GameObject*>& roots) {
    for (GameObject* root : roots)
        for (NavMeshSurface* surface : root->GetComponentsInChildren<NavMeshSurface>(true)) return surface;
    return nullptr;
}

// A scene with a NavMeshSurface needs a mesh beside it, baked from what the scene holds now.
void CheckSceneNavMesh(const std::string& scenePath, const std::vector<GameObject*>& roots, DataErrors& warnings) {
    const NavMeshSurface* surface = SurfaceOf(roots);
    if (!surface) return;
    // The file is looked up under the asset folder, while the warning below names it by its path
    // relative to that folder.
    const std::filesystem::path file = nav::NavMeshFileOf(AssetStore::Folder() / scenePath);
    const uint64_t fingerprint = nav::Fingerprint(nav::CollectGeometry(roots), surface->settings);
    std::string why;
    if (NavigationWorld::IsUpToDate(file, fingerprint, why)) return;
    const std::string name = std::filesystem::path(scenePath).stem().string();
    warnings.push_back({nav::NavMeshFileOf(scenePath).generic_string(), "", 0,
                        "navigation mesh: " + why + "; the scene bakes it when it first loads (slower) and keeps it in "
                        "the user's cache; run `tarrow --bake " + name + "` to save it beside the scene"});
}

// Initialising this constant is what registers the check, during static initialisation, so no
// other code has to call in here for it.
const bool kChecked = AddSceneCheck(&CheckSceneNavMesh);

}  // namespace

bool BakeSceneNavMesh(const std::string& sceneName) {
    const std::filesystem::path folder = AssetStore::Folder();
    DataErrors errors;
    auto list = BuildList::Read(folder, errors);
    if (list) list->Apply();
    if (!list || list->IndexOf(sceneName) < 0) {
        for (const DataError& error : errors) std::fprintf(stderr, "%s\n", error.ToString().c_str());
        std::fprintf(stderr, "tarrow --bake: \"%s\" is not a scene of the build list %s\n", sceneName.c_str(),
                     (folder / "build.json").c_str());
        return false;
    }
    const std::string path = BuildList::ScenePath(sceneName);
    // Declared before build and so destroyed after it: the built scene goes away while its world
    // and the store still exist.
    World scratch;
    AssetStore& store = scratch.GetSubsystem<AssetStore>();
    SceneBuild build;
    if (auto package = ReadScenePackage(folder, path, errors)) build = store.BuildScene(*package, errors);
    // One error is enough to refuse, even when a scene was built, since a mesh baked from a partly
    // loaded scene could lack ground or obstacles.
    if (!build || !errors.empty()) {
        for (const DataError& error : errors) std::fprintf(stderr, "%s\n", error.ToString().c_str());
        std::fprintf(stderr, "tarrow --bake: scene \"%s\" does not load (errors above); nothing baked\n",
                     sceneName.c_str());
        return false;
    }
    const std::vector<GameObject*> roots = build.roots();
    const NavMeshSurface* surface = SurfaceOf(roots);
    // Without a surface the defaults serve and a file is still written, but CheckSceneNavMesh
    // passes over such a scene and will not report its mesh as stale.
    const NavMeshBuildSettings settings = surface ? surface->settings : NavMeshBuildSettings{};
    if (!surface)
        std::printf("tarrow --bake: scene \"%s\" has no NavMeshSurface; baking with the default settings\n",
                    sceneName.c_str());
    const nav::BakeGeometry geometry = nav::CollectGeometry(roots);
    const nav::BakedNavMesh mesh = nav::Bake(geometry, settings);
    const std::filesystem::path file = nav::NavMeshFileOf(folder / path);
    std::string why;
    if (!nav::WriteNavMeshFile(file, mesh, why)) {
        std::fprintf(stderr, "tarrow --bake: %s; the previous mesh, if any, is unchanged\n", why.c_str());
        return false;
    }
    // Three entries make one triangle, so 36 entries are printed as 12.
    std::printf("tarrow --bake: %s: %zu tiles from %zu triangles in %.3f s\n", file.c_str(), mesh.tiles.size(),
                geometry.triangles.size() / 3, mesh.bakeSeconds);
    return true;
}

}  // namespace engine
