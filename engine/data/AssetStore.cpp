// The asset store: named assets and templates looked up by path, loaded once per world and kept; the asset
// file loaders. Scene builds are in AssetStoreSceneBuild.cpp, builds handed over from a loading world in
// AssetStoreHandOver.cpp.
#include "engine/data/AssetStore.h"
#include "engine/files/Files.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <typeindex>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/data/internal/TreeBuilder.h"

namespace engine {
namespace {

// One folder setting for the whole process, shared by the stores of all worlds. It is empty until
// SetFolder gives it a value, and Folder() takes empty to mean not set.
std::filesystem::path& FolderSetting() {
    static std::filesystem::path folder;
    return folder;
}

// Finds the class a named asset may be made of, or returns null with the reason in `why`.
// Components are turned down because they belong on objects, and so are structs and classes with
// no `create`, which LoadAsset calls straight after this.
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
    // Guards the three maps below. It is not recursive, so code that holds it must not call a
    // loader, a check or anything else that may come back to these tables.
    std::mutex mutex;
    std::map<std::string, AssetFileLoader, std::less<>> loaders;
    std::unordered_map<std::type_index, std::vector<AssetLoadCheck>> checks;
    std::unordered_map<std::type_index, InnerObjects> inner;
};
// A static inside a function is built on first use, so registrations made by static initialisers
// of other source files find the tables ready whatever order they run in.
LoaderTables& Tables() {
    static LoaderTables tables;
    return tables;
}

std::string LowerExtension(std::string_view path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

} // namespace

// Registering an extension again replaces its earlier loader. The returned true has no meaning of
// its own; it lets a static variable's initialiser make the call.
bool RegisterAssetFileLoader(std::string extension, std::string typeName, AssetFileLoader::Decode decode,
                             std::string whenMissing) {
    if (!extension.starts_with('.')) extension.insert(0, ".");
    // The "file" in front is needed because std::filesystem takes a name such as ".png" for a file
    // without an extension. "file.PNG" gives ".png", the same form FindAssetFileLoader looks up.
    // Only the last part counts, so ".a.b" is stored as ".b".
    extension = LowerExtension("file" + extension);
    LoaderTables& tables = Tables();
    std::lock_guard lock(tables.mutex);
    tables.loaders[extension] = {extension, std::move(typeName), std::move(decode), std::move(whenMissing), {}};
    return true;
}

// Shares the table with RegisterAssetFileLoader, so an extension has one loader of either kind and
// the later registration wins. A set `buildTemplate` is what marks the loader as one for
// templates; `decode` stays empty.
bool RegisterTemplateFileLoader(std::string extension, AssetFileLoader::BuildTemplate build, std::string whenMissing) {
    if (!extension.starts_with('.')) extension.insert(0, ".");
    extension = LowerExtension("file" + extension);
    LoaderTables& tables = Tables();
    std::lock_guard lock(tables.mutex);
    AssetFileLoader& loader = tables.loaders[extension];
    loader = {extension, "GameObject", {}, std::move(whenMissing), std::move(build)};
    return true;
}

const AssetFileLoader* FindAssetFileLoader(std::string_view path) {
    std::string extension = LowerExtension(path);
    // JSON is the store's own format and is read without a loader, so a loader registered for
    // ".json" is not used.
    if (extension.empty() || extension == ".json") return nullptr;
    LoaderTables& tables = Tables();
    std::lock_guard lock(tables.mutex);
    auto it = tables.loaders.find(extension);
    return it == tables.loaders.end() ? nullptr : &it->second;  // entries of a map stay where they are
}

bool RegisterAssetLoadCheck(const std::type_info& type, AssetLoadCheck check) {
    LoaderTables& tables = Tables();
    std::lock_guard lock(tables.mutex);
    // Checks add up, unlike loaders and inner objects, where a later registration replaces the
    // earlier one. Those of one class run in the order they were registered.
    tables.checks[std::type_index(type)].push_back(std::move(check));
    return true;
}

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
    // Walks from the asset's own class up towards its bases, so the entry of a derived class hides
    // that of its base. An object of an unregistered class has no ClassInfo, and the walk ends at
    // once with null.
    for (const ClassInfo* c = Registry::Of(asset); c; c = c->base())
        if (auto found = tables.inner.find(c->type); found != tables.inner.end()) return &found->second;
    return nullptr;  // entries of a map stay where they are
}

