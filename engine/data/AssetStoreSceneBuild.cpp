// Scene builds: a scene file's objects built under an inactive holder, kept whole or not at all, and put in
// the world when the scene is activated.
#include "engine/data/AssetStore.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/data/internal/TreeBuilder.h"

namespace engine {

SceneBuild::SceneBuild(SceneBuild&& other) noexcept : m_Holder(std::move(other.m_Holder)) {}
SceneBuild& SceneBuild::operator=(SceneBuild&& other) noexcept {
    // Without this check, assigning a build to itself would destroy the very objects it holds.
    if (this != &other) {
        Discard();
        m_Holder = std::move(other.m_Holder);
    }
    return *this;
}
SceneBuild::~SceneBuild() { Discard(); }

std::vector<GameObject*> SceneBuild::roots() const {
    std::vector<GameObject*> roots;
    if (m_Holder)
        for (Transform* child : m_Holder->transform().children()) roots.push_back(&child->gameObject());
    return roots;
}

namespace {
void SetSceneHandle(GameObject& root, int handle) {
    std::vector<GameObject*> stack{&root};  // a list of its own: a tree of any depth
    while (!stack.empty()) {
        GameObject* object = stack.back();
        stack.pop_back();
        object->sceneHandle = handle;
        for (Transform* child : object->transform().children()) stack.push_back(&child->gameObject());
    }
}
} // namespace

std::vector<GameObject*> SceneBuild::Activate(int sceneHandle) {
    // Copied before anything moves: each SetParent below takes a root out of the holder's child
    // list, which must not change while it is walked.
    std::vector<GameObject*> list = roots();
    // Whole trees get their handle while still under the inactive holder, so Awake and OnEnable,
    // which run on the move, already find it set.
    for (GameObject* root : list) SetSceneHandle(*root, sceneHandle);
    for (GameObject* root : list) root->transform().SetParent(nullptr, false);
    // The roots have left by now, so only the empty holder is destroyed, and roots() is empty
    // afterwards.
    Discard();
    return list;
}

// Destroys the holder with whatever is still under it, in the holder's own world, which need not
// be the current one. A second call finds no holder and does nothing.
void SceneBuild::Discard() {
    if (GameObject* holder = m_Holder.get()) holder->world().DestroyImmediate(holder);
    m_Holder = nullptr;
}

SceneBuild AssetStore::BuildScene(const ScenePackage& package, DataErrors& errors,
                                  const std::function<bool(float share)>& step) {
    const DataFile& file = package.scene;
    World& world = World::Current();
    GameObject* holder = world.CreateGameObject("[Loading] " + file.path);
    // Made inactive before the first object is built under it, so that nothing built here runs
    // before activation.
    holder->SetActive(false);
    Object::DontDestroyOnLoad(holder);
    SceneBuild build(holder);

    TreeBuilder builder(*this, file, &package, errors, 0);
    const JsonValue root = file.document->root();
    JsonValue objects;
    bool stopped = false;
    if (!Member(root, "objects", objects) || !objects.is_array()) {
        builder.Error("", nullptr, "a scene is {\"objects\": [...]}");
    } else {
        // An unknown key does not end the build: the entries are still built, so their errors are
        // reported in the same pass.
        for (const SortedMembers::Entry& item : SortedMembers(root))
            if (item.key != "objects")
                builder.Error(JsonPlaces::kRoot, item.key, nullptr,
                              "unknown key \"" + std::string(item.key) + "\" of a scene");
        const JsonPlaces::Place list = builder.places().Key(JsonPlaces::kRoot, "objects");
        const float count = static_cast<float>(std::max<std::size_t>(SizeOf(objects), 1));
        std::size_t i = 0;
        for (JsonValue entry : ArrayOf(objects)) {
            builder.BuildObject(entry, builder.places().Index(list, i++), holder->transform());
            // `i` already counts the entry just built: with 4 entries the shares are 0.25, 0.5,
            // 0.75 and 1.
            if (step && !step(static_cast<float>(i) / count)) {
                stopped = true;
                break;
            }
        }
        if (!stopped) builder.LoadPendingFields();
    }
    builder.Finish();
    if (stopped) errors.push_back({file.path, {}, 0, "the build was stopped before it finished"});
    // The caller then gets a build that tests false, with the reasons in `errors`.
    if (stopped || builder.failed()) build.Discard();
    return build;
}

} // namespace engine
