// The navigation meshes of a build's scenes: baking one for `tarrow --bake`, and the build check's report of
// meshes that are missing, stale or corrupt (added to SceneManager::ValidateBuild through its scene checks).
#pragma once

#include <string>

namespace engine {

// Bakes the navigation mesh of the scene of the build list named `sceneName` (with its NavMeshSurface's
// settings) and saves it beside the scene's file. Prints what it did; returns false, with the reason on
// stderr, when the scene does not load or the mesh cannot be saved.
bool BakeSceneNavMesh(const std::string& sceneName);

}  // namespace engine
