// The texture generator's kit: an RGBA image, seeded value noise (tileable) and the family registry. Each
// family of textures (surfaces, noise, particles, …) is a file of its own that registers what it makes;
// everything is deterministic, so every build writes the same pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace texgen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

class Image {
public:
    Image(int width, int height) : m_Width(width), m_Height(height), m_Pixels(static_cast<std::size_t>(width) * height) {}
    int width() const { return m_Width; }
    int height() const { return m_Height; }
    Rgba& at(int x, int y) { return m_Pixels[static_cast<std::size_t>(y) * m_Width + x]; }
    const Rgba& at(int x, int y) const { return m_Pixels[static_cast<std::size_t>(y) * m_Width + x]; }
    // Fills every pixel from its coordinates in [0, 1).
    void Fill(const std::function<Rgba(float u, float v)>& shade);
    bool WritePng(const std::string& path) const;

private:
    int m_Width, m_Height;
    std::vector<Rgba> m_Pixels;
};

// Value noise that repeats every `period` cells, so textures tile; values in [0, 1].
float TileNoise(float u, float v, int period, std::uint32_t seed);
// Octaves of TileNoise, each twice the frequency and half the weight; values in [0, 1].
float Fractal(float u, float v, int period, int octaves, std::uint32_t seed);
Rgba Mix(Rgba a, Rgba b, float t);

// One texture a family makes: written to <output>/textures/<family>/<name>.png.
struct TextureRecipe {
    std::string family;
    std::string name;
    int width, height;
    std::function<Rgba(float u, float v)> shade;
};

// Families register their recipes from static initialisers: RegisterTextures({...}).
bool RegisterTextures(std::vector<TextureRecipe> recipes);
const std::vector<TextureRecipe>& AllRecipes();

// One picture of a sprite sheet: drawn from (u, v) in [0, 1) over its own cell (v up), with a nine-slice border
// in pixels (left, bottom, right, top) for pictures that stretch.
struct SpriteRecipe {
    std::string name;
    int width, height;
    std::function<Rgba(float u, float v)> shade;
    int border[4] = {0, 0, 0, 0};
};
// A sheet of sprites packed into one texture, textures/<family>/<name>.png, with one sprite asset per picture,
// sprites/<name>/<picture>.json, naming its cell: the interface draws a whole sheet in one call.
struct SpriteSheet {
    std::string family;
    std::string name;
    int width, height;
    std::vector<SpriteRecipe> sprites;
};
bool RegisterSpriteSheet(SpriteSheet sheet);
const std::vector<SpriteSheet>& AllSpriteSheets();
// Where each sprite of a sheet goes: x, y of its cell's bottom-left corner (pixels from the picture's bottom left),
// in the sheet's order; false when they do not fit.
bool PackSheet(const SpriteSheet& sheet, std::vector<std::pair<int, int>>& places);

}  // namespace texgen
