// Textures as files, without a GPU: where the image of a texture name is along the asset search list and how
// big it is, so that sprites and loaders can check and measure their textures when they are read.
#pragma once

#include <optional>
#include <string>

namespace engine {

struct TextureFileInfo {
    std::string file;  // the asset path found ("textures/ui/hud.png")
    int width = 0, height = 0;
};

// The image of a texture name ("textures/ui/hud", or with its extension): PNG, JPEG or TGA, looked for as the
// renderer looks for it. Nothing, with the reason in `why`, when there is none or it cannot be read.
std::optional<TextureFileInfo> FindTextureFile(const std::string& name, std::string& why);

}  // namespace engine
