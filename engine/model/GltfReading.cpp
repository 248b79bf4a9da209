// Reading a glTF file: parsing it with its external buffers from the asset folder (never outside it, never
// writing, no images decoded), and accessors checked to lie inside their buffers before anything reads them.
#include "engine/model/internal/GltfReading.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "engine/data/AssetStore.h"
#include "engine/files/Files.h"

namespace engine::gltf {
namespace {

// ---- files beside the model --------------------------------------------------------------------------------

// External buffers and images are read through the asset folder's search list; anything leaving the folder is
// refused there (absolute paths, "..", links out).
struct FileAccess {
    std::string refused;  // the first refusal, for the error
};

// tinygltf asks this before it reads an external file. `user` is the FileAccess that ParseModel
// handed over with the callbacks; the refusal is noted there because a bool cannot carry the
// reason.
bool ExistsInAssets(const std::string& path, void* user) {
    std::string why;
    auto located = LocateAssetFile(AssetStore::Folder(), path, why);
    if (!located) {
        auto* access = static_cast<FileAccess*>(user);
        // Only the first refusal is kept: later ones, from other files or other places tried for
        // the same file, must not hide it.
        if (access->refused.empty()) access->refused = "\"" + path + "\": " + why;
        return false;
    }
    return Files::IsRegularFile(*located);
}

// tinygltf's hook for expanding "~" and variables in a path. Here the path stays as it is, so
// LocateAssetFile judges exactly the text that was asked for.
std::string KeepPath(const std::string& path, void*) { return path; }

// Locates the path again instead of relying on an earlier ExistsInAssets call. `why` is filled by
// whichever step failed, locating or reading, so one report serves both.
bool ReadFromAssets(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    std::string why;
    auto located = LocateAssetFile(AssetStore::Folder(), path, why);
    std::optional<std::string> text;
    if (located) text = ReadTextFile(*located, why);
    if (!text) {
        auto* access = static_cast<FileAccess*>(user);
        if (access->refused.empty()) access->refused = "\"" + path + "\": " + why;
        if (err) *err += why;
        return false;
    }
    out->assign(text->begin(), text->end());
    return true;
}

bool NoWriting(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "models are read, not written";
    return false;
}

// Images are not decoded here: materials name their textures by asset path.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true;
}

// ---- accessors -----------------------------------------------------------------------------------------------

std::string TypeName(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR: return "SCALAR";
        case TINYGLTF_TYPE_VEC2: return "VEC2";
        case TINYGLTF_TYPE_VEC3: return "VEC3";
        case TINYGLTF_TYPE_VEC4: return "VEC4";
        case TINYGLTF_TYPE_MAT4: return "MAT4";
        default: return "type " + std::to_string(type);
    }
}

// Accessor multiplies this by the component size to get an element's bytes: a VEC3 of 4-byte
// floats is 12. An unknown type gives 0.
int ComponentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2: return 2;
        case TINYGLTF_TYPE_VEC3: return 3;
        case TINYGLTF_TYPE_VEC4: return 4;
        case TINYGLTF_TYPE_MAT2: return 4;
        case TINYGLTF_TYPE_MAT3: return 9;
        case TINYGLTF_TYPE_MAT4: return 16;
        default: return 0;
    }
}

// ---- versions ------------------------------------------------------------------------------------------------

// Why a text's "asset" version (and "minVersion", the least a reader must know) is not glTF 2.0; empty when it is.
std::string VersionFault(const std::string& version, const std::string& minVersion) {
    // rfind from position 0 tests only the start of the text. "2.0" and "2.1" pass; "1.0", "20"
    // and an empty version do not.
    if (version.rfind("2.", 0) != 0)
        return "it is glTF version " + (version.empty() ? std::string("(none given)") : "\"" + version + "\"") +
               "; only glTF 2.0 files are read";
    // A file of version "2.1" without minVersion is read, since a later 2.x keeps to what a 2.0
    // reader knows; with minVersion "2.1" it is refused.
    if (!minVersion.empty() && minVersion != "2.0")
        return "it needs a reader of glTF " + minVersion + " (\"minVersion\"); only glTF 2.0 files are read";
    return {};
}

