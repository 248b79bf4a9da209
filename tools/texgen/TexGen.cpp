// Writes the game's textures as PNG files: every recipe the families registered, into
// <output folder>/textures/<family>/<name>.png, and every sprite sheet, as its picture there and one sprite asset
// per cell in <output folder>/sprites/<sheet>/<sprite>.json. Nothing is drawn by hand, so the repository holds
// no images.
//
//   texgen <output folder>     every texture
//   texgen --list              the files it would write, one a line
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Image.h"

namespace fs = std::filesystem;

namespace {

// The sheet's picture and its sprites' files; false (said on stderr) when something cannot be written.
bool WriteSheet(const texgen::SpriteSheet& sheet, const fs::path& output) {
    std::vector<std::pair<int, int>> places;
    if (!texgen::PackSheet(sheet, places)) {
        std::fprintf(stderr, "texgen: the sprites of sheet %s do not fit in %d x %d\n", sheet.name.c_str(), sheet.width,
                     sheet.height);
        return false;
    }
    texgen::Image image(sheet.width, sheet.height);
    image.Fill([](float, float) { return texgen::Rgba{1, 1, 1, 0}; });
    bool ok = true;
    const fs::path spriteFolder = output / "sprites" / sheet.name;
    std::error_code error;
    fs::create_directories(spriteFolder, error);
    for (std::size_t i = 0; i < sheet.sprites.size(); ++i) {
        const texgen::SpriteRecipe& sprite = sheet.sprites[i];
        const auto [x0, y0] = places[i];
        // Image rows run from the top; cells and v from the bottom.
        for (int y = 0; y < sprite.height; ++y)
            for (int x = 0; x < sprite.width; ++x)
                image.at(x0 + x, sheet.height - 1 - (y0 + y)) =
                    sprite.shade((static_cast<float>(x) + 0.5f) / static_cast<float>(sprite.width),
                                 (static_cast<float>(y) + 0.5f) / static_cast<float>(sprite.height));
        std::ofstream file(spriteFolder / (sprite.name + ".json"));
        file << "{\"type\": \"Sprite\", \"fields\": {\"texture\": \"textures/" << sheet.family << "/" << sheet.name
             << "\", \"rect\": {\"x\": " << x0 << ", \"y\": " << y0 << ", \"width\": " << sprite.width
             << ", \"height\": " << sprite.height << "}, \"border\": [" << sprite.border[0] << ", " << sprite.border[1]
             << ", " << sprite.border[2] << ", " << sprite.border[3] << "]}}\n";
        if (!file) {
            std::fprintf(stderr, "texgen: cannot write %s\n", (spriteFolder / (sprite.name + ".json")).string().c_str());
            ok = false;
        }
    }
    const fs::path folder = output / "textures" / sheet.family;
    fs::create_directories(folder, error);
    const fs::path picture = folder / (sheet.name + ".png");
    if (!image.WritePng(picture.string())) {
        std::fprintf(stderr, "texgen: cannot write %s\n", picture.string().c_str());
        ok = false;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const auto& recipe : texgen::AllRecipes()) std::printf("textures/%s/%s.png\n", recipe.family.c_str(), recipe.name.c_str());
        for (const auto& sheet : texgen::AllSpriteSheets()) {
            std::printf("textures/%s/%s.png\n", sheet.family.c_str(), sheet.name.c_str());
            for (const auto& sprite : sheet.sprites) std::printf("sprites/%s/%s.json\n", sheet.name.c_str(), sprite.name.c_str());
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: texgen <output folder> | texgen --list\n");
        return 2;
    }
    const fs::path output = argv[1];
    int failures = 0;
    for (const auto& recipe : texgen::AllRecipes()) {
        const fs::path folder = output / "textures" / recipe.family;
        std::error_code error;
        fs::create_directories(folder, error);
        const fs::path file = folder / (recipe.name + ".png");
        texgen::Image image(recipe.width, recipe.height);
        image.Fill(recipe.shade);
        if (!image.WritePng(file.string())) {
            std::fprintf(stderr, "texgen: cannot write %s\n", file.string().c_str());
            ++failures;
        }
    }
    for (const auto& sheet : texgen::AllSpriteSheets())
        if (!WriteSheet(sheet, output)) ++failures;
    return failures ? 1 : 0;
}
