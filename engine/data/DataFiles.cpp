// Reading data files and the files a scene leads to; nothing here touches the world, so it runs on
// any thread.
#include "engine/data/Data.h"

#include <set>

namespace engine {

void LogErrors(const std::vector<DataError>& errors) {
    for (const DataError& error : errors) Log::Error("{}", error.ToString());
}

std::optional<DataFile> ReadRawDataFile(const std::filesystem::path& assetFolder, std::string_view path,
                                        DataErrors& errors) {
    std::string why;
    auto resolved = LocateAssetFile(assetFolder, path, why);
    if (!resolved) {
        errors.push_back({std::string(path), {}, 0, why});
        return std::nullopt;
    }
    auto text = ReadTextFile(*resolved, why);
    if (!text) {
        errors.push_back({std::string(path), {}, 0, why});
        return std::nullopt;
    }
    return DataFile{std::string(path), std::move(*text), Json()};
}

std::optional<DataFile> ReadDataFile(const std::filesystem::path& assetFolder, std::string_view path,
                                     DataErrors& errors) {
    auto file = ReadRawDataFile(assetFolder, path, errors);
    if (!file) return std::nullopt;
    DataError error;
    auto root = ParseJson(file->text, path, error);
    if (!root) {
        errors.push_back(std::move(error));
        return std::nullopt;
    }
    file->root = std::move(*root);
    return file;
}

namespace {

// Every {"template": path} and {"asset": path} in a document (object entries and reference values alike).
// One pass over each object's members: this walks every value of a big scene.
void CollectFileReferences(const Json& value, std::vector<std::string>& found) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            const Json& member = it.value();
            if (member.is_string()) {
                const std::string& key = it.key();
                if (key == "template" || key == "asset") {
                    // "models/Pistol.glb#Fire" is read with its file.
                    const std::string& path = member.get_ref<const std::string&>();
                    found.push_back(path.substr(0, path.find('#')));
                }
            } else if (member.is_structured()) {
                CollectFileReferences(member, found);
            }
        }
    } else if (value.is_array()) {
        for (const Json& item : value)
            if (item.is_structured()) CollectFileReferences(item, found);
    }
}

} // namespace

std::optional<ScenePackage> ReadScenePackage(const std::filesystem::path& assetFolder, std::string_view scenePath,
                                             DataErrors& errors, const std::function<void(float)>& progress,
                                             const std::atomic<bool>* cancel) {
    auto scene = ReadDataFile(assetFolder, scenePath, errors);
    if (!scene) return std::nullopt;
    ScenePackage package{std::move(*scene), {}};

    // Breadth first over the files the scene leads to. A file that cannot be read is left out here:
    // the builder reports it at the place that refers to it.
    std::vector<std::string> queue;
    CollectFileReferences(package.scene.root, queue);
    std::set<std::string, std::less<>> seen(queue.begin(), queue.end());
    std::size_t done = 0;
    for (std::size_t next = 0; next < queue.size(); ++next) {
        if (cancel && cancel->load()) return std::nullopt;
        DataErrors ignored;
        if (FindAssetFileLoader(queue[next])) {
            // Read ahead too (a sound, say), decoded when the scene is built; it refers to nothing.
            if (auto file = ReadRawDataFile(assetFolder, queue[next], ignored))
                package.files.emplace(queue[next], std::move(*file));
        } else if (auto file = ReadDataFile(assetFolder, queue[next], ignored)) {
            std::vector<std::string> more;
            CollectFileReferences(file->root, more);
            for (auto& path : more)
                if (seen.insert(path).second) queue.push_back(path);
            package.files.emplace(queue[next], std::move(*file));
        }
        ++done;
        if (progress) progress(static_cast<float>(done) / static_cast<float>(queue.size() + 1));
    }
    if (progress) progress(1.0f);
    return package;
}

} // namespace engine