// The version a text that tinygltf refused says it is, for the error: a glTF 1.0 file is refused for its version,
// not for the first part that glTF 2.0 lays out differently.
std::string VersionFaultOfText(std::string_view text) {
    // The last argument turns exceptions off: text that is not JSON yields a discarded value,
    // which is no object, and the function returns empty. The caller then reports tinygltf's own
    // error.
    nlohmann::json document = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (!document.is_object() || !document.contains("asset") || !document["asset"].is_object()) return {};
    const nlohmann::json& asset = document["asset"];
    auto textOf = [&](const char* key) {
        return asset.contains(key) && asset[key].is_string() ? asset[key].get<std::string>() : std::string();
    };
    // A version that is missing or not a string gives no verdict here, so tinygltf's error stands
    // instead of a complaint about the version.
    if (!asset.contains("version") || !asset["version"].is_string()) return {};
    return VersionFault(textOf("version"), textOf("minVersion"));
}

}  // namespace

// Fills `model` and returns true, or returns false with the reason in `why`; `model` may be partly
// filled then. `folder` is the base for the file's relative uris. The checks run so that the most
// telling reason wins: the GLB header first, then the version in the text, then the parser's
// error, then files that could not be had.
bool ParseModel(std::string_view bytes, const std::string& folder, tinygltf::Model& model, std::string& why) {
    // tinygltf takes the length as an unsigned int, so a longer file would be cut by the casts
    // below.
    if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
        why = "the file is too large";
        return false;
    }
    tinygltf::TinyGLTF loader;
    FileAccess access;
    // The callbacks replace tinygltf's own disk access and must be set before loading. They keep a
    // pointer to `access`, which therefore has to live as long as the loader is in use.
    loader.SetFsCallbacks({&ExistsInAssets, &KeepPath, &ReadFromAssets, &NoWriting, &access});
    loader.SetImageLoader(&SkipImage, nullptr);
    std::string error, warning;
    // A GLB starts with the four letters "glTF"; anything else is treated as JSON text. The size
    // is tested first so that memcmp stays inside a very short file.
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    if (binary && bytes.size() >= 8) {
        // The header's version: 1 was the binary form of glTF 1.0, laid out otherwise.
        std::uint32_t version;
        // Copied rather than read through a cast pointer, as the bytes need not be aligned for a
        // 32-bit number.
        std::memcpy(&version, bytes.data() + 4, 4);
        if (version != 2) {
            why = "it is a binary glTF (GLB) of version " + std::to_string(version) + "; only version 2 (glTF 2.0) is read";
            return false;
        }
    }
    bool parsed = binary ? loader.LoadBinaryFromMemory(&model, &error, &warning, reinterpret_cast<const unsigned char*>(bytes.data()),
                                                       static_cast<unsigned int>(bytes.size()), folder)
                         : loader.LoadASCIIFromString(&model, &error, &warning, bytes.data(), static_cast<unsigned int>(bytes.size()), folder);
    // Only for text: a GLB's version has been judged from its header by now.
    if (!parsed && !binary) {
        if (std::string fault = VersionFaultOfText(bytes); !fault.empty()) {
            why = fault;
            return false;
        }
    }
    if (!parsed) {
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        why = "not a glTF 2.0 file it can read: " + (error.empty() ? std::string("no reason given") : error);
        if (!access.refused.empty()) why += " (" + access.refused + ")";
        return false;
    }
    // A successful parse does not settle the version, so the "asset" entry is checked here for
    // both forms, including the JSON inside a GLB.
    if (std::string fault = VersionFault(model.asset.version, model.asset.minVersion); !fault.empty()) {
        why = fault;
        return false;
    }
    // A parse can succeed although a file was refused, as tinygltf may pass over an image it could
    // not load. The noted refusal makes the whole import fail even so.
    if (!access.refused.empty()) {
        why = "an external file cannot be read: " + access.refused;
        return false;
    }
    return true;
}

