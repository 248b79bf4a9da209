// The asset store: named assets and templates loaded once per world, and scene builds.
#include "engine/data/AssetStore.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <typeindex>

#include "engine/core/ReferenceMap.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/data/TreeBuilder.h"

namespace engine {
namespace {

// Loads named assets and templates by path and builds scenes from data. A request is first
// answered from m_ByPath while its object still lives; otherwise a registered loader or the JSON
// tree builder makes the object, and nested requests come back through the same store. m_ByPath
// and m_PathOf are written and rolled back together, while the world owns the objects themselves.
// Scenes are built under an inactive holder, and TakeBuild moves one from a loading world into the
// current one, pointing its references at what this store already has. Load failures are gathered
// in DataErrors, which the facade at the end logs.
std::filesystem::path& FolderSetting() {
    static std::filesystem::path folder;
    return folder;
}

// An asset type must be registered, must not be a component or a struct, and must have a create
// function. On null, `why` holds the reason; on success it is left untouched.
const ClassInfo* AssetClass(const std::string& typeName, std::string& why) {
    const ClassInfo* info = Registry::Find(typeName);
    if (!info) {
        why = "unknown asset type \"" + typeName + "\"";
        return nullptr;
    }
    const ClassInfo* component = Registry::Get<Component>();
    if ((component && info->IsA(*component)) || info->isStruct || !info->create) {
        why = "\"" + typeName + "\" is not an asset type";
        return nullptr;
    }
    return info;
}

// Loaders by extension and load checks by class; filled by static initialisers, read by loads on any thread.
struct LoaderTables {
    std::mutex mutex;
    std::map<std::string, AssetFileLoader, std::less<>> loaders;
    std::unordered_map<std::type_index, std::vector<AssetLoadCheck>> checks;
    std::unordered_map<std::type_index, InnerObjects> inner;
};
// The tables are built on the first call, so a static initialiser of another source file can
// register before this file's own statics are set up.
LoaderTables& Tables() {
    static LoaderTables tables;
    return tables;
}

// Gives the last extension only, in lower case: "a/Tree.PNG" gives ".png" and "a/b.tar.gz" gives
// ".gz". The cast to unsigned char is needed because std::tolower is undefined for negative
// values, which a plain char may hold.
std::string LowerExtension(std::string_view path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

} // namespace

// The last member is left empty, so buildTemplate is unset; that is how the load functions tell an
// asset loader from a template loader. Registering the same extension again replaces the earlier
// loader.
bool RegisterAssetFileLoader(std::string extension, std::string typeName, AssetFileLoader::Decode decode,
                             std::string whenMissing) {
    if (!extension.starts_with('.')) extension.insert(0, ".");
    // A name that is only ".png" counts as a file without an extension, so a stem is put in front
    // first. "PNG" becomes ".PNG", then "file.PNG", and is stored as ".png", the same form
    // FindAssetFileLoader looks up.
    extension = LowerExtension("file" + extension);
    LoaderTables& tables = Tables();
    std::lock_guard lock(tables.mutex);
    tables.loaders[extension] = {extension, std::move(typeName), std::move(decode), std::move(whenMissing), {}};
    return true;
}

// Shares its table with the asset loaders, so an extension has one loader of either kind and the
// last registration stands. Here decode stays empty and buildTemplate is set, which sends the file
// to LoadTemplateFile.
bool RegisterTemplateFileLoader(std::string extension, AssetFileLoader::BuildTemplate build, std::string whenMissing) {
    if (!extension.starts_with('.')) extension.insert(0, ".");
    extension = LowerExtension("file" + extension);
    LoaderTables& tables = Tables();
    std::lock_guard lock(tables.mutex);
    AssetFileLoader& loader = tables.loaders[extension];
    loader = {extension, "GameObject", {}, std::move(whenMissing), std::move(build)};
    return true;
}

// Null sends the caller down the JSON route. A path without an extension and ".json" get null
// before the table is read, so a loader registered for ".json" would not be used.
const AssetFileLoader* FindAssetFileLoader(std::string_view path) {
    std::string extension = LowerExtension(path);
    if (extension.empty() || extension == ".json") return nullptr;
    LoaderTables& tables = Tables();
    std::lock_guard lock(tables.mutex);
    auto it = tables.loaders.find(extension);
    return it == tables.loaders.end() ? nullptr : &it->second;  // entries of a map stay where they are
}

// Checks add up: several may be registered for one class, and they run in the order of
// registration.
bool RegisterAssetLoadCheck(const std::type_info& type, AssetLoadCheck check) {
    LoaderTables& tables = Tables();
    std::lock_guard lock(tables.mutex);
    tables.checks[std::type_index(type)].push_back(std::move(check));
    return true;
}

// Unlike load checks, a class has one entry here, and a later registration replaces it.
bool RegisterInnerObjects(const std::type_info& type, InnerObjects inner) {
    LoaderTables& tables = Tables();
    std::lock_guard lock(tables.mutex);
    tables.inner[std::type_index(type)] = std::move(inner);
    return true;
}

namespace {

// The inner objects of an asset's class, or of its nearest base that has them; null for none.
const InnerObjects* InnerObjectsOf(const Object& asset) {
    LoaderTables& tables = Tables();
    std::lock_guard lock(tables.mutex);
    // Walks from the asset's own class towards its bases and stops at the first entry, so a
    // derived class's entry hides that of its base.
    for (const ClassInfo* c = Registry::Of(asset); c; c = c->base())
        if (auto found = tables.inner.find(c->type); found != tables.inner.end()) return &found->second;
    return nullptr;  // entries of a map stay where they are
}

// The checks of an asset's class and of its bases, bases first.
std::vector<AssetLoadCheck> ChecksOf(const ClassInfo& info) {
    // The chain is gathered from the class up to its last base and then read backwards, which puts
    // base checks first. The checks are copied out, so they run after the lock is released; a
    // check that loads another asset can then take the same mutex again without a deadlock.
    std::vector<const ClassInfo*> chain;
    for (const ClassInfo* c = &info; c; c = c->base()) chain.push_back(c);
    std::vector<AssetLoadCheck> found;
    LoaderTables& tables = Tables();
    std::lock_guard lock(tables.mutex);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (auto checks = tables.checks.find((*it)->type); checks != tables.checks.end())
            found.insert(found.end(), checks->second.begin(), checks->second.end());
    return found;
}

// Passes a load check's errors to the tree builder, so that LoadAsset sees them through failed().
// A warning is only logged and does not stop the load. It keeps references to the builder and the
// path, so both must outlive it.
class BuilderCheck final : public AssetCheck {
public:
    BuilderCheck(TreeBuilder& builder, const std::string& path) : m_Builder(builder), m_Path(path) {}
    const std::string& path() const override { return m_Path; }
    void Error(const std::string& pointer, std::string message) override {
        m_Builder.Error(pointer, nullptr, std::move(message));
    }
    void Warning(std::string message) override { Log::Warning("{}: {}", m_Path, message); }

private:
    TreeBuilder& m_Builder;
    const std::string& m_Path;
};

} // namespace

// ---- scene builds ----------------------------------------------------------------------------------------

SceneBuild::SceneBuild(SceneBuild&& other) noexcept : m_Holder(std::move(other.m_Holder)) {}
SceneBuild& SceneBuild::operator=(SceneBuild&& other) noexcept {
    // Without this test, assigning a build to itself would destroy the very tree it should keep.
    if (this != &other) {
        Discard();
        m_Holder = std::move(other.m_Holder);
    }
    return *this;
}
// A build owns its holder until it is activated or moved from, so one that is simply dropped takes
// its objects with it.
SceneBuild::~SceneBuild() { Discard(); }

// The scene's root objects are the direct children of the holder. An empty, discarded or activated
// build gives an empty list.
std::vector<GameObject*> SceneBuild::roots() const {
    std::vector<GameObject*> roots;
    if (m_Holder)
        for (Transform* child : m_Holder->transform().children()) roots.push_back(&child->gameObject());
    return roots;
}

namespace {
void SetSceneHandle(GameObject& object, int handle) {
    object.sceneHandle = handle;
    for (Transform* child : object.transform().children()) SetSceneHandle(child->gameObject(), handle);
}
} // namespace

// The roots are copied into a list first, because each SetParent takes a child out of the holder's
// own list. The handle is set on the whole tree before any root leaves the inactive holder, so
// code that runs once an object becomes active already finds it. Discard then destroys a holder
// with no children left.
std::vector<GameObject*> SceneBuild::Activate(int sceneHandle) {
    std::vector<GameObject*> list = roots();
    for (GameObject* root : list) SetSceneHandle(*root, sceneHandle);
    for (GameObject* root : list) root->transform().SetParent(nullptr, false);
    Discard();
    return list;
}

void SceneBuild::Discard() {
    // The holder is destroyed through its own world, which need not be the current one when the
    // build came from a loading thread. A holder that is already gone gives null here, so calling
    // this twice does no harm.
    if (GameObject* holder = m_Holder.get()) holder->world().DestroyImmediate(holder);
    m_Holder = nullptr;
}

// ---- the store -------------------------------------------------------------------------------------------

AssetStore::AssetStore() = default;
AssetStore::~AssetStore() = default;

// One setting for the whole process, not for a single store. Keys do not include the folder, so
// objects already loaded go on answering for their paths after a change.
void AssetStore::SetFolder(std::filesystem::path folder) { FolderSetting() = std::move(folder); }

// An explicit folder comes first, then a non-empty environment variable, then the directory set
// when the program was built. The choice is made anew on each call.
std::filesystem::path AssetStore::Folder() {
    if (!FolderSetting().empty()) return FolderSetting();
    if (const char* fromEnvironment = std::getenv("TARROW_ASSETS"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return TARROW_ASSET_DIR;
}

// Empty for an object that no entry of this store holds.
std::string AssetStore::PathOf(const Object* object) const {
    // The path is trusted only while the entry still holds this very object (addresses are reused).
    auto it = m_PathOf.find(object);
    if (it == m_PathOf.end()) return {};
    auto entry = m_ByPath.find(it->second);
    return entry != m_ByPath.end() && entry->second.object.object() == object ? it->second : std::string();
}

// Templates hang under one inactive object, so their behaviours do not run, and the object is
// marked to survive scene loads so that they outlast the scene that asked for them. It is made on
// first use, and again if it has been destroyed.
GameObject* AssetStore::TemplateHolder() {
    if (!m_TemplateHolder) {
        GameObject* holder = World::Current().CreateGameObject("[Templates]");
        holder->SetActive(false);
        Object::DontDestroyOnLoad(holder);
        holder->sceneHandle = -1;
        m_TemplateHolder = holder;
    }
    return m_TemplateHolder.get();
}

namespace {
// The store's key for a path: the path made normal, or nothing (with the reason) when it leaves the folder.
std::optional<std::string> StoreKey(std::string_view path, DataErrors& errors) {
    std::string why;
    std::optional<std::string> normal = NormalizeAssetPath(path, why);
    if (!normal) errors.push_back({std::string(path), {}, 0, why});
    return normal;
}

// Null means that there is no package or that the package lacks this key; callers then read from
// the folder.
const DataFile* PreRead(const ScenePackage* package, const std::string& key) {
    if (!package) return nullptr;
    auto it = package->files.find(key);
    return it == package->files.end() ? nullptr : &it->second;
}

// A registered loader's file as the scene read it ahead, or else read now (unparsed) into `read`; null with the
// reason when it cannot be. A missing file is said in the loader's own words when it has them.
const DataFile* ReadAheadOrReadRaw(const ScenePackage* package, const std::string& key, const AssetFileLoader& loader,
                                   std::optional<DataFile>& read, DataErrors& errors) {
    if (const DataFile* file = PreRead(package, key)) return file;
    std::string why;
    std::error_code ec;
    auto resolved = LocateAssetFile(AssetStore::Folder(), key, why);
    // Only a loader with its own words for a missing file is handled here. Otherwise the read
    // below reports the failure. The error_code form of exists is used so that a file system error
    // does not throw.
    if (resolved && !std::filesystem::exists(*resolved, ec) && !loader.whenMissing.empty()) {
        errors.push_back({key, {}, 0, "missing file (" + loader.whenMissing + ")"});
        return nullptr;
    }
    // The result points into the caller's `read`, so that variable must live as long as the file
    // is used.
    read = ReadRawDataFile(AssetStore::Folder(), key, errors);
    return read ? &*read : nullptr;
}

// The file as the scene read it ahead, or else read now into `read`; null (with the reason) when it cannot be.
const DataFile* ReadAheadOrRead(const ScenePackage* package, const std::filesystem::path& folder,
                                const std::string& key, std::optional<DataFile>& read, DataErrors& errors) {
    // A file read ahead unparsed (one of a registered loader) is read as JSON here, as it is without a package.
    if (const DataFile* file = PreRead(package, key); file && file->document) return file;
    read = ReadDataFile(folder, key, errors);
    return read ? &*read : nullptr;
}
} // namespace

// Tries, in this order, an object already loaded, an object inside a file ("#"), a registered
// loader, and last the JSON form. Null always comes with an entry in `errors` from the checks made
// here.
Object* AssetStore::LoadAsset(std::string_view path, DataErrors& errors, const ScenePackage* package) {
    std::optional<std::string> normal = StoreKey(path, errors);
    if (!normal) return nullptr;
    const std::string& key = *normal;
    // An entry whose object has been destroyed does not count as loaded: the path is then loaded
    // again and the entry overwritten.
    if (auto it = m_ByPath.find(key); it != m_ByPath.end() && it->second.object) {
        if (!it->second.isTemplate) return it->second.object.get();
        errors.push_back({key, {}, 0, "is a template, not a named asset"});
        return nullptr;
    }
    // Comes after the lookup above, so an inner object that is already known is answered without
    // touching its file.
    if (std::size_t hash = key.find('#'); hash != std::string::npos) return LoadInnerAsset(key, hash, errors, package);
    if (const AssetFileLoader* loader = FindAssetFileLoader(key)) {
        if (loader->buildTemplate) {
            errors.push_back({key, {}, 0, "is a template, not a named asset (its assets are \"" + key + "#<name>\")"});
            return nullptr;
        }
        return LoadAssetFile(key, *loader, errors, package);
    }
    std::optional<DataFile> read;
    const DataFile* file = ReadAheadOrRead(package, Folder(), key, read, errors);
    if (!file) return nullptr;
    TreeBuilder builder(*this, *file, package, errors, 0);
    const JsonValue root = file->document->root();
    JsonValue type;
    if (!Member(root, "type", type)) {
        builder.Error("", nullptr, "a named asset is {\"type\": ..., \"fields\": {...}}");
        return nullptr;
    }
    // An unknown key makes the load fail, but only at the end, so mistakes in the fields are
    // reported in the same run.
    for (const SortedMembers::Entry& item : SortedMembers(root))
        if (item.key != "type" && item.key != "fields")
            builder.Error(JsonPlaces::kRoot, item.key, nullptr,
                          "unknown key \"" + std::string(item.key) + "\" of a named asset");
    std::string why;
    const ClassInfo* info = type.is_string() ? AssetClass(std::string(TextOf(type)), why) : nullptr;
    if (!info) {
        builder.Error("/type", nullptr, why.empty() ? "a type is a text" : why);
        return nullptr;
    }
    // Until AddAsset, this local pointer is the asset's owner, so a return on failure also frees
    // the asset.
    std::shared_ptr<Object> asset(info->create().release());
    asset->name = std::filesystem::path(key).stem().string();
    // Known before its fields load, so assets may refer to each other.
    m_ByPath[key] = {asset.get(), false};
    m_PathOf[asset.get()] = key;
    if (JsonValue fields; Member(root, "fields", fields)) {
        if (fields.is_object())
            builder.LoadAssetFields(*asset, *info, fields, builder.places().Key(JsonPlaces::kRoot, "fields"));
        else builder.Error("/fields", nullptr, "fields are a JSON object");
    }
    // Checks see only an asset whose fields loaded without an error. They run from the base class
    // down and stop at the first failure, so a derived check can rely on what its base check has
    // established.
    if (!builder.failed()) {
        BuilderCheck check(builder, key);
        for (const AssetLoadCheck& run : ChecksOf(*info)) {
            try {
                run(*asset, check);
            } catch (const std::exception& error) {
                // An exception from a check becomes an ordinary load error, so the rollback below
                // still takes place.
                builder.Error("", nullptr, error.what());
            }
            if (builder.failed()) break;
        }
    }
    builder.Finish();
    // Asked again after Finish, so an error added there counts too. Both maps must be cleared: the
    // asset is freed on return, and its address may be given to another object later.
    if (builder.failed()) {
        m_ByPath.erase(key);
        m_PathOf.erase(asset.get());
        return nullptr;
    }
    World::Current().AddAsset(asset);
    return asset.get();
}

// Decodes the whole file in one call and records the asset only once its class is accepted, so a
// failure has no entries to roll back. A decoder may fail by returning null, with or without a
// reason, or by throwing.
Object* AssetStore::LoadAssetFile(const std::string& key, const AssetFileLoader& loader, DataErrors& errors,
                                  const ScenePackage* package) {
    std::optional<DataFile> read;
    const DataFile* file = ReadAheadOrReadRaw(package, key, loader, read, errors);
    if (!file) return nullptr;
    std::string why;
    std::shared_ptr<Object> asset;
    try {
        asset = loader.decode(file->text, why);
    } catch (const std::exception& error) {
        why = error.what();
        asset = nullptr;
    }
    if (!asset) {
        errors.push_back({key, {}, 0, why.empty() ? "cannot be read as " + loader.typeName : why});
        return nullptr;
    }
    const ClassInfo* wanted = Registry::Find(loader.typeName);
    const ClassInfo* made = Registry::Of(*asset);
    // The loader may return the registered type or a class derived from it. An unregistered class
    // on either side is refused.
    if (!wanted || !made || !made->IsA(*wanted)) {
        errors.push_back({key, {}, 0, "the " + loader.extension + " loader made " + (made ? "a " + made->name : "an unregistered object") +
                                           ", not a " + loader.typeName});
        return nullptr;
    }
    asset->name = std::filesystem::path(key).stem().string();
    m_ByPath[key] = {asset.get(), false};
    m_PathOf[asset.get()] = key;
    World::Current().AddAsset(asset);
    return asset.get();
}

Object* AssetStore::LoadInnerAsset(const std::string& key, std::size_t hash, DataErrors& errors, const ScenePackage* package) {
    // With the key "a/b.x#c", `hash` is 5, the file is "a/b.x" and the inner name is "c".
    const std::string file = key.substr(0, hash);
    const std::string inner = key.substr(hash + 1);
    const AssetFileLoader* loader = FindAssetFileLoader(file);
    // A file without a loader is a JSON asset, whose inner objects come from its class. A file
    // with a loader must build a template to have anything to name after "#".
    if (!loader) return LoadObjectOfAsset(key, file, inner, errors, package);
    if (!loader->buildTemplate) {
        errors.push_back({key, {}, 0, "\"#\" names an asset inside a file that holds a template (a model) or an object of a "
                                      "named asset (a mixer's snapshot), and \"" + file + "\" is neither"});
        return nullptr;
    }
    // The error count is kept so that the general message is added only when the load itself gave
    // no reason.
    std::size_t before = errors.size();
    if (!LoadTemplateAt(file, errors, package, 0)) {
        if (errors.size() == before) errors.push_back({file, {}, 0, "could not be loaded"});
        return nullptr;
    }
    // Loading the template records its inner assets under "file#name" as a side effect, so the key
    // is simply looked up again.
    if (auto it = m_ByPath.find(key); it != m_ByPath.end() && it->second.object) return it->second.object.get();
    std::string known;
    // The map is sorted, so the keys that start with "file#" stand side by side: the walk begins
    // at the first of them and ends at the first key without the prefix. "a.x#Arm" and "a.x#Leg"
    // give "Arm, Leg".
    for (auto it = m_ByPath.lower_bound(file + "#"); it != m_ByPath.end() && it->first.starts_with(file + "#"); ++it)
        known += (known.empty() ? "" : ", ") + it->first.substr(file.size() + 1);
    errors.push_back({file, {}, 0, "has no asset \"" + inner + "\"" + (known.empty() ? std::string(" (it has none)") : " (it has " + known + ")")});
    return nullptr;
}

Object* AssetStore::LoadObjectOfAsset(const std::string& key, const std::string& file, const std::string& inner,
                                      DataErrors& errors, const ScenePackage* package) {
    std::size_t before = errors.size();
    // `file` ends before the first "#", so this call cannot come back to the inner route.
    Object* owner = LoadAsset(file, errors, package);
    if (!owner) {
        if (errors.size() == before) errors.push_back({file, {}, 0, "could not be loaded"});
        return nullptr;
    }
    const InnerObjects* objects = InnerObjectsOf(*owner);
    const ClassInfo* info = Registry::Of(*owner);
    const std::string kind = info ? "a " + info->name : std::string("an asset");
    if (!objects || !objects->find) {
        errors.push_back({key, {}, 0, "\"" + file + "\" holds " + kind + ", which has no objects of its own to name after \"#\""});
        return nullptr;
    }
    Object* found = objects->find(*owner, inner);
    if (!found) {
        std::string known;
        if (objects->names)
            for (const std::string& name : objects->names(*owner)) known += (known.empty() ? "" : ", ") + name;
        errors.push_back({file, {}, 0, "has no object \"" + inner + "\"" +
                                           (known.empty() ? std::string(" (it has none)") : " (it has " + known + ")")});
        return nullptr;
    }
    // Owned by the asset, not by the world: the entry's reference empties if the asset goes.
    m_ByPath[key] = {found, false};
    m_PathOf[found] = key;
    return found;
}

// Builds the tree under the template holder, records it and its inner assets, and then loads the
// assets it links to. One failed link undoes the whole template, but linked assets that did load
// stay in the store.
GameObject* AssetStore::LoadTemplateFile(const std::string& key, const AssetFileLoader& loader, DataErrors& errors,
                                         const ScenePackage* package) {
    std::optional<DataFile> read;
    const DataFile* file = ReadAheadOrReadRaw(package, key, loader, read, errors);
    if (!file) return nullptr;
    std::string why;
    TemplateFileOutput output;
    GameObject* root = nullptr;
    try {
        root = loader.buildTemplate(file->text, key, TemplateHolder()->transform(), output, why);
    } catch (const std::exception& error) {
        why = error.what();
        root = nullptr;
    }
    if (!root) {
        errors.push_back({key, {}, 0, why.empty() ? "cannot be read as a template" : why});
        return nullptr;
    }
    root->name = std::filesystem::path(key).stem().string();
    root->sceneHandle = -1;
    m_ByPath[key] = {root, true};
    m_PathOf[root] = key;
    std::vector<std::string> innerKeys;
    for (auto& [name, asset] : output.assets) {
        // A named slot without an asset is passed over and gets no key.
        if (!asset) continue;
        const std::string innerKey = key + "#" + name;
        if (m_ByPath.contains(innerKey)) continue;  // the first of a name wins
        m_ByPath[innerKey] = {asset.get(), false};
        m_PathOf[asset.get()] = innerKey;
        // Only keys added by this call are listed, so a rollback does not touch entries that were
        // there before.
        innerKeys.push_back(innerKey);
        World::Current().AddAsset(asset);
    }
    // Known first, so that a linked asset may name them.
    bool linked = true;
    for (const TemplateFileOutput::Link& link : output.links) {
        std::size_t before = errors.size();
        Object* asset = LoadAsset(link.path, errors, package);
        std::string linkWhy;
        if (!asset) {
            // The errors of the failed load are cut back to the earlier count and replaced by one
            // that names this file and the link, with the first of them as the reason. Errors
            // gathered before this link are kept.
            linkWhy = errors.size() > before ? errors[before].ToString() : "it could not be loaded";
            errors.resize(before);
        } else if (!link.assign(*asset, linkWhy)) {
            if (linkWhy.empty()) linkWhy = "it is of the wrong kind";
        } else {
            continue;
        }
        errors.push_back({key, {}, 0, "\"" + link.path + "\": " + linkWhy});
        linked = false;
        break;
    }
    if (!linked) {
        for (const std::string& innerKey : innerKeys) {
            auto it = m_ByPath.find(innerKey);
            // The address is read from the entry, so the path is forgotten first, the asset
            // removed next and the entry erased last; once the asset is gone, the reference may no
            // longer give its address.
            m_PathOf.erase(it->second.object.get());
            World::Current().RemoveAsset(it->second.object.get());
            m_ByPath.erase(it);
        }
        m_ByPath.erase(key);
        m_PathOf.erase(root);
        World::Current().DestroyImmediate(root);
        return nullptr;
    }
    return root;
}

GameObject* AssetStore::LoadTemplate(std::string_view path, DataErrors& errors, const ScenePackage* package) {
    return LoadTemplateAt(path, errors, package, 0);
}

// `depth` is 0 for a request from outside and is passed on to the tree builder. A template already
// loaded is returned before the depth is looked at, so the limit applies only to templates that
// still have to be built.
GameObject* AssetStore::LoadTemplateAt(std::string_view path, DataErrors& errors, const ScenePackage* package,
                                       int depth) {
    std::optional<std::string> normal = StoreKey(path, errors);
    if (!normal) return nullptr;
    const std::string& key = *normal;
    if (auto it = m_ByPath.find(key); it != m_ByPath.end() && it->second.object) {
        if (it->second.isTemplate) return static_cast<GameObject*>(it->second.object.get());
        errors.push_back({key, {}, 0, "is a named asset, not a template"});
        return nullptr;
    }
    // A depth equal to the limit is still allowed; the next one is refused.
    if (depth > kMaxTemplateDepth) {
        errors.push_back({key, {}, 0, "templates nested deeper than " + std::to_string(kMaxTemplateDepth)});
        return nullptr;
    }
    // A template gets its entry only once it is finished, so a request for one still being built
    // is caught here and not by the lookup above. If a holds b and b holds a, the list is a, b and
    // the message reads "a → b → a".
    if (std::find(m_Loading.begin(), m_Loading.end(), key) != m_Loading.end()) {
        std::string cycle;
        for (const auto& loading : m_Loading) cycle += loading + " → ";
        errors.push_back({key, {}, 0, "template cycle: " + cycle + key});
        return nullptr;
    }
    if (const AssetFileLoader* loader = FindAssetFileLoader(key); loader && loader->buildTemplate)
        return LoadTemplateFile(key, *loader, errors, package);
    std::optional<DataFile> read;
    const DataFile* file = ReadAheadOrRead(package, Folder(), key, read, errors);
    if (!file) return nullptr;
    m_Loading.push_back(key);
    TreeBuilder builder(*this, *file, package, errors, depth);
    GameObject* root = builder.BuildObject(file->document->root(), JsonPlaces::kRoot, TemplateHolder()->transform());
    // Fields that BuildObject left pending are loaded once the whole tree stands. The key stays in
    // m_Loading until Finish, so a cycle that runs through a field is caught as well.
    builder.LoadPendingFields();
    builder.Finish();
    m_Loading.pop_back();
    if (!root || builder.failed()) {
        if (root) World::Current().DestroyImmediate(root);
        return nullptr;
    }
    // The file name serves only when the root gives no name of its own: "props/lamp.json" makes
    // "lamp".
    if (!HasMember(file->document->root(), "name")) root->name = std::filesystem::path(key).stem().string();
    root->sceneHandle = -1;
    m_ByPath[key] = {root, true};
    m_PathOf[root] = key;
    return root;
}

// Builds each object of the scene under an inactive holder, so nothing in it runs before Activate.
// A failed or stopped build comes back empty, with the reason in `errors`.
SceneBuild AssetStore::BuildScene(const ScenePackage& package, DataErrors& errors,
                                  const std::function<bool(float share)>& step) {
    const DataFile& file = package.scene;
    World& world = World::Current();
    GameObject* holder = world.CreateGameObject("[Loading] " + file.path);
    holder->SetActive(false);
    Object::DontDestroyOnLoad(holder);
    // From here the build owns the holder, so leaving the function early, even by an exception,
    // destroys what was made so far.
    SceneBuild build(holder);

    TreeBuilder builder(*this, file, &package, errors, 0);
    const JsonValue root = file.document->root();
    JsonValue objects;
    bool stopped = false;
    if (!Member(root, "objects", objects) || !objects.is_array()) {
        builder.Error("", nullptr, "a scene is {\"objects\": [...]}");
    } else {
        for (const SortedMembers::Entry& item : SortedMembers(root))
            if (item.key != "objects")
                builder.Error(JsonPlaces::kRoot, item.key, nullptr,
                              "unknown key \"" + std::string(item.key) + "\" of a scene");
        const JsonPlaces::Place list = builder.places().Key(JsonPlaces::kRoot, "objects");
        const float count = static_cast<float>(std::max<std::size_t>(SizeOf(objects), 1));
        std::size_t i = 0;
        for (JsonValue entry : ArrayOf(objects)) {
            builder.BuildObject(entry, builder.places().Index(list, i++), holder->transform());
            // `i` has already moved on, so with four objects `step` gets 0.25, 0.5, 0.75 and 1.
            // The last value comes before the pending fields are loaded, and returning false even
            // then stops the build.
            if (step && !step(static_cast<float>(i) / count)) {
                stopped = true;
                break;
            }
        }
        // Pending fields wait until all objects exist. After a stop they are skipped, since the
        // tree is thrown away.
        if (!stopped) builder.LoadPendingFields();
    }
    builder.Finish();
    if (stopped) errors.push_back({file.path, {}, 0, "the build was stopped before it finished"});
    if (stopped || builder.failed()) build.Discard();
    return build;
}

// ---- builds handed over from a loading world -------------------------------------------------------------

bool AssetStore::MapSameTemplate(const GameObject& loaded, const GameObject& kept, ReferenceMap& map) {
    // Checked whole before anything is added, so that a tree of another shape leaves the map as it was.
    struct Pair {
        const GameObject* loaded;
        GameObject* kept;
    };
    std::vector<Pair> pairs{{&loaded, const_cast<GameObject*>(&kept)}};
    // The list grows while it is walked, so the loop goes by index, and `a` and `b` refer to the
    // objects themselves and not to list entries, which may move.
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const GameObject& a = *pairs[i].loaded;
        const GameObject& b = *pairs[i].kept;
        // Two trees match when each pair of objects has the same component types in the same order
        // and the same number of children. Names and field values are not compared.
        if (a.components().size() != b.components().size()) return false;
        for (std::size_t c = 0; c < a.components().size(); ++c)
            if (typeid(*a.components()[c]) != typeid(*b.components()[c])) return false;
        const auto& aChildren = a.transform().children();
        const auto& bChildren = b.transform().children();
        if (aChildren.size() != bChildren.size()) return false;
        for (std::size_t c = 0; c < aChildren.size(); ++c)
            pairs.push_back({&aChildren[c]->gameObject(), &bChildren[c]->gameObject()});
    }
    // Objects and components are paired by position, which the checks above have made valid for
    // both trees.
    for (const Pair& pair : pairs) {
        map[pair.loaded] = pair.kept;
        for (std::size_t c = 0; c < pair.loaded->components().size(); ++c)
            map[pair.loaded->components()[c].get()] = pair.kept->components()[c].get();
    }
    return true;
}

namespace {
// Goes through the components of the whole tree and redirects references found in the map. A
// component of an unregistered class is left as it is.
void RemapTree(GameObject& object, const ReferenceMap& map) {
    for (const auto& component : object.components())
        if (const ClassInfo* info = Registry::Of(*component)) RemapFields(*info, static_cast<Object*>(component.get()), map);
    for (Transform* child : object.transform().children()) RemapTree(child->gameObject(), map);
}
void RemapAsset(Object& asset, const ReferenceMap& map) {
    if (const ClassInfo* info = Registry::Of(asset)) RemapFields(*info, &asset, map);
}
} // namespace

SceneBuild AssetStore::TakeBuild(World& loadingWorld, SceneBuild build) {
    World& world = World::Current();
    GameObject* holder = build.m_Holder.get();
    // Must be called where the receiving world is the current one. The build is passed by value,
    // so a refused one is destroyed together with its holder when the function returns.
    if (!holder || &holder->world() != &loadingWorld || &loadingWorld == &world) {
        Log::Error("A scene build can be taken only from another world that built it; nothing was taken");
        return {};
    }
    AssetStore* loaded = loadingWorld.FindSubsystem<AssetStore>();
    ReferenceMap same;                          // the loading world's copy → what this store already had
    std::vector<Object*> copies;                // named assets this store already had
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
        // Keys come in sorted order, so "a.x" is dealt with before "a.x#c"; by the time an inner
        // object is reached, its file has already been taken or matched.
        for (auto& [path, entry] : loaded->m_ByPath) {
            Object* object = entry.object.get();
            if (!object) continue;
            auto kept = m_ByPath.find(path);
            Object* keptObject = kept != m_ByPath.end() ? kept->second.object.get() : nullptr;
            if (!keptObject && path.find('#') != std::string::npos && m_ByPath.contains(path.substr(0, path.find('#')))) {
                // An object inside a file this store has, never asked for here: this store's own file answers.
                DataErrors unused;
                // If this load fails, its errors are dropped and the object is treated below as
                // one this store does not have.
                if (Object* mine = LoadAsset(path, unused)) {
                    if (mine != object) {  // the same when the file itself was just taken
                        same[object] = mine;
                        copies.push_back(object);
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
            // A named asset under a path known here gives way to the kept one without comparing
            // contents, while a template does so only when its shape matches.
            if (kept->second.isTemplate == entry.isTemplate) {
                if (!entry.isTemplate) {
                    same[object] = keptObject;
                    copies.push_back(object);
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
        // Emptied before the copies are counted below, so no entry of the loading store still
        // refers to them.
        loaded->m_ByPath.clear();
        loaded->m_PathOf.clear();
    }
    world.MoveTree(*holder, nullptr);  // inactive: nothing runs until activation
    SceneBuild taken(holder);
    // `taken` owns the holder now. Without this line, the destructor of `build` would destroy the
    // tree that was just moved.
    build.m_Holder = nullptr;
    if (!same.empty()) {
        RemapTree(*holder, same);
        for (GameObject* root : takenTemplates) RemapTree(*root, same);
        for (Object* asset : takenAssets) RemapAsset(*asset, same);
        // Copies that refer to copies let go of them too, so that each can be dropped once nothing else holds it.
        for (Object* copy : copies) RemapAsset(*copy, same);
    }
    // Copied templates go first: their renderers hold copied meshes and materials.
    for (GameObject* root : copiedTemplates) loadingWorld.DestroyImmediate(root);
    // Dropping one copy can free another, so passes repeat until one drops nothing. If T comes
    // before M in the list and M still holds T, the first pass drops M, the second drops T and the
    // third ends the loop.
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (auto it = copies.begin(); it != copies.end();) {
            if ((*it)->lifeline()->references == 0) {
                loadingWorld.RemoveAsset(*it);
                it = copies.erase(it);
                dropped = true;
            } else {
                ++it;
            }
        }
    }
    // Held by something the fields do not show: kept alive, unnamed, as the scene was built with them.
    for (Object* copy : copies) world.AddAsset(loadingWorld.ReleaseAsset(copy));
    while (!loadingWorld.assets().empty()) world.AddAsset(loadingWorld.ReleaseAsset(loadingWorld.assets().back().get()));
    // The loading world's asset list is empty by now, so no asset of the scene ends with that
    // world.
    return taken;
}

// ---- the facade ------------------------------------------------------------------------------------------

AssetStore& Assets::Store() { return World::Current().GetSubsystem<AssetStore>(); }

namespace {
// ".json" may be left out; files of a registered loader keep their own extension, as do assets inside them.
std::string WithExtension(std::string_view path) {
    // "props/lamp" becomes "props/lamp.json", and so does a name whose extension has no loader:
    // "a.b" becomes "a.b.json". A path with "#" is left alone, so an object inside a JSON asset
    // needs the full form, "a.json#c".
    std::string p(path);
    if (p.find('#') == std::string::npos && std::filesystem::path(p).extension() != ".json" && !FindAssetFileLoader(p))
        p += ".json";
    return p;
}
} // namespace

// Logs whatever went wrong and returns null, so a caller has only the pointer to test.
Object* Assets::Load(std::string_view path) {
    DataErrors errors;
    Object* asset = Store().LoadAsset(WithExtension(path), errors);
    LogErrors(errors);
    return asset;
}

void Assets::ReportWrongType(std::string_view path, const Object& found, const std::type_info& wanted) {
    const ClassInfo* foundClass = Registry::Of(found);
    const ClassInfo* wantedClass = Registry::Find(wanted);
    std::string why;
    // The path is shown in the store's normal form, or as the caller wrote it when it cannot be
    // made normal.
    std::string shown = NormalizeAssetPath(WithExtension(path), why).value_or(std::string(path));
    LogErrors({{shown, {}, 0,
                "holds a " + (foundClass ? foundClass->name : std::string("object of an unregistered class")) + ", not a " +
                    (wantedClass ? wantedClass->name : detail::ReadableTypeName(wanted))}});
}

// Returns the store's own template, not a copy: a change to it shows in what later calls for the
// same path return.
GameObject* Assets::LoadTemplate(std::string_view path) {
    DataErrors errors;
    GameObject* original = Store().LoadTemplate(WithExtension(path), errors);
    LogErrors(errors);
    return original;
}

} // namespace engine