// The checks of an asset's class and of its bases, bases first.
std::vector<AssetLoadCheck> ChecksOf(const ClassInfo& info) {
    // Gathered from the class upwards and read backwards below: for C derived from B derived from
    // A the chain is C, B, A and the checks come out as A, B, C.
    std::vector<const ClassInfo*> chain;
    for (const ClassInfo* c = &info; c; c = c->base()) chain.push_back(c);
    std::vector<AssetLoadCheck> found;
    LoaderTables& tables = Tables();
    std::lock_guard lock(tables.mutex);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (auto checks = tables.checks.find((*it)->type); checks != tables.checks.end())
            found.insert(found.end(), checks->second.begin(), checks->second.end());
    // Returns copies, so the checks run after the lock is released. A check that loads another
    // asset reaches FindAssetFileLoader, which takes the same mutex and would deadlock if it were
    // still held.
    return found;
}

// What a load check sees of the load in progress. Its errors go to the TreeBuilder, whose failed()
// LoadAsset asks after each check, while warnings are only logged and do not stop the asset from
// loading. It keeps references to the builder and the path, so both must outlive it.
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

// ---- the store -------------------------------------------------------------------------------------------

AssetStore::AssetStore() = default;
AssetStore::~AssetStore() = default;

// Applies to later reads; assets already loaded stay as they are. Setting an empty path brings
// back the choice made from the environment or the build.
void AssetStore::SetFolder(std::filesystem::path folder) { FolderSetting() = std::move(folder); }

