// Scenes by name and build index: loading at once or in the background with progress and held
// activation, the active scene, objects that survive loads, and the check of every scene of the build.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Subsystem.h"
#include "engine/data/Data.h"

namespace engine {

struct Scene {
    int handle = 0;  // 0: no scene loaded
    std::string name;
    int buildIndex = -1;
    std::string path;  // in the asset folder
    bool IsValid() const { return handle != 0; }
    bool operator==(const Scene& other) const { return handle == other.handle; }
};

// assets/build.json: the scenes in build-index order, the one the game opens with, and the project's tags and
// layer names.
struct BuildList {
    std::vector<std::string> scenes;
    std::string firstScene;  // a listed scene; empty: build index 0
    std::vector<std::string> tags;
    std::vector<std::pair<int, std::string>> layers;

    static std::optional<BuildList> Read(const std::filesystem::path& assetFolder, DataErrors& errors);
    int IndexOf(std::string_view sceneName) const;  // -1 when not listed
    // The scene the game opens when it is not told which: firstScene, else build index 0 (empty when none).
    std::string FirstScene() const;
    // The listed scenes as one line, "A, B, C", for messages.
    std::string SceneNames() const;
    static std::string ScenePath(std::string_view sceneName) { return "scenes/" + std::string(sceneName) + ".json"; }
    // Defines the tags and names the layers.
    void Apply() const;
};

// A background load. Progress runs from 0 to 0.9 while a worker thread reads the files and builds the objects
// (in a world of its own, taken into the current one when done: the main thread only activates); it stays at 0.9 while
// activation is not allowed, and is 1 when the scene has replaced the current one. Updated once per
// frame, at the end of the frame.
class AsyncOperation {
public:
    ~AsyncOperation();
    float progress() const { return m_Progress; }
    bool isDone() const { return m_Done; }
    // Done without replacing the scene: broken or missing files (logged), or superseded by a later load.
    bool failed() const { return m_Failed; }
    const DataErrors& errors() const { return m_Errors; }
    // While false the loaded scene waits at 0.9 and the current one keeps running.
    bool allowSceneActivation = true;

private:
    friend class SceneManager;
    struct Worker;
    Scene m_Scene;
    float m_Progress = 0;
    bool m_Done = false;
    bool m_Failed = false;
    DataErrors m_Errors;
    std::unique_ptr<Worker> m_Worker;  // reads the files and builds the objects off the main thread
    SceneBuild m_Build;                // built, waiting for activation
};

// A check of the build that another module adds without this one depending on it (the navigation module
// reports stale navigation meshes so). ValidateBuild shows it every scene file it builds: the file's path in the
// asset folder and its root objects, built but not activated. Returns true, for a static initialiser.
using SceneCheck = void (*)(const std::string& scenePath, const std::vector<GameObject*>& roots, DataErrors& warnings);
bool AddSceneCheck(SceneCheck check);

class SceneManager : public Subsystem {
public:
    static constexpr SubsystemOrder kFrameOrder = SubsystemOrder::Scene;
    SceneManager();
    ~SceneManager() override;

    // The current world's manager.
    static SceneManager& Instance();

    // Builds the scene now and makes it replace the current one at the end of the frame; objects
    // marked to survive stay. False (errors logged, current scene untouched) for a scene that is not
    // in the build list or does not load.
    static bool LoadScene(std::string_view sceneName) { return Instance().Load(sceneName); }
    static bool LoadScene(int buildIndex) { return Instance().Load(buildIndex); }
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view sceneName) {
        return Instance().LoadAsync(sceneName);
    }
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex) { return Instance().LoadAsync(buildIndex); }
    static Scene GetActiveScene() { return Instance().activeScene(); }
    static int sceneCountInBuildSettings() { return static_cast<int>(Instance().buildList().scenes.size()); }

    bool Load(std::string_view sceneName);
    bool Load(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadAsync(std::string_view sceneName);
    std::shared_ptr<AsyncOperation> LoadAsync(int buildIndex);
    const Scene& activeScene() const { return m_Active; }
    // Read from the asset folder on first use; an unreadable list is logged and empty.
    const BuildList& buildList();

    // Raised after a loaded scene has replaced the previous one (its objects awake).
    Event<const Scene&> sceneLoaded;

    // Performs a waiting scene change now instead of at the end of the frame (start-up, tools).
    void FinishPendingLoad();
    void EndFrame() override;

    // Loads every scene of the build list and every data file of the asset folder in a scratch
    // world, and returns every error found. Objects that load but that the engine cannot place or
    // simulate well (far outside a sane world, a body or collider of zero scale) are added to `warnings`.
    static DataErrors ValidateBuild(DataErrors* warnings = nullptr);

private:
    std::optional<Scene> Describe(std::string_view sceneName, int buildIndex, DataErrors& errors);
    void CancelBackgroundLoads();
    void Activate(SceneBuild& build, const Scene& scene);
    void Poll(AsyncOperation& operation);

    std::optional<BuildList> m_BuildList;
    Scene m_Active;
    int m_NextHandle = 0;
    SceneBuild m_PendingBuild;
    Scene m_PendingScene;
    std::vector<std::shared_ptr<AsyncOperation>> m_Background;
};

} // namespace engine
