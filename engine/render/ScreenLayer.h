// The screen-space 2D layer: what user interfaces draw over the finished picture, after every camera and its
// image effects and before the debug overlay, in display colours (no lighting, fog or tone mapping touches it).
// A source (the user interface) fills a draw list of textured triangles in pixels from the bottom-left corner;
// the renderer draws the list in order, one call per run of additions with the same texture and clip rectangle.
// Glyphs read a coverage atlas bound beside the texture, so text never breaks a run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {

// A colour as the layer stores it: 8 bits a channel, display values.
struct Color32 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    static Color32 From(const Color& color);
};

struct ScreenVertex {
    Vector2 position;  // pixels from the bottom-left corner of the target
    Vector2 uv;
    Color32 color;
    std::uint8_t glyph = 0;  // 1: the alpha is the coverage atlas's at uv; 0: the texture's colour at uv
    std::uint8_t padding[3] = {};
};

// A texture the layer draws with, known by a number so that runs compare integers: an image of the asset
// folders ("textures/ui/hud"), a render texture's name, or "white". Names are interned for the process.
using ScreenTextureId = int;
inline constexpr ScreenTextureId kWhiteScreenTexture = 0;
// Glyph triangles draw with whatever texture the run has: they read the coverage atlas instead.
inline constexpr ScreenTextureId kGlyphScreenTexture = -1;
ScreenTextureId ScreenTexture(std::string_view name);  // "" is white
const std::string& ScreenTextureName(ScreenTextureId id);

// One channel of coverage the program makes (a glyph atlas), uploaded again whenever its version changes.
struct CoverageImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // rows from the bottom up, `width` bytes each
    // Call after changing the pixels: a version no image of the process has had, so a new image at the
    // address of a gone one is never taken for it.
    void Changed();
    unsigned version() const { return m_Version; }

private:
    unsigned m_Version = 0;
};

// Pixels of the target a run is drawn inside (x0, y0 inclusive, x1, y1 exclusive, from the bottom left).
struct ScreenClip {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const ScreenClip&) const = default;
};

// What to draw on the layer this frame. Reused from frame to frame: Begin keeps the memory, so a steady frame
// allocates nothing.
class ScreenDrawList {
public:
    struct Run {
        ScreenTextureId texture;  // kGlyphScreenTexture: glyphs only so far
        bool clipped;
        ScreenClip clip;
        std::uint32_t firstIndex, indexCount;
    };

    void Begin(int width, int height);
    int width() const { return m_Width; }
    int height() const { return m_Height; }

    // Later additions are drawn only inside `clip` (until ClearClip).
    void SetClip(const ScreenClip& clip);
    void ClearClip();
    const ScreenClip* clip() const { return m_Clipped ? &m_Clip : nullptr; }

    // Room for `vertexCount` vertices and `indexCount` triangle indices, drawn with `texture` after everything
    // added before. The indices name vertices of the whole list: `base` is the first new vertex's. Fill both
    // before the next addition (which may move them).
    struct Span {
        ScreenVertex* vertices;
        std::uint32_t* indices;
        std::uint32_t base;
    };
    Span Add(ScreenTextureId texture, int vertexCount, int indexCount);
    // A quad from its corners: bottom left, top left, top right, bottom right.
    void AddQuad(ScreenTextureId texture, const ScreenVertex (&corners)[4]);
    // A line `thickness` pixels wide, untextured.
    void AddLine(Vector2 from, Vector2 to, float thickness, Color32 color);
    // The atlas glyph vertices read (one for the whole list).
    void SetCoverage(const CoverageImage* atlas) { m_Coverage = atlas; }

    const std::vector<ScreenVertex>& vertices() const { return m_Vertices; }
    const std::vector<std::uint32_t>& indices() const { return m_Indices; }
    const std::vector<Run>& runs() const { return m_Runs; }
    const CoverageImage* coverage() const { return m_Coverage; }

private:
    int m_Width = 0, m_Height = 0;
    bool m_Clipped = false;
    ScreenClip m_Clip;
    std::vector<ScreenVertex> m_Vertices;
    std::vector<std::uint32_t> m_Indices;
    std::vector<Run> m_Runs;
    const CoverageImage* m_Coverage = nullptr;
};

// Who draws on the layer. Asked once a frame by the renderer (and for every screenshot), after the cameras,
// with the list begun at the target's size; sources draw in the order they were added to the RenderScene.
class ScreenLayerSource {
public:
    virtual ~ScreenLayerSource() = default;
    virtual void DrawScreenLayer(ScreenDrawList& list) = 0;
};

}  // namespace engine
