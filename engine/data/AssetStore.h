// The world's asset store: named assets and templates loaded once per world, and scenes built from files.
// Included where a world's store is used; game code loads through Assets (engine/data/Data.h).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Subsystem.h"
#include "engine/data/Data.h"

namespace engine {

class ReferenceMap;  // engine/core/ReferenceMap.h

// Loads named assets and templates from the asset folder, each once per world, and builds scenes.
// Assets get an engine identity when loaded and keep it; templates are kept out of the scene
// (under an inactive holder that survives scene loads) and copied with Instantiate.
class AssetStore : public Subsystem {
public:
    static constexpr SubsystemOrder kFrameOrder = SubsystemOrder::Data;
    AssetStore();
    ~AssetStore() override;

    // The asset folder of every world (assets/ of the source tree unless set, or $TARROW_ASSETS).
    static void SetFolder(std::filesystem::path folder);
    static std::filesystem::path Folder();

    // Null with errors added when the file is missing or broken. `preRead` saves reading again.
    Object* LoadAsset(std::string_view path, DataErrors& errors, const ScenePackage* preRead = nullptr);
    GameObject* LoadTemplate(std::string_view path, DataErrors& errors, const ScenePackage* preRead = nullptr);
    // Builds a scene package's objects; on any error nothing is kept and the errors say why. `step`, when given,
    // is told the share of the scene's entries built so far; returning false stops the build (nothing is kept).
    SceneBuild BuildScene(const ScenePackage& package, DataErrors& errors,
                          const std::function<bool(float share)>& step = {});
    // Takes a scene built in another world (made on a loading thread, which has run nothing) into this store's
    // world, with the assets and templates that world's store loaded for it. What this store already has is kept,
    // and the scene's references to the loading world's copies are turned to this store's; copies nothing refers
    // to any more are dropped with the loading world. The returned build waits for activation as BuildScene's does.
    SceneBuild TakeBuild(World& loadingWorld, SceneBuild build);

    // The path an asset or template was loaded from; empty for anything else.
    std::string PathOf(const Object* object) const;
    std::size_t loadedCount() const { return m_ByPath.size(); }

private:
    friend class TreeBuilder;
    GameObject* TemplateHolder();
    // Maps a template tree of a loading world onto this store's template of the same file, object by object and
    // component by component; false (the map unchanged) when the two trees differ in shape.
    static bool MapSameTemplate(const GameObject& loaded, const GameObject& kept, ReferenceMap& map);
    GameObject* LoadTemplateAt(std::string_view path, DataErrors& errors, const ScenePackage* preRead, int depth);
    Object* LoadAssetFile(const std::string& key, const AssetFileLoader& loader, DataErrors& errors,
                          const ScenePackage* preRead);
    GameObject* LoadTemplateFile(const std::string& key, const AssetFileLoader& loader, DataErrors& errors,
                                 const ScenePackage* preRead);
    // "file#name": an asset made with a template file, or an object of a named asset, loading the file first.
    Object* LoadInnerAsset(const std::string& key, std::size_t hash, DataErrors& errors, const ScenePackage* preRead);
    Object* LoadObjectOfAsset(const std::string& key, const std::string& file, const std::string& inner,
                              DataErrors& errors, const ScenePackage* preRead);

    struct Entry {
        Ref<Object> object;
        bool isTemplate = false;
    };
    std::map<std::string, Entry, std::less<>> m_ByPath;
    std::unordered_map<const Object*, std::string> m_PathOf;
    std::vector<std::string> m_Loading;  // templates being built, for cycles
    Ref<GameObject> m_TemplateHolder;
};

}  // namespace engine
