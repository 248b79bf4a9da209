// Reading data files and the files a scene leads to; nothing here touches the world, so it runs on
// any thread.
#include "engine/data/Data.h"
#include "engine/data/JsonDocument.h"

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
    return DataFile{std::string(path), std::move(*text), nullptr};
}

std::optional<DataFile> ReadDataFile(const std::filesystem::path& assetFolder, std::string_view path,
                                     DataErrors& errors) {
    auto file = ReadRawDataFile(assetFolder, path, errors);
    if (!file) return std::nullopt;
    DataError error;
    file->document = ParseDataFile(file->text, path, error);
    if (!file->document) {
        errors.push_back(std::move(error));
        return std::nullopt;
    }
    return file;
}

namespace {

// "models/Pistol.glb#Fire" names an asset inside a file: the file is what is read ahead.
std::string_view FileOfReference(std::string_view path) { return path.substr(0, path.find('#')); }

}  // namespace

std::optional<ScenePackage> ReadScenePackage(const std::filesystem::path& assetFolder, std::string_view scenePath,
                                             DataErrors& errors, const std::function<void(float)>& progress,
                                             const std::atomic<bool>* cancel) {
    auto scene = ReadDataFile(assetFolder, scenePath, errors);
    if (!scene) return std::nullopt;
    ScenePackage package{std::move(*scene), {}};

    // Breadth first over the files the scene leads to. A file that cannot be read is left out here:
    // the builder reports it at the place that refers to it.
    std::vector<std::string> queue;
    std::set<std::string, std::less<>> seen;
    for (std::string_view path : package.scene.document->fileReferences())
        if (seen.insert(std::string(FileOfReference(path))).second) queue.emplace_back(FileOfReference(path));
    std::size_t done = 0;
    for (std::size_t next = 0; next < queue.size(); ++next) {
        if (cancel && cancel->load()) return std::nullopt;
        DataErrors ignored;
        if (FindAssetFileLoader(queue[next])) {
            // Read ahead too (a sound, say), decoded when the scene is built; it refers to nothing.
            if (auto file = ReadRawDataFile(assetFolder, queue[next], ignored))
                package.files.emplace(queue[next], std::move(*file));
        } else if (auto file = ReadDataFile(assetFolder, queue[next], ignored)) {
            for (std::string_view path : file->document->fileReferences())
                if (seen.insert(std::string(FileOfReference(path))).second) queue.emplace_back(FileOfReference(path));
            package.files.emplace(queue[next], std::move(*file));
        }
        ++done;
        if (progress) progress(static_cast<float>(done) / static_cast<float>(queue.size() + 1));
    }
    if (progress) progress(1.0f);
    return package;
}

} // namespace engine
