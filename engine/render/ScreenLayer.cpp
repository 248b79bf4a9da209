// The screen layer's draw list: runs of triangles by texture and clip, and the interned texture names.
#include "engine/render/ScreenLayer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace engine {
namespace {

// An id is its name's position in the deque, so "white" must come first to match
// kWhiteScreenTexture. Names are only ever appended, which keeps ids valid.
struct TextureNames {
    std::mutex mutex;
    std::deque<std::string> names{std::string("white")};  // a deque keeps every name where it is
    std::unordered_map<std::string, ScreenTextureId> ids{{"white", kWhiteScreenTexture}};
};

TextureNames& Names() {
    static TextureNames names;
    return names;
}

// Clamping first keeps the result within a byte; 0.5 gives 127.5, which rounds to 128.
std::uint8_t Channel(float value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

void CoverageImage::Changed() {
    // Shared by all images and raised before use, so 0 is left to an image that has not called
    // Changed.
    static std::atomic<unsigned> versions{0};
    m_Version = ++versions;
}

Color32 Color32::From(const Color& color) { return {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)}; }

ScreenTextureId ScreenTexture(std::string_view name) {
    if (name.empty() || name == "white") return kWhiteScreenTexture;
    TextureNames& names = Names();
    // Held over both lookup and insertion, so two threads asking for the same new name get one id.
    std::lock_guard lock(names.mutex);
    auto found = names.ids.find(std::string(name));
    if (found != names.ids.end()) return found->second;
    const auto id = static_cast<ScreenTextureId>(names.names.size());
    names.names.emplace_back(name);
    names.ids.emplace(names.names.back(), id);
    return id;
}

// The reference outlives the lock because appending to a deque does not move its elements. Ids out
// of range, kGlyphScreenTexture among them, give "white".
const std::string& ScreenTextureName(ScreenTextureId id) {
    TextureNames& names = Names();
    std::lock_guard lock(names.mutex);
    if (id < 0 || static_cast<std::size_t>(id) >= names.names.size()) return names.names.front();
    return names.names[static_cast<std::size_t>(id)];
}

void ScreenDrawList::Begin(int width, int height) {
    m_Width = width;
    m_Height = height;
    m_Clipped = false;
    m_Vertices.clear();
    m_Indices.clear();
    m_Runs.clear();
    // The atlas is forgotten here, so SetCoverage has to follow Begin in every frame that draws
    // glyphs.
    m_Coverage = nullptr;
}

void ScreenDrawList::SetClip(const ScreenClip& clip) {
    m_Clipped = true;
    m_Clip = clip;
}

void ScreenDrawList::ClearClip() { m_Clipped = false; }

// Extends the last run where it can. Glyphs, texture A and glyphs again, six indices each under
// one clip, make a single run of 18 with texture A; texture B then starts another at index 18.
ScreenDrawList::Span ScreenDrawList::Add(ScreenTextureId texture, int vertexCount, int indexCount) {
    const auto base = static_cast<std::uint32_t>(m_Vertices.size());
    const auto firstIndex = static_cast<std::uint32_t>(m_Indices.size());
    // A new run when the clip changes, or when two real textures meet; glyphs join whatever runs.
    Run* run = m_Runs.empty() ? nullptr : &m_Runs.back();
    // With clipping off on both sides the rectangles are ignored, since m_Clip keeps its old value
    // after ClearClip.
    const bool sameClip = run && run->clipped == m_Clipped && (!m_Clipped || run->clip == m_Clip);
    const bool textureFits = run && (texture == kGlyphScreenTexture || run->texture == kGlyphScreenTexture ||
                                     run->texture == texture);
    if (!sameClip || !textureFits) {
        m_Runs.push_back({texture, m_Clipped, m_Clip, firstIndex, 0});
        run = &m_Runs.back();
    } else if (run->texture == kGlyphScreenTexture) {
        // A run of glyphs alone takes on the first real texture that joins it.
        run->texture = texture;
    }
    run->indexCount += static_cast<std::uint32_t>(indexCount);
    m_Vertices.resize(m_Vertices.size() + static_cast<std::size_t>(vertexCount));
    m_Indices.resize(m_Indices.size() + static_cast<std::size_t>(indexCount));
    // Pointers are taken only after both resizes, which may move the storage.
    return {m_Vertices.data() + base, m_Indices.data() + firstIndex, base};
}

void ScreenDrawList::AddQuad(ScreenTextureId texture, const ScreenVertex (&corners)[4]) {
    Span span = Add(texture, 4, 6);
    std::copy(std::begin(corners), std::end(corners), span.vertices);
    constexpr std::uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) span.indices[i] = span.base + kQuad[i];
}

void ScreenDrawList::AddLine(Vector2 from, Vector2 to, float thickness, Color32 color) {
    const Vector2 along = to - from;
    const float length = along.magnitude();
    if (length <= 0) return;
    // Half the thickness, at right angles to the line; dividing by length cancels the length of
    // along. From (0, 0) to (10, 0) at thickness 2, side is (0, 1), so the quad spans y from -1 to
    // 1. A zero length has no direction and has already returned.
    const Vector2 side = Vector2(-along.y, along.x) * (0.5f * thickness / length);
    ScreenVertex corners[4];
    const Vector2 points[4] = {from - side, from + side, to + side, to - side};
    for (int i = 0; i < 4; ++i) {
        corners[i].position = points[i];
        corners[i].uv = Vector2(0.5f, 0.5f);
        corners[i].color = color;
    }
    AddQuad(kWhiteScreenTexture, corners);
}

}  // namespace engine
