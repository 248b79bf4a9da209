// Scene builds handed over from a loading world: the scene's tree, and the assets and templates its store
// loaded, taken into this store's world; what this store already had is kept and the scene is pointed at it.
#include "engine/data/AssetStore.h"

#include <algorithm>
#include <map>

#include "engine/core/ReferenceMap.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace engine {

bool AssetStore::MapSameTemplate(const GameObject& loaded, const GameObject& kept, ReferenceMap& map) {
    // Checked whole before anything is added, so that a tree of another shape leaves the map as it was.
    struct Pair {
        const GameObject* loaded;
        GameObject* kept;
    };
    std::vector<Pair> pairs{{&loaded, const_cast<GameObject*>(&kept)}};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const GameObject& a = *pairs[i].loaded;
        const GameObject& b = *pairs[i].kept;
        if (a.components().size() != b.components().size()) return false;
        for (std::size_t c = 0; c < a.components().size(); ++c)
            if (typeid(*a.components()[c]) != typeid(*b.components()[c])) return false;
        const auto& aChildren = a.transform().children();
        const auto& bChildren = b.transform().children();
        if (aChildren.size() != bChildren.size()) return false;
        for (std::size_t c = 0; c < aChildren.size(); ++c)
            pairs.push_back({&aChildren[c]->gameObject(), &bChildren[c]->gameObject()});
    }
    for (const Pair& pair : pairs) {
        map[pair.loaded] = pair.kept;
        for (std::size_t c = 0; c < pair.loaded->components().size(); ++c)
            map[pair.loaded->components()[c].get()] = pair.kept->components()[c].get();
    }
    return true;
}

namespace {
void RemapTree(GameObject& root, const ReferenceMap& map) {
    std::vector<GameObject*> stack{&root};  // a list of its own: a tree of any depth
    while (!stack.empty()) {
        GameObject* object = stack.back();
        stack.pop_back();
        for (const auto& component : object->components())
            if (const ClassInfo* info = Registry::Of(*component)) RemapFields(*info, static_cast<Object*>(component.get()), map);
        for (Transform* child : object->transform().children()) stack.push_back(&child->gameObject());
    }
}
void RemapAsset(Object& asset, const ReferenceMap& map) {
    if (const ClassInfo* info = Registry::Of(asset)) RemapFields(*info, &asset, map);
}

// A copied named asset with the copied objects that live inside it ("Mix.json#groups/SFx": a mixer's groups),
// which it owns: they go when it goes, and never on their own.
struct CopiedAsset {
    Object* asset;
    std::vector<Object*> inner;
    bool Unreferenced() const {
        if (asset->lifeline()->references > 0) return false;
        return std::all_of(inner.begin(), inner.end(), [](Object* o) { return o->lifeline()->references == 0; });
    }
};

std::vector<CopiedAsset> GroupInnerCopies(const std::map<std::string, Object*>& copyAt) {
    std::vector<CopiedAsset> grouped;
    std::map<std::string, std::size_t> indexOf;
    // A file's path sorts before the paths inside it, so owners are met first.
    for (const auto& [path, copy] : copyAt) {
        const std::size_t hash = path.find('#');
        if (hash != std::string::npos)
            if (auto owner = indexOf.find(path.substr(0, hash)); owner != indexOf.end()) {
                grouped[owner->second].inner.push_back(copy);
                continue;
            }
        indexOf[path] = grouped.size();
        grouped.push_back({copy, {}});
    }
    return grouped;
}

// Removes the copies nothing refers to from the loading world, until none is left that dropping another freed;
// what stays is still in the loading world's assets.
void DropUnreferencedCopies(World& loadingWorld, std::vector<CopiedAsset> copies) {
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (auto it = copies.begin(); it != copies.end();) {
            if (it->Unreferenced()) {
                loadingWorld.RemoveAsset(it->asset);
                it = copies.erase(it);
                dropped = true;
            } else {
                ++it;
            }
        }
    }
}
} // namespace

