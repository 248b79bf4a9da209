/*
 * Turns a texture name into a list of candidate paths and takes the first that is a regular file,
 * reading it into memory to measure it. The outcome is either the path and size, or nothing with
 * `why` filled in; on success `why` is left untouched.
 */
#include "engine/render/TextureFiles.h"

#include <vector>

#include "engine/data/AssetStore.h"
#include "engine/data/Data.h"
#include "engine/files/Files.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace engine {

std::optional<TextureFileInfo> FindTextureFile(const std::string& name, std::string& why) {
    const std::size_t slash = name.rfind('/');
    // Only a dot after the last slash counts: "a.b/hud" still gets the four endings tried, while
    // "ui/hud.v2" is looked up exactly as given.
    const bool hasExtension = name.find('.', slash == std::string::npos ? 0 : slash) != std::string::npos;
    std::vector<std::string> candidates;
    if (hasExtension) candidates.push_back(name);
    else
        for (const char* extension : {".png", ".jpg", ".jpeg", ".tga"}) candidates.push_back(name + extension);
    for (const std::string& candidate : candidates) {
        std::string reason;
        auto located = LocateAssetFile(AssetStore::Folder(), candidate, reason);
        if (!located || !Files::IsRegularFile(*located)) {
            // A failed lookup ends the whole search with its own reason; a located path that is no
            // regular file just passes to the next ending.
            if (!located) {
                why = reason;
                return std::nullopt;
            }
            continue;
        }
        TextureFileInfo info;
        info.file = candidate;
        int channels = 0;
        auto bytes = Files::Read(*located, kMaxDataFileBytes, reason);
        if (!bytes) {
            why = candidate + ": " + reason;
            return std::nullopt;
        }
        // Parses the image header without decoding pixels, so damage further into the file goes
        // unnoticed here.
        if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()), static_cast<int>(bytes->size()),
                                   &info.width, &info.height, &channels)) {
            why = candidate + ": not a readable image (" + stbi_failure_reason() + ")";
            return std::nullopt;
        }
        return info;
    }
    why = "no image " + name + (hasExtension ? "" : ".png or .jpg") + " in the asset folders";
    return std::nullopt;
}

}  // namespace engine
