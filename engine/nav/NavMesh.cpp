// NavMesh's queries on the current world's mesh, and NavMeshSurface, which gives a scene its mesh.
#include "engine/nav/NavMesh.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/nav/internal/NavBake.h"
#include "engine/nav/NavigationWorld.h"
#include "engine/scene/Scene.h"

namespace engine {

// Forwards the static queries to the current world's NavigationWorld, without passing on the area
// mask, and ties that world's mesh to the life of a surface. Start loads or bakes the mesh and
// sets the focus; OnDestroy undoes both, but only if Start ran to its end.
bool NavMesh::SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int) {
    return NavigationWorld::Current().SamplePosition(sourcePosition, hit, maxDistance);
}

bool NavMesh::CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int, NavMeshPath& path) {
    return NavigationWorld::Current().CalculatePath(sourcePosition, targetPosition, path);
}

bool NavMesh::Raycast(Vector3 sourcePosition, Vector3 targetPosition, NavMeshHit& hit, int) {
    return NavigationWorld::Current().Raycast(sourcePosition, targetPosition, hit);
}

// After every object of the scene has woken, so that all its static colliders are there.
void NavMeshSurface::Start() {
    World& world = gameObject().world();
    NavigationWorld& navigation = world.GetSubsystem<NavigationWorld>();
    const SceneManager* scenes = world.FindSubsystem<SceneManager>();
    // A scene without a file has no place for a saved mesh, so the other branch bakes directly.
    if (scenes && scenes->activeScene().IsValid() && !scenes->activeScene().path.empty()) {
        const std::filesystem::path folder = AssetStore::Folder();
        const std::string& scenePath = scenes->activeScene().path;
        // The file beside the scene is listed ahead of the cached one, and the scene handle limits
        // the work to this object's scene.
        navigation.LoadOrBake({nav::NavMeshFileOf(folder / scenePath), nav::CachedNavMeshFileOf(folder, scenePath)},
                              settings, gameObject().sceneHandle);
    } else {
        navigation.Bake(settings);
    }
    if (focus) navigation.SetFocus(focus.get());
    m_Installed = true;
}

// The next scene brings its own mesh, or has none.
void NavMeshSurface::OnDestroy() {
    // A surface that never started must not clear a mesh it did not install.
    if (!m_Installed) return;
    // Find rather than Get, since the subsystem may be absent by now, and then nothing is left to
    // clear.
    if (NavigationWorld* navigation = gameObject().world().FindSubsystem<NavigationWorld>()) {
        if (focus) navigation->SetFocus(nullptr);
        navigation->Clear();
    }
}

}  // namespace engine

TARROW_REFLECT_STRUCT(engine::NavMeshBuildSettings, [](auto& c) {
    TARROW_FIELD(agentRadius);
    TARROW_FIELD(agentHeight);
    TARROW_FIELD(agentClimb);
    TARROW_FIELD(agentSlope);
    TARROW_FIELD(voxelSize);
    TARROW_FIELD(tileSize);
});
TARROW_REFLECT(engine::NavMeshSurface, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(settings);
    TARROW_FIELD(focus);
});
