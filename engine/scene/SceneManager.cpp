// The scene manager: the build list, scene changes at the end of a frame, and background loads that read
// the files and build the objects on a worker thread, in a world of its own, handed to the game's when done.
#include "engine/scene/Scene.h"

#include "engine/files/Files.h"

#include <atomic>
#include <cmath>
#include <set>
#include <thread>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/JsonDocument.h"

namespace engine {

// ---- the build list --------------------------------------------------------------------------------------

std::optional<BuildList> BuildList::Read(const std::filesystem::path& assetFolder, DataErrors& errors) {
    auto file = ReadDataFile(assetFolder, "build.json", errors);
    if (!file) return std::nullopt;
    BuildList list;
    std::size_t before = errors.size();
    auto fail = [&](const std::string& pointer, std::string message) {
        errors.push_back({file->path, pointer, LineOfPointer(file->text, pointer), std::move(message)});
    };
    const JsonValue root = file->document->root();
    if (!root.is_object()) {
        fail("", "the build list is {\"scenes\": [...], \"firstScene\": \"...\", \"tags\": [...], \"layers\": {...}}");
        return std::nullopt;
    }
    for (const SortedMembers::Entry& item : SortedMembers(root)) {
        const std::string key(item.key);
        const std::string pointer = "/" + PointerToken(key);
        const JsonValue& value = item.value;
        if (key == "scenes" || key == "tags") {
            if (!value.is_array()) {
                fail(pointer, key + " are a list of names");
                continue;
            }
            auto& names = key == "scenes" ? list.scenes : list.tags;
            std::size_t i = 0;
            for (JsonValue entry : ArrayOf(value)) {
                const std::size_t index = i++;
                if (!entry.is_string() || TextOf(entry).empty()) {
                    fail(pointer + "/" + std::to_string(index), "a name is a non-empty text");
                    continue;
                }
                std::string why;
                std::string name(TextOf(entry));
                if (key == "scenes" && !ResolveAssetPath(assetFolder, ScenePath(name), why))
                    fail(pointer + "/" + std::to_string(index), "scene name \"" + name + "\": " + why);
                else if (std::find(names.begin(), names.end(), name) != names.end())
                    fail(pointer + "/" + std::to_string(index), "\"" + name + "\" is listed twice");
                else
                    names.push_back(std::move(name));
            }
        } else if (key == "firstScene") {
            if (!value.is_string() || TextOf(value).empty())
                fail(pointer, "the first scene is the name of a scene of the list");
            else
                list.firstScene = std::string(TextOf(value));
        } else if (key == "layers") {
            if (!value.is_object()) {
                fail(pointer, "layers are {\"8\": \"Name\", ...}");
                continue;
            }
            for (const SortedMembers::Entry& layer : SortedMembers(value)) {
                const std::string number(layer.key);
                bool digits = !number.empty() && number.size() <= 2 &&
                              std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
                int index = digits ? std::stoi(number) : -1;
                if (index < 0 || index >= Layers::kCount || !layer.value.is_string())
                    fail(pointer + "/" + number, "a layer is \"0\"-\"31\": \"Name\"");
                else
                    list.layers.emplace_back(index, std::string(TextOf(layer.value)));
            }
        } else {
            fail(pointer, "unknown key \"" + key + "\" of the build list");
        }
    }
    if (!list.firstScene.empty() && list.IndexOf(list.firstScene) < 0 && errors.size() == before)
        fail("/firstScene",
             "the first scene \"" + list.firstScene + "\" is not one of the scenes (" + list.SceneNames() + ")");
    if (errors.size() > before) return std::nullopt;
    return list;
}

int BuildList::IndexOf(std::string_view sceneName) const {
    for (std::size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i] == sceneName) return static_cast<int>(i);
    return -1;
}

std::string BuildList::FirstScene() const {
    if (!firstScene.empty()) return firstScene;
    return scenes.empty() ? std::string() : scenes.front();
}