SceneBuild AssetStore::TakeBuild(World& loadingWorld, SceneBuild build) {
    World& world = World::Current();
    GameObject* holder = build.m_Holder.get();
    if (!holder || &holder->world() != &loadingWorld || &loadingWorld == &world) {
        Log::Error("A scene build can be taken only from another world that built it; nothing was taken");
        return {};
    }
    AssetStore* loaded = loadingWorld.FindSubsystem<AssetStore>();
    ReferenceMap same;                          // the loading world's copy → what this store already had
    std::map<std::string, Object*> copyAt;      // named assets this store already had, by path
    std::vector<GameObject*> copiedTemplates;   // templates this store already had, of the same shape
    std::vector<GameObject*> takenTemplates;
    std::vector<Object*> takenAssets;
    auto takeTemplate = [&](GameObject& root) {
        world.MoveTree(root, &TemplateHolder()->transform());
        takenTemplates.push_back(&root);
    };
    auto takeAsset = [&](Object& asset) {
        world.AddAsset(loadingWorld.ReleaseAsset(&asset));
        takenAssets.push_back(&asset);
    };
    if (loaded) {
        for (auto& [path, entry] : loaded->m_ByPath) {
            Object* object = entry.object.get();
            if (!object) continue;
            auto kept = m_ByPath.find(path);
            Object* keptObject = kept != m_ByPath.end() ? kept->second.object.get() : nullptr;
            if (!keptObject && path.find('#') != std::string::npos && m_ByPath.contains(path.substr(0, path.find('#')))) {
                // An object inside a file this store has, never asked for here: this store's own file answers.
                DataErrors unused;
                if (Object* mine = LoadAsset(path, unused)) {
                    if (mine != object) {  // the same when the file itself was just taken
                        same[object] = mine;
                        copyAt[path] = object;
                    }
                    continue;
                }
            }
            if (!keptObject) {
                m_ByPath[path] = {object, entry.isTemplate};
                m_PathOf[object] = path;
                if (entry.isTemplate) takeTemplate(*static_cast<GameObject*>(object));
                else takeAsset(*object);
                continue;
            }
            if (kept->second.isTemplate == entry.isTemplate) {
                if (!entry.isTemplate) {
                    same[object] = keptObject;
                    copyAt[path] = object;
                    continue;
                }
                auto& root = *static_cast<GameObject*>(object);
                if (MapSameTemplate(root, *static_cast<GameObject*>(keptObject), same)) {
                    copiedTemplates.push_back(&root);
                    continue;
                }
            }
            // The file changed since this store read it: the scene keeps what it was built with, unnamed.
            Log::Info("\"{}\" changed since it was first loaded; the scene loaded in the background keeps its own copy",
                      path);
            if (entry.isTemplate) takeTemplate(*static_cast<GameObject*>(object));
            else takeAsset(*object);
        }
        loaded->m_ByPath.clear();
        loaded->m_PathOf.clear();
    }
    world.MoveTree(*holder, nullptr);  // inactive: nothing runs until activation
    SceneBuild taken(holder);
    build.m_Holder = nullptr;
    if (!same.empty()) {
        RemapTree(*holder, same);
        for (GameObject* root : takenTemplates) RemapTree(*root, same);
        for (Object* asset : takenAssets) RemapAsset(*asset, same);
        // Copies that refer to copies let go of them too, so that each can be dropped once nothing else holds it.
        for (const auto& [path, copy] : copyAt) RemapAsset(*copy, same);
    }
    // Copied templates go first: their renderers hold copied meshes and materials.
    for (GameObject* root : copiedTemplates) loadingWorld.DestroyImmediate(root);
    DropUnreferencedCopies(loadingWorld, GroupInnerCopies(copyAt));
    // What is left is held by something the fields do not show: kept alive, unnamed, as the scene was built with it.
    while (!loadingWorld.assets().empty()) world.AddAsset(loadingWorld.ReleaseAsset(loadingWorld.assets().back().get()));
    return taken;
}

} // namespace engine
