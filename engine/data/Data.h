// Data files: scenes, templates and named assets read from JSON (comments allowed) or by other modules' loaders,
// whole or not at all, with errors that say file, place and line; Assets, the game's way to the world's asset
// store (engine/data/AssetStore.h), which loads each once.
#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/FieldJson.h"

namespace engine {

class AssetStore;  // engine/data/AssetStore.h

// What is wrong with a data file, and where.
struct DataError {
    std::string file;    // as named in the asset folder ("scenes/Level_1.json")
    std::string where;   // object path and/or JSON pointer; empty for the whole file
    int line = 0;        // 1-based; 0 when not known
    std::string message;

    // "scenes/Level_1.json:14: Player/Gun (/objects/0/components/1): unknown field "m_Damge" in Gun"
    std::string ToString() const;
};

void LogErrors(const std::vector<DataError>& errors);

// Nesting deeper than this (arrays and objects) is refused when a file is read.
inline constexpr int kMaxJsonDepth = 128;
// Data files larger than this are refused unread.
inline constexpr std::size_t kMaxDataFileBytes = 64u << 20;

// Parses JSON text (with nlohmann-json). Comments (// and /* */) and a leading byte order mark are
// allowed; duplicate keys, nesting deeper than kMaxJsonDepth, ill-formed UTF-8, NUL bytes and numbers
// beyond a double are errors. On failure returns nothing and fills `error` (line, column, pointer).
// The reference reader: data files are read by ParseDataFile, which takes the same texts and asks this
// one what is wrong with a text it refuses.
std::optional<Json> ParseJson(std::string_view text, std::string_view fileName, DataError& error);

class JsonDocument;  // engine/data/JsonDocument.h: a parsed data file (simdjson's document)
// Parses a data file's text as ParseJson does (the same texts taken, the same errors, documents of the
// same values) with simdjson, into a document the loaders read directly. Null with `error` filled on failure.
std::shared_ptr<const JsonDocument> ParseDataFile(std::string_view text, std::string_view fileName,
                                                  DataError& error);

// The 1-based line where the value at `pointer` ("/objects/3/name") starts in `text`, or 0 when
// the text has no such value. Used to give semantic errors a line after parsing.
int LineOfPointer(std::string_view text, std::string_view pointer);

// The form a path written in a data file is known by ("./templates//Zombie.json" → "templates/Zombie.json").
// Refused, with the reason in `why`: empty, absolute, backslashes, any ".." part, a folder.
std::optional<std::string> NormalizeAssetPath(std::string_view relative, std::string& why);

// Resolves a path written in a data file ("templates/Zombie.json") against the asset folder.
// Refused: what NormalizeAssetPath refuses, and anything (symbolic links included) that ends up
// outside the folder. On refusal returns nothing and says why in `why`.
std::optional<std::filesystem::path> ResolveAssetPath(const std::filesystem::path& assetFolder,
                                                      std::string_view relative, std::string& why);

// Where files of the asset folder are looked for: the asset folder itself first, then the folder of content
// the build makes (clips, models, textures: build/assets unless set, or $TARROW_GENERATED_ASSETS). A file in
// the asset folder hides a generated one of the same path, so real art replaces what the build made.
void SetGeneratedAssetFolder(std::filesystem::path folder);
std::filesystem::path GeneratedAssetFolder();
// ResolveAssetPath along the search list: the first folder that holds the file, else the asset folder's
// resolution (so a missing file is reported against the asset folder). Refused as ResolveAssetPath refuses.
std::optional<std::filesystem::path> LocateAssetFile(const std::filesystem::path& assetFolder,
                                                     std::string_view relative, std::string& why);

// Reads a whole file (at most kMaxDataFileBytes). Returns nothing and says why on failure.
std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::string& why);

// Templates that use templates may nest this deep.
inline constexpr int kMaxTemplateDepth = 16;
// Errors reported for one file before the rest are only counted.
inline constexpr int kMaxErrorsPerFile = 50;

using DataErrors = std::vector<DataError>;

// One data file read and parsed; safe to make on any thread.
struct DataFile {
    std::string path;  // relative to the asset folder, as written in files
    std::string text;  // the file's bytes
    std::shared_ptr<const JsonDocument> document;  // null for a file read unparsed
};

// Reads and parses a file of the asset folder; on failure adds the error and returns nothing.
std::optional<DataFile> ReadDataFile(const std::filesystem::path& assetFolder, std::string_view path,
                                     DataErrors& errors);
// Reads a file of the asset folder as bytes (in `text`), unparsed (`root` is null): a file of a registered loader.
std::optional<DataFile> ReadRawDataFile(const std::filesystem::path& assetFolder, std::string_view path,
                                        DataErrors& errors);

// A scene file with every template and asset file it leads to, read and parsed ahead of building
// (on a worker thread for background loads). `progress` is told the share of files read so far.
struct ScenePackage {
    DataFile scene;
    std::map<std::string, DataFile, std::less<>> files;  // templates and assets, by path
};
std::optional<ScenePackage> ReadScenePackage(const std::filesystem::path& assetFolder, std::string_view scenePath,
                                             DataErrors& errors, const std::function<void(float)>& progress = {},
                                             const std::atomic<bool>* cancel = nullptr);

// The objects of one scene file, built inactive under a holding object; nothing has been called yet.
// Activate() moves them to the top of the scene (Awake, OnEnable run then); dropping the build
// without activating destroys them without a call.
class SceneBuild {
public:
    SceneBuild() = default;
    explicit SceneBuild(GameObject* holder) : m_Holder(holder) {}
    SceneBuild(SceneBuild&& other) noexcept;
    SceneBuild& operator=(SceneBuild&& other) noexcept;
    ~SceneBuild();