std::string BuildList::SceneNames() const {
    std::string names;
    for (const std::string& scene : scenes) names += (names.empty() ? "" : ", ") + scene;
    return names;
}

void BuildList::Apply() const {
    for (const std::string& tag : tags) Tags::Define(tag);
    for (const auto& [index, name] : layers) Layers::SetName(index, name);
}

// ---- background loads ------------------------------------------------------------------------------------

struct AsyncOperation::Worker {
    std::thread thread;
    std::atomic<float> progress{0};
    std::atomic<bool> finished{false};
    std::atomic<bool> cancel{false};
    // Made by the worker before `finished`, read by the main thread after: a world of the worker's own that the
    // scene and the assets it needs are built into, and the build, waiting to be taken into the game's world.
    std::unique_ptr<World> world;
    SceneBuild build;
    DataErrors errors;

    // Reading the files is the first part of the work, building the objects the rest.
    static constexpr float kReadShare = 0.4f;

    void Start(std::filesystem::path folder, std::string path) {
        thread = std::thread([this, folder = std::move(folder), path = std::move(path)] {
            world = std::make_unique<World>();
            try {
                std::optional<ScenePackage> package = ReadScenePackage(
                    folder, path, errors, [this](float share) { progress.store(kReadShare * share); }, &cancel);
                if (package && !cancel.load())
                    build = world->GetSubsystem<AssetStore>().BuildScene(*package, errors, [this](float share) {
                        progress.store(kReadShare + (1.0f - kReadShare) * share);
                        return !cancel.load();
                    });
                // The documents are freed here, off the main thread.
            } catch (const std::exception& error) {
                // Out of memory, say: the load fails as a broken file would, and the game goes on.
                build.Discard();
                errors.push_back({path, {}, 0, std::string("the background load stopped: ") + error.what()});
            }
            finished.store(true);
        });
    }
    ~Worker() {
        cancel.store(true);
        if (thread.joinable()) thread.join();
        build.Discard();
        world.reset();
    }
};

AsyncOperation::~AsyncOperation() = default;

// ---- the manager -----------------------------------------------------------------------------------------

SceneManager::SceneManager() = default;
SceneManager::~SceneManager() {
    // Workers are joined; builds waiting for activation are dropped with the world.
    for (auto& operation : m_Background) operation->m_Worker.reset();
}

SceneManager& SceneManager::Instance() { return World::Current().GetSubsystem<SceneManager>(); }

const BuildList& SceneManager::buildList() {
    if (!m_BuildList) {
        DataErrors errors;
        m_BuildList = BuildList::Read(AssetStore::Folder(), errors);
        if (!m_BuildList) {
            LogErrors(errors);
            m_BuildList = BuildList{};
        }
        m_BuildList->Apply();
    }
    return *m_BuildList;
}

std::optional<Scene> SceneManager::Describe(std::string_view sceneName, int buildIndex, DataErrors& errors) {
    const BuildList& list = buildList();
    if (buildIndex < 0) {
        buildIndex = list.IndexOf(sceneName);
        if (buildIndex < 0) {
            errors.push_back({"build.json", {}, 0,
                              "scene \"" + std::string(sceneName) + "\" is not in the build list"});
            return std::nullopt;
        }
    } else if (buildIndex >= static_cast<int>(list.scenes.size())) {
        errors.push_back({"build.json", {}, 0,
                          "no scene has build index " + std::to_string(buildIndex) + " (the build list has " +
                              std::to_string(list.scenes.size()) + ")"});
        return std::nullopt;
    }
    const std::string& name = list.scenes[static_cast<std::size_t>(buildIndex)];
    return Scene{0, name, buildIndex, BuildList::ScenePath(name)};
}