// The folder set in code wins, then a TARROW_ASSETS variable that is not empty, then the folder
// fixed at build time. The variable is read again on each call as long as no folder is set.
std::filesystem::path AssetStore::Folder() {
    if (!FolderSetting().empty()) return FolderSetting();
    if (const char* fromEnvironment = std::getenv("TARROW_ASSETS"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return TARROW_ASSET_DIR;
}

// Gives an empty text for an object the store does not know. It only compares the address and does
// not read through the pointer.
std::string AssetStore::PathOf(const Object* object) const {
    // The path is trusted only while the entry still holds this very object (addresses are reused).
    auto it = m_PathOf.find(object);
    if (it == m_PathOf.end()) return {};
    auto entry = m_ByPath.find(it->second);
    return entry != m_ByPath.end() && entry->second.object.object() == object ? it->second : std::string();
}

// The parent of all templates, made on first use in the thread's current world. Being inactive, it
// keeps the trees built under it inactive in the hierarchy, whatever their own active flags say,
// and being marked to survive, it is passed over by World::DestroyObjectsForSceneChange.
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

// Null both without a package and for a file the package lacks; callers then read from disk. The
// result points into the package and is valid only as long as that is.
const DataFile* PreRead(const ScenePackage* package, const std::string& key) {
    if (!package) return nullptr;
    auto it = package->files.find(key);
    return it == package->files.end() ? nullptr : &it->second;
}

// A registered loader's file as the scene read it ahead, or else read now (unparsed) into `read`; null with the
// reason when it cannot be. A missing file is said in the loader's own words when it has them.
const DataFile* ReadAheadOrReadRaw(const ScenePackage* package, const std::string& key, const AssetFileLoader& loader,
                                   std::optional<DataFile>& read, DataErrors& errors) {
    // The returned pointer leads either into the package or into the caller's `read`, so the
    // caller keeps `read` alive for as long as it uses the file.
    if (const DataFile* file = PreRead(package, key)) return file;
    std::string why;
    auto resolved = LocateAssetFile(AssetStore::Folder(), key, why);
    // Only a file known to be missing gets the loader's own words. A path that could not be
    // located goes on to ReadRawDataFile, which is handed `errors` for its report.
    if (resolved && Files::Stat(*resolved).kind == FileKind::Missing && !loader.whenMissing.empty()) {
        errors.push_back({key, {}, 0, "missing file (" + loader.whenMissing + ")"});
        return nullptr;
    }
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

// Returns the asset already loaded for the path, or loads it by one of three ways: an object
// inside a file ("#"), a registered loader, or JSON. Null means failure, with the reason added to
// `errors`.
Object* AssetStore::LoadAsset(std::string_view path, DataErrors& errors, const ScenePackage* package) {
    std::optional<std::string> normal = StoreKey(path, errors);
    if (!normal) return nullptr;
    const std::string& key = *normal;
    // An entry whose reference has emptied counts as not loaded, so an asset that was destroyed is
    // loaded afresh. This look-up comes before the "#" test, so inner assets already known are
    // found here too.
    if (auto it = m_ByPath.find(key); it != m_ByPath.end() && it->second.object) {
        if (!it->second.isTemplate) return it->second.object.get();
        errors.push_back({key, {}, 0, "is a template, not a named asset"});
        return nullptr;
    }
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
    // A wrong key does not end the load here: the fields are still read, so one attempt can report
    // several mistakes. The failed() test further down then discards the asset.
    for (const SortedMembers::Entry& item : SortedMembers(root))
        if (item.key != "type" && item.key != "fields")
            builder.Error(JsonPlaces::kRoot, item.key, nullptr,
                          "unknown key \"" + std::string(item.key) + "\" of a named asset");
    std::string why;
    // When the type is not a text, `why` stays empty, and that picks the general message below
    // instead of one from AssetClass.
    const ClassInfo* info = type.is_string() ? AssetClass(std::string(TextOf(type)), why) : nullptr;
    if (!info) {
        builder.Error("/type", nullptr, why.empty() ? "a type is a text" : why);
        return nullptr;
    }
    std::shared_ptr<Object> asset(info->create().release());
    // The name is the file name without folder or extension: "cards/ace.json" gives "ace".
    asset->name = std::filesystem::path(key).stem().string();
    // Known before its fields load, so assets may refer to each other.
    m_ByPath[key] = {asset.get(), false};
    // The two maps are changed together, path to object and object to path. If A's fields name B
    // and B's name A, loading B finds A's entry and gets its pointer, although A's fields are not
    // finished yet.
    m_PathOf[asset.get()] = key;
    if (JsonValue fields; Member(root, "fields", fields)) {
        if (fields.is_object())
            builder.LoadAssetFields(*asset, *info, fields, builder.places().Key(JsonPlaces::kRoot, "fields"));
        else builder.Error("/fields", nullptr, "fields are a JSON object");
    }
    // Checks run only on an asset whose fields loaded without error, so they need not cope with
    // half-read data.
    if (!builder.failed()) {
        BuilderCheck check(builder, key);
        for (const AssetLoadCheck& run : ChecksOf(*info)) {
            try {
                run(*asset, check);
            } catch (const std::exception& error) {
                // An exception from a check becomes an ordinary load error, so it does not leave
                // LoadAsset with the early map entries still in place.
                builder.Error("", nullptr, error.what());
            }
            // Stops at the first check that fails. As bases come first, a derived class's check
            // can count on what its base's checks have established.
            if (builder.failed()) break;
        }
    }
    builder.Finish();
    if (builder.failed()) {
        // Takes back the early entries, or later loads would find an asset that failed. Both go
        // before the return, where the local shared pointer lets go of the object.
        m_ByPath.erase(key);
        m_PathOf.erase(asset.get());
        return nullptr;
    }
    // The world's shared pointer is what keeps the asset alive; the store's entries only refer to
    // it. The asset goes to the thread's current world, so a store is used while its own world is
    // the current one.
    World::Current().AddAsset(asset);
    return asset.get();
}

// Loads a named asset through a registered loader. The maps are changed only after decoding and
// the class test have succeeded, so the failure paths have nothing to undo.
Object* AssetStore::LoadAssetFile(const std::string& key, const AssetFileLoader& loader, DataErrors& errors,
                                  const ScenePackage* package) {
    std::optional<DataFile> read;
    const DataFile* file = ReadAheadOrReadRaw(package, key, loader, read, errors);
    if (!file) return nullptr;
    std::string why;
    std::shared_ptr<Object> asset;
    // A decoder may fail by returning null, with or without a reason, or by throwing; both end in
    // the one error below.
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
    // Compares what the decoder really made with the type it was registered for. A class derived
    // from that type is accepted, but an object of an unregistered class is not.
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

// Splits the key at its first "#": "a.glb#Bark" with hash 5 gives the file "a.glb" and the inner
// name "Bark". With a template loader the whole file is loaded; without any loader the file is
// taken for a named asset that has objects of its own.
Object* AssetStore::LoadInnerAsset(const std::string& key, std::size_t hash, DataErrors& errors, const ScenePackage* package) {
    const std::string file = key.substr(0, hash);
    const std::string inner = key.substr(hash + 1);
    const AssetFileLoader* loader = FindAssetFileLoader(file);
    if (!loader) return LoadObjectOfAsset(key, file, inner, errors, package);
    if (!loader->buildTemplate) {
        errors.push_back({key, {}, 0, "\"#\" names an asset inside a file that holds a template (a model) or an object of a "
                                      "named asset (a mixer's snapshot), and \"" + file + "\" is neither"});
        return nullptr;
    }
    // Remembered so that the general message is added only when the load failed without giving a
    // reason.
    std::size_t before = errors.size();
    if (!LoadTemplateAt(file, errors, package, 0)) {
        if (errors.size() == before) errors.push_back({file, {}, 0, "could not be loaded"});
        return nullptr;
    }
    // Loading the template has entered its assets under "file#name", so the full key can now be
    // looked up directly.
    if (auto it = m_ByPath.find(key); it != m_ByPath.end() && it->second.object) return it->second.object.get();
    std::string known;
    // The map is sorted, so the keys that begin with "a.glb#" stand next to each other. The walk
    // starts at the first of them, ends at the first key without that beginning, and lists the
    // names after the "#" for the error.
    for (auto it = m_ByPath.lower_bound(file + "#"); it != m_ByPath.end() && it->first.starts_with(file + "#"); ++it)
        known += (known.empty() ? "" : ", ") + it->first.substr(file.size() + 1);
    errors.push_back({file, {}, 0, "has no asset \"" + inner + "\"" + (known.empty() ? std::string(" (it has none)") : " (it has " + known + ")")});
    return nullptr;
}

// Loads the asset that holds the object and then asks the InnerObjects registered for its class.
// The file part has no "#" left, so the call to LoadAsset cannot lead back here for the same key.
Object* AssetStore::LoadObjectOfAsset(const std::string& key, const std::string& file, const std::string& inner,
                                      DataErrors& errors, const ScenePackage* package) {
    std::size_t before = errors.size();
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
        // `names` is optional and serves only the error text; without it the message says there
        // are none.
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

// Builds a template straight under the holder, enters it and its inner assets in the store, and
// then loads the assets it links to. A link that fails undoes those entries and destroys the tree.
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
        if (!asset) continue;
        const std::string innerKey = key + "#" + name;
        if (m_ByPath.contains(innerKey)) continue;  // the first of a name wins
        m_ByPath[innerKey] = {asset.get(), false};
        m_PathOf[asset.get()] = innerKey;
        // Notes only the keys this call entered, so that undoing a failed load leaves entries that
        // were there before alone.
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
            // Folds the linked asset's first error into one about this template and drops the
            // rest. With 2 errors before and 2 new ones, errors[2] supplies the text, the list
            // shrinks back to 2, and one error under this key is added.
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
        // The map entry is erased last because the two lines before it read the object from it.
        // Assets that earlier links loaded stay in the store, as they are whole by themselves.
        for (const std::string& innerKey : innerKeys) {
            auto it = m_ByPath.find(innerKey);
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

// Finds or builds a template; `depth` tells how far it is nested in others, and outside calls
// start at 0. A template already loaded is returned before the depth and cycle tests, as nothing
// has to be built for it.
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
    // A depth equal to the limit still loads; only one beyond it is refused.
    if (depth > kMaxTemplateDepth) {
        errors.push_back({key, {}, 0, "templates nested deeper than " + std::to_string(kMaxTemplateDepth)});
        return nullptr;
    }
    // `m_Loading` is the stack of templates being built. If a holds b and b holds a, the stack is
    // a, b when a is asked for again, and the message reads "a → b → a". The whole stack is shown,
    // even when the cycle starts further in.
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
    // The key stays on the stack through both the building and the pending fields, since either
    // may ask the store for further templates.
    m_Loading.push_back(key);
    TreeBuilder builder(*this, *file, package, errors, depth);
    GameObject* root = builder.BuildObject(file->document->root(), JsonPlaces::kRoot, TemplateHolder()->transform());
    builder.LoadPendingFields();
    builder.Finish();
    m_Loading.pop_back();
    if (!root || builder.failed()) {
        // Destroys a partly built tree at once, or it would stay under the template holder with no
        // entry leading to it.
        if (root) World::Current().DestroyImmediate(root);
        return nullptr;
    }
    // The file's own "name" wins; the file name is used only when the root has none.
    if (!HasMember(file->document->root(), "name")) root->name = std::filesystem::path(key).stem().string();
    root->sceneHandle = -1;
    // Entered only once the build has succeeded, unlike a named asset. A template that contains
    // itself therefore meets the cycle test above and not a half-built entry.
    m_ByPath[key] = {root, true};
    m_PathOf[root] = key;
    return root;
}

// ---- the facade ------------------------------------------------------------------------------------------

AssetStore& Assets::Store() { return World::Current().GetSubsystem<AssetStore>(); }

namespace {
// ".json" may be left out; files of a registered loader keep their own extension, as do assets inside them.
std::string WithExtension(std::string_view path) {
    std::string p(path);
    // "cards/ace" becomes "cards/ace.json". A path with "#" is left alone, because an ending added
    // there would become part of the inner name.
    if (p.find('#') == std::string::npos && std::filesystem::path(p).extension() != ".json" && !FindAssetFileLoader(p))
        p += ".json";
    return p;
}
} // namespace

// Loads without a package, so files are read from the asset folder. Errors are logged here and the
// caller sees only null.
Object* Assets::Load(std::string_view path) {
    DataErrors errors;
    Object* asset = Store().LoadAsset(WithExtension(path), errors);
    LogErrors(errors);
    return asset;
}

// Logs that the object at the path is of another class than the one asked for. The path is shown
// in the store's normal form, or as it was given when it cannot be made normal, and unregistered
// classes get a substitute name.
void Assets::ReportWrongType(std::string_view path, const Object& found, const std::type_info& wanted) {
    const ClassInfo* foundClass = Registry::Of(found);
    const ClassInfo* wantedClass = Registry::Find(wanted);
    std::string why;
    std::string shown = NormalizeAssetPath(WithExtension(path), why).value_or(std::string(path));
    LogErrors({{shown, {}, 0,
                "holds a " + (foundClass ? foundClass->name : std::string("object of an unregistered class")) + ", not a " +
                    (wantedClass ? wantedClass->name : detail::ReadableTypeName(wanted))}});
}

// Returns the store's shared original under the inactive holder, not a copy, so changing it
// changes what later callers get for the same path.
GameObject* Assets::LoadTemplate(std::string_view path) {
    DataErrors errors;
    GameObject* original = Store().LoadTemplate(WithExtension(path), errors);
    LogErrors(errors);
    return original;
}

} // namespace engine
