// Writes the game's textures as PNG files: every recipe the families registered, into
// <output folder>/textures/<family>/<name>.png. Nothing is drawn by hand, so the repository holds no images.
//
//   texgen <output folder>     every texture
//   texgen --list              the files it would write, one a line
#include <cstdio>
#include <filesystem>
#include <string>

#include "Image.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const auto& recipe : texgen::AllRecipes()) std::printf("textures/%s/%s.png\n", recipe.family.c_str(), recipe.name.c_str());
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
    return failures ? 1 : 0;
}