bool SceneManager::Load(int buildIndex) {
    DataErrors errors;
    if (buildIndex < 0) {
        errors.push_back({"build.json", {}, 0, "no scene has build index " + std::to_string(buildIndex)});
        LogErrors(errors);
        return false;
    }
    auto scene = Describe({}, buildIndex, errors);
    if (scene) return Load(scene->name);
    LogErrors(errors);
    return false;
}

bool SceneManager::Load(std::string_view sceneName) {
    DataErrors errors;
    auto scene = Describe(sceneName, -1, errors);
    // Read here, templates and assets are read when the build meets them: no need to look ahead.
    std::optional<ScenePackage> package;
    if (scene)
        if (auto file = ReadDataFile(AssetStore::Folder(), scene->path, errors)) package = ScenePackage{std::move(*file), {}};
    SceneBuild build;
    if (package) build = World::Current().GetSubsystem<AssetStore>().BuildScene(*package, errors);
    package.reset();  // a document is a few blocks, quick to free
    if (!build) {
        LogErrors(errors);
        Log::Error("Scene \"{}\" was not loaded; the current scene goes on", sceneName);
        return false;
    }
    CancelBackgroundLoads();
    m_PendingBuild = std::move(build);
    m_PendingScene = *scene;
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadAsync(int buildIndex) {
    DataErrors errors;
    std::optional<Scene> scene;
    if (buildIndex >= 0) scene = Describe({}, buildIndex, errors);
    else errors.push_back({"build.json", {}, 0, "no scene has build index " + std::to_string(buildIndex)});
    if (scene) return LoadAsync(scene->name);
    auto operation = std::make_shared<AsyncOperation>();
    operation->m_Done = operation->m_Failed = true;
    operation->m_Errors = std::move(errors);
    LogErrors(operation->m_Errors);
    return operation;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadAsync(std::string_view sceneName) {
    auto operation = std::make_shared<AsyncOperation>();
    auto scene = Describe(sceneName, -1, operation->m_Errors);
    if (!scene) {
        operation->m_Done = operation->m_Failed = true;
        LogErrors(operation->m_Errors);
        return operation;
    }
    // A newer request wins over everything still waiting.
    CancelBackgroundLoads();
    m_PendingBuild.Discard();
    operation->m_Scene = *scene;
    operation->m_Worker = std::make_unique<AsyncOperation::Worker>();
    operation->m_Worker->Start(AssetStore::Folder(), scene->path);
    m_Background.push_back(operation);
    return operation;
}

void SceneManager::CancelBackgroundLoads() {
    for (auto& operation : m_Background) {
        if (operation->m_Done) continue;
        operation->m_Worker.reset();
        operation->m_Build.Discard();
        operation->m_Done = operation->m_Failed = true;
        Log::Info("The background load of scene \"{}\" gave way to a newer load", operation->m_Scene.name);
    }
    m_Background.clear();
}

void SceneManager::Activate(SceneBuild& build, const Scene& scene) {
    World& world = World::Current();
    world.DestroyObjectsForSceneChange();
    m_Active = scene;
    m_Active.handle = ++m_NextHandle;
    build.Activate(m_Active.handle);
    sceneLoaded.Invoke(m_Active);
}

void SceneManager::FinishPendingLoad() {
    if (!m_PendingBuild) return;
    SceneBuild build = std::move(m_PendingBuild);
    Activate(build, m_PendingScene);
}

void SceneManager::Poll(AsyncOperation& operation) {
    AsyncOperation::Worker* worker = operation.m_Worker.get();
    if (worker && !worker->finished.load()) {
        // 0.9 is kept for "read, built and taken in": the worker's share stops just short of it.
        operation.m_Progress = std::min(0.9f * worker->progress.load(), 0.89f);
        return;
    }
    if (worker) {
        worker->thread.join();
        operation.m_Errors = std::move(worker->errors);
        if (worker->build)
            operation.m_Build =
                World::Current().GetSubsystem<AssetStore>().TakeBuild(*worker->world, std::move(worker->build));
        operation.m_Worker.reset();
        if (!operation.m_Build) {
            LogErrors(operation.m_Errors);
            Log::Error("Scene \"{}\" was not loaded; the current scene goes on", operation.m_Scene.name);
            operation.m_Done = operation.m_Failed = true;
            return;
        }
        operation.m_Progress = 0.9f;
    }
    if (!operation.allowSceneActivation) return;
    // Done before the scene's own code runs, which may already ask for the next load.
    operation.m_Progress = 1.0f;
    operation.m_Done = true;
    Activate(operation.m_Build, operation.m_Scene);
}

void SceneManager::EndFrame() {
    FinishPendingLoad();
    // Polling may start new loads (from sceneLoaded handlers): walk a copy.
    auto operations = m_Background;
    for (auto& operation : operations) {
        if (operation->m_Done) continue;
        Poll(*operation);
    }
    std::erase_if(m_Background, [](const auto& operation) { return operation->m_Done; });
}

// ---- validation ------------------------------------------------------------------------------------------

namespace {
// Every .json file under the asset folder, by path relative to it.
// A folder that cannot be listed (the APK's assets) checks only what the build list leads to.
std::vector<std::string> DataFilesOf(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    std::string why;
    auto files = Files::List(folder, why);
    if (!files) {
        Log::Warning("Validation: {}; only the scenes of the build list and what they use are checked", why);
        return found;
    }
    for (std::string& file : *files)
        if (std::filesystem::path(file).extension() == ".json") found.push_back(std::move(file));
    std::sort(found.begin(), found.end());
    return found;
}

// Farther from the origin than this, a float position is too coarse for contacts and aiming; physics refuses
// bodies there (PhysicsWorld uses the same distance).
constexpr double kSaneWorldExtent = 1e6;
// A scale axis smaller than this leaves a collider without extent along it.
constexpr float kSmallestScale = 1e-6f;

std::string Triple(Vector3 v) { return fmt::format("({:.7g}, {:.7g}, {:.7g})", v.x, v.y, v.z); }

// A collider or a body, found by class name: this module does not see the physics module.
bool HasPhysics(const GameObject& object) {
    static const ClassInfo* collider = Registry::Find("Collider");
    static const ClassInfo* body = Registry::Find("Rigidbody");
    for (const auto& component : object.components()) {
        const ClassInfo* info = Registry::Of(*component);
        if (info && ((collider && info->IsA(*collider)) || (body && info->IsA(*body)))) return true;
    }
    return false;
}

// Warns about an object of a built file, and those under it, that loaded but that the engine cannot place or
// simulate well. `entry` is the object's entry at `pointer` in `file`; below a template copy there is no entry
// of this file, and the copy's entry is named instead.
void CheckPlacement(const DataFile& file, const GameObject& object, const std::string& path, const JsonValue* entry,
                    const std::string& pointer, DataErrors& warnings) {
    auto warn = [&](std::string message) {
        warnings.push_back({file.path, pointer.empty() ? path : path + " (" + pointer + ")",
                            LineOfPointer(file.text, pointer), std::move(message)});
    };
    const Transform& transform = object.transform();
    const Vector3 p = transform.position();
    const double distance = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
    if (!std::isfinite(distance))
        warn("position " + Triple(p) + " is not finite: its parents' positions add up beyond a float");
    else if (distance > kSaneWorldExtent)
        warn(fmt::format("position {} is {:.7g} units from the origin, farther than the {:g} a world may span: "
                         "positions are too coarse there and physics refuses bodies",
                         Triple(p), distance, kSaneWorldExtent));
    if (HasPhysics(object)) {
        const Vector3 scale = transform.lossyScale();
        const bool finite = std::isfinite(scale.x) && std::isfinite(scale.y) && std::isfinite(scale.z);
        if (!finite)
            warn("scale " + Triple(scale) + " of an object with a collider or body is not finite");
        else if (std::min({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)}) < kSmallestScale)
            warn("scale " + Triple(scale) + " is zero on an axis: colliders have no extent along it, and physics "
                 "refuses a body of zero scale");
    }
    JsonValue children;
    bool hasChildren = false;
    if (entry && entry->is_object() && !HasMember(*entry, "template"))
        hasChildren = Member(*entry, "children", children) && children.is_array();
    std::size_t index = 0;
    for (const Transform* child : transform.children()) {
        const GameObject& childObject = child->gameObject();
        JsonValue written;
        const bool isWritten = hasChildren && !children.at(index).get(written);
        CheckPlacement(file, childObject, path + "/" + childObject.name, isWritten ? &written : nullptr,
                       isWritten ? pointer + "/children/" + std::to_string(index) : pointer, warnings);
        ++index;
    }
}

std::vector<SceneCheck>& SceneChecks() {
    static std::vector<SceneCheck> checks;
    return checks;
}

// A built scene's roots are its "objects" entries, in order.
void CheckScene(const DataFile& file, const SceneBuild& build, DataErrors& warnings) {
    const std::vector<GameObject*> roots = build.roots();
    for (SceneCheck check : SceneChecks()) check(file.path, roots, warnings);
    JsonValue objects;
    const bool hasObjects = Member(file.document->root(), "objects", objects) && objects.is_array();
    for (std::size_t i = 0; i < roots.size(); ++i) {
        JsonValue entry;
        const bool written = hasObjects && !objects.at(i).get(entry);
        CheckPlacement(file, *roots[i], roots[i]->name, written ? &entry : nullptr,
                       written ? "/objects/" + std::to_string(i) : std::string(), warnings);
    }
}
} // namespace

bool AddSceneCheck(SceneCheck check) {
    SceneChecks().push_back(check);
    return true;
}

DataErrors SceneManager::ValidateBuild(DataErrors* warnings) {
    DataErrors errors;
    const std::filesystem::path folder = AssetStore::Folder();
    auto list = BuildList::Read(folder, errors);
    if (list) list->Apply();

    World scratch;
    AssetStore& store = scratch.GetSubsystem<AssetStore>();
    std::set<std::string> scenes;
    if (list) {
        for (const std::string& name : list->scenes) {
            std::string path = BuildList::ScenePath(name);
            scenes.insert(path);
            if (auto package = ReadScenePackage(folder, path, errors)) {
                SceneBuild build = store.BuildScene(*package, errors);
                if (build && warnings) CheckScene(package->scene, build, *warnings);
            }
        }
    }
    // Files no scene uses may still be loaded by name at run time: check them by their shape.
    for (const std::string& path : DataFilesOf(folder)) {
        // Shader descriptions are the renderer's, which reads and checks them when a shader is first used.
        if (path == "build.json" || scenes.count(path) || path.rfind("shaders/", 0) == 0) continue;
        DataErrors fileErrors;
        auto file = ReadDataFile(folder, path, fileErrors);
        const JsonValue root = file ? file->document->root() : JsonValue();
        if (file && HasMember(root, "objects")) {
            if (auto package = ReadScenePackage(folder, path, fileErrors)) {
                SceneBuild build = store.BuildScene(*package, fileErrors);
                if (build && warnings) CheckScene(package->scene, build, *warnings);
            }
        } else if (file && HasMember(root, "type")) {
            store.LoadAsset(path, fileErrors);
        } else if (file) {
            const GameObject* original = store.LoadTemplate(path, fileErrors);
            if (original && warnings) CheckPlacement(*file, *original, original->name, &root, "", *warnings);
        }
        // A file already reported through a scene is not reported twice.
        for (auto& error : fileErrors) {
            bool known = std::any_of(errors.begin(), errors.end(), [&](const DataError& e) {
                return e.file == error.file && e.where == error.where && e.message == error.message;
            });
            if (!known) errors.push_back(std::move(error));
        }
    }
    return errors;
}

} // namespace engine