    explicit operator bool() const { return static_cast<bool>(m_Holder); }
    std::vector<GameObject*> roots() const;
    // Activates the roots in file order and gives each object `sceneHandle`.
    std::vector<GameObject*> Activate(int sceneHandle);
    void Discard();

private:
    friend class AssetStore;  // hands a build over from a loading world
    Ref<GameObject> m_Holder;
};

struct TemplateFileOutput;  // below

// Asset files that are not JSON (sounds, say) are decoded by the module that knows them, chosen by the file's
// extension; the store reads the bytes, names the asset after the file and keeps it once like any named
// asset. The module registers its loader from a static initialiser, so the data module depends on none of them.
struct AssetFileLoader {
    // The file's bytes → the asset, or null with the reason (without the file name) in `why`.
    using Decode = std::function<std::shared_ptr<Object>(std::string_view bytes, std::string& why)>;
    std::string extension;  // lower case, with the dot: ".wav"
    std::string typeName;   // the registered class it makes
    Decode decode;
    std::string whenMissing;  // added to the "missing file" error, when the files are made rather than written
    // Set for files that hold a template (models): the file's object tree, built under `parent`, and what came
    // with it (see TemplateFileOutput). Null with the reason (without the file name) in `why`, having left
    // nothing under `parent`.
    using BuildTemplate = std::function<GameObject*(std::string_view bytes, const std::string& path, Transform& parent,
                                                    TemplateFileOutput& output, std::string& why)>;
    BuildTemplate buildTemplate;
};
// Registers (or replaces) the loader of an extension (".wav" or "wav"); returns true so that a static initialiser
// can call it. Registration belongs to start-up: loads on other threads read the table.
bool RegisterAssetFileLoader(std::string extension, std::string typeName, AssetFileLoader::Decode decode,
                             std::string whenMissing = {});
// What a template file brings besides its tree. Assets made with it (meshes, clips) are known as
// "<file>#<name>" ("models/Pistol.glb#Fire"). Links are named assets the tree refers to (a model naming its
// animator controller, which may itself name the model's clips): loaded once the file's own assets are known,
// each handed to its `assign`; one that fails to load refuses the file.
struct TemplateFileOutput {
    std::vector<std::pair<std::string, std::shared_ptr<Object>>> assets;
    struct Link {
        std::string path;
        std::function<bool(Object& asset, std::string& why)> assign;  // false (with why) for an asset of the wrong kind
    };
    std::vector<Link> links;
};
// Registers (or replaces) the loader of files of an extension that hold templates: {"template": "models/Pistol.glb"}
// and Assets::LoadTemplate work as for JSON templates, and "models/Pistol.glb#Fire" names one of its assets.
bool RegisterTemplateFileLoader(std::string extension, AssetFileLoader::BuildTemplate build, std::string whenMissing = {});
// The loader of a path's extension (compared without case), or null for JSON and unknown extensions.
const AssetFileLoader* FindAssetFileLoader(std::string_view path);

// Objects a named asset holds of its own, which files name as "<file>#<name>" (a mixer's groups and snapshots:
// "data/audio/GameMixer.json#snapshots/Stunned"), as a model's assets are named inside its file. The class says
// how a name finds one (null for none) and which names there are, for the error that lists them.
struct InnerObjects {
    std::function<Object*(Object& asset, std::string_view name)> find;
    std::function<std::vector<std::string>(const Object& asset)> names;
};
bool RegisterInnerObjects(const std::type_info& type, InnerObjects inner);

// Told by a class's load check what is wrong with a named asset read from a file.
class AssetCheck {
public:
    virtual ~AssetCheck() = default;
    virtual const std::string& path() const = 0;  // the asset's file
    // Refuses the file; `pointer` is the JSON pointer of the faulty value ("/fields/groups/1/parent").
    virtual void Error(const std::string& pointer, std::string message) = 0;
    // Keeps the asset and logs the message with the file's name.
    virtual void Warning(std::string message) = 0;
};
// Runs once a named asset of the class (or of a class derived from it) has its fields from a file: checks
// what the fields cannot check one by one and builds what they describe. Base classes' checks run first.
using AssetLoadCheck = std::function<void(Object& asset, AssetCheck& check)>;
bool RegisterAssetLoadCheck(const std::type_info& type, AssetLoadCheck check);
template <class T>
bool RegisterAssetLoadCheck(std::function<void(T& asset, AssetCheck& check)> check) {
    return RegisterAssetLoadCheck(typeid(T), [check = std::move(check)](Object& asset, AssetCheck& report) {
        check(static_cast<T&>(asset), report);
    });
}

// The game's access to the asset store of the current world. Errors are logged; null on failure.
// Paths may leave out ".json" ("templates/Zombie").
class Assets {
public:
    static Object* Load(std::string_view path);
    // As Load, and null (with an error naming the file and both types) when the file holds another type.
    template <class T>
    static T* Load(std::string_view path) {
        Object* found = Load(path);
        T* typed = dynamic_cast<T*>(found);
        if (found && !typed) ReportWrongType(path, *found, typeid(T));
        return typed;
    }
    static GameObject* LoadTemplate(std::string_view path);
    static AssetStore& Store();

private:
    static void ReportWrongType(std::string_view path, const Object& found, const std::type_info& wanted);
};

// Writes object trees in the scene format; references to objects outside the trees are written as
// templates or assets when they are, else as null.
Json SaveObjects(const std::vector<const GameObject*>& roots, const AssetStore* store = nullptr);

} // namespace engine