// Checks run from the outside in: accessor, buffer view, buffer, then the byte ranges, each
// relying on the one before. The View returned points into m_Model's buffer and copies nothing, so
// it must not outlive the model or a change to its buffers. `use` opens every error message.
View Importer::Accessor(int index, std::initializer_list<int> types, std::initializer_list<int> componentTypes,
                        const std::string& use) const {
    const std::string at = use + ": accessor " + std::to_string(index);
    if (index < 0 || static_cast<std::size_t>(index) >= m_Model.accessors.size())
        Fail(use + ": accessor index " + std::to_string(index) + " is out of range (the file has " +
             std::to_string(m_Model.accessors.size()) + ")");
    const tinygltf::Accessor& accessor = m_Model.accessors[static_cast<std::size_t>(index)];
    if (accessor.sparse.isSparse) Fail(at + " is sparse, which is not read");
    if (std::find(types.begin(), types.end(), accessor.type) == types.end()) {
        std::string allowed;
        for (int t : types) allowed += (allowed.empty() ? "" : " or ") + TypeName(t);
        Fail(at + " is " + TypeName(accessor.type) + ", wanted " + allowed);
    }
    if (std::find(componentTypes.begin(), componentTypes.end(), accessor.componentType) == componentTypes.end())
        Fail(at + " has component type " + std::to_string(accessor.componentType) + ", not one this use takes");
    // Also stops an accessor that names no buffer view, whose index is -1.
    if (accessor.bufferView < 0 || static_cast<std::size_t>(accessor.bufferView) >= m_Model.bufferViews.size())
        Fail(at + ": buffer view index " + std::to_string(accessor.bufferView) + " is out of range (the file has " +
             std::to_string(m_Model.bufferViews.size()) + ")");
    const tinygltf::BufferView& view = m_Model.bufferViews[static_cast<std::size_t>(accessor.bufferView)];
    const std::string viewAt = "buffer view " + std::to_string(accessor.bufferView);
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= m_Model.buffers.size())
        Fail(at + ": " + viewAt + " names buffer " + std::to_string(view.buffer) + ", which does not exist");
    const tinygltf::Buffer& buffer = m_Model.buffers[static_cast<std::size_t>(view.buffer)];
    if (buffer.data.empty()) Fail(at + ": buffer " + std::to_string(view.buffer) + " is missing or empty");
    // The offset is tested first so that the subtraction cannot wrap. For a buffer of 100 bytes,
    // offset 60 with length 50 fails, as only 40 are left; adding the two instead could overflow.
    if (view.byteOffset > buffer.data.size() || view.byteLength > buffer.data.size() - view.byteOffset)
        Fail(at + ": " + viewAt + " (bytes " + std::to_string(view.byteOffset) + " + " + std::to_string(view.byteLength) +
             ") reaches past the end of buffer " + std::to_string(view.buffer) + " (" + std::to_string(buffer.data.size()) + " bytes)");
    const std::size_t element = static_cast<std::size_t>(ComponentCount(accessor.type) * ComponentSize(accessor.componentType));
    // A stride of 0 means tightly packed, so the step is the element itself; it also keeps the
    // division below from dividing by zero.
    const std::size_t stride = view.byteStride ? view.byteStride : element;
    if (stride < element) Fail(at + ": " + viewAt + "'s stride " + std::to_string(stride) + " is shorter than an element");
    // With no elements count − 1 would wrap round to a huge number, so the range test is for
    // non-empty accessors.
    if (accessor.count > 0) {
        // offset + stride × (count − 1) + element ≤ view length, without overflowing.
        const std::size_t length = view.byteLength;
        // The order of the tests matters: each keeps the next subtraction from wrapping. In a view
        // of 48 bytes with 12-byte elements at stride 16, (48 − 0 − 12) / 16 is 2, so three
        // elements fit; the last takes bytes 32 to 43, and a fourth would start at 48.
        bool fits = accessor.byteOffset <= length && element <= length - accessor.byteOffset &&
                    (accessor.count - 1) <= (length - accessor.byteOffset - element) / stride;
        if (!fits)
            Fail(at + " (" + std::to_string(accessor.count) + " elements from byte " + std::to_string(accessor.byteOffset) +
                 ") reaches past the end of " + viewAt + " (" + std::to_string(length) + " bytes)");
    }
    View result;
    result.data = buffer.data.data() + view.byteOffset + accessor.byteOffset;
    result.stride = stride;
    result.count = accessor.count;
    result.components = ComponentCount(accessor.type);
    result.componentType = accessor.componentType;
    result.normalized = accessor.normalized;
    return result;
}

Matrix4x4 MirrorX(const Matrix4x4& m) {
    // S·M·S with S = diag(−1, 1, 1, 1): the same change of frame as for points.
    Matrix4x4 r = m;
    // Only entries in row 0 or column 0, but not in both, change sign; the corner (0, 0) is
    // negated twice and stays. A translation of (2, 3, 4) becomes (−2, 3, 4).
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if ((row == 0) != (column == 0)) r(row, column) = -m(row, column);
    return r;
}

}  // namespace engine::gltf
