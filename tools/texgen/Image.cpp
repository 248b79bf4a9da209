/*
 * Shades images pixel by pixel and saves them as PNG, supplies the tiling noise that shaders draw
 * with, and collects the recipes and sprite sheets to be made. Registration appends to two shared
 * lists, one for textures and one for sheets, which the All functions expose read-only. Packing
 * only computes cell positions for a sheet and draws nothing.
 */
#include "Image.h"

#include <algorithm>
#include <cmath>

#include <stb_image_write.h>

namespace texgen {

// Samples at pixel centres: in a 128-wide image, u runs from 0.5/128 to 127.5/128 and never
// reaches 0 or 1.
void Image::Fill(const std::function<Rgba(float u, float v)>& shade) {
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
            at(x, y) = shade((static_cast<float>(x) + 0.5f) / static_cast<float>(m_Width),
                             (static_cast<float>(y) + 0.5f) / static_cast<float>(m_Height));
}

bool Image::WritePng(const std::string& path) const {
    std::vector<std::uint8_t> bytes(m_Pixels.size() * 4);
    auto byte = [](float value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); };
    for (std::size_t i = 0; i < m_Pixels.size(); ++i) {
        bytes[i * 4] = byte(m_Pixels[i].r);
        bytes[i * 4 + 1] = byte(m_Pixels[i].g);
        bytes[i * 4 + 2] = byte(m_Pixels[i].b);
        bytes[i * 4 + 3] = byte(m_Pixels[i].a);
    }
    return stbi_write_png(path.c_str(), m_Width, m_Height, 4, bytes.data(), m_Width * 4) != 0;
}

namespace {
float Hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}
float Smooth(float t) { return t * t * (3 - 2 * t); }
}  // namespace

// Blends the hashes of the four surrounding lattice points, with eased fractions so the slope is
// zero at each point and cell borders don't show.
float TileNoise(float u, float v, int period, std::uint32_t seed) {
    const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = Smooth(x - static_cast<float>(x0)), fy = Smooth(y - static_cast<float>(y0));
    // The second modulo is needed because % keeps the sign: with period 8, cell -1 becomes 7 and
    // cell 8 becomes 0, so opposite edges match.
    auto cell = [&](int cx, int cy) { return Hash(((cx % period) + period) % period, ((cy % period) + period) % period, seed); };
    const float top = cell(x0, y0) + (cell(x0 + 1, y0) - cell(x0, y0)) * fx;
    const float bottom = cell(x0, y0 + 1) + (cell(x0 + 1, y0 + 1) - cell(x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
}

float Fractal(float u, float v, int period, int octaves, std::uint32_t seed) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int octave = 0; octave < octaves; ++octave) {
        // Doubling the period keeps a whole number of cells across the image, so each octave still
        // tiles.
        sum += TileNoise(u, v, period << octave, seed + static_cast<std::uint32_t>(octave) * 101u) * weight;
        total += weight;
        weight *= 0.5f;
    }
    // Three octaves weigh 0.5 + 0.25 + 0.125 = 0.875; dividing by that restores the full range.
    // Needs at least one octave.
    return sum / total;
}

Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace {
// A function-local static is built on first use, so other files' static initialisers can register
// in whatever order they run.
std::vector<TextureRecipe>& Recipes() {
    static std::vector<TextureRecipe> recipes;
    return recipes;
}
}  // namespace

bool RegisterTextures(std::vector<TextureRecipe> recipes) {
    for (auto& recipe : recipes) Recipes().push_back(std::move(recipe));
    return true;
}

const std::vector<TextureRecipe>& AllRecipes() { return Recipes(); }

namespace {
std::vector<SpriteSheet>& Sheets() {
    static std::vector<SpriteSheet> sheets;
    return sheets;
}
}  // namespace

bool RegisterSpriteSheet(SpriteSheet sheet) {
    Sheets().push_back(std::move(sheet));
    return true;
}

const std::vector<SpriteSheet>& AllSpriteSheets() { return Sheets(); }

bool PackSheet(const SpriteSheet& sheet, std::vector<std::pair<int, int>>& places) {
    // Shelves from the bottom up, in the sheet's order, with a gap that keeps neighbours out of each other's
    // filtering.
    constexpr int kGap = 4;
    places.clear();
    int x = kGap, y = kGap, shelf = 0;
    for (const SpriteRecipe& sprite : sheet.sprites) {
        // On a 512-wide sheet, a 128-wide sprite at x = 410 would need 542, so it starts a new
        // shelf above the tallest sprite of this one.
        if (x + sprite.width + kGap > sheet.width) {
            x = kGap;
            y += shelf + kGap;
            shelf = 0;
        }
        // Still too wide on a fresh shelf, or too high; places then holds only the sprites before
        // this one.
        if (x + sprite.width + kGap > sheet.width || y + sprite.height + kGap > sheet.height) return false;
        places.emplace_back(x, y);
        x += sprite.width + kGap;
        shelf = std::max(shelf, sprite.height);
    }
    return true;
}

}  // namespace texgen
