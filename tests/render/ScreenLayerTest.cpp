// The screen layer: runs of a draw list by texture and clip, and what a source draws landing over the cameras'
// finished picture, after their image effects, inside its clip.
#include <gtest/gtest.h>

#include "engine/render/RenderScene.h"
#include "engine/render/ScreenLayer.h"
#include "support/RenderTestSupport.h"

using engine::Color;
using engine::Color32;
using engine::ScreenDrawList;
using engine::ScreenVertex;
using testing_support::ColorNear;
using testing_support::RegionMean;

namespace {

// A quad over pixels [x0, x1) × [y0, y1) from the bottom left.
void Square(ScreenDrawList& list, engine::ScreenTextureId texture, float x0, float y0, float x1, float y1, Color32 color,
            bool glyph = false) {
    // The corners go from the bottom left up, across and down. All four share the texture's centre
    // as their coordinate, so a quad takes its colour from one point of the texture, whatever its
    // size.
    ScreenVertex v[4];
    const engine::Vector2 p[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    for (int i = 0; i < 4; ++i) {
        v[i].position = p[i];
        v[i].uv = {0.5f, 0.5f};
        v[i].color = color;
        v[i].glyph = glyph ? 1 : 0;
    }
    list.AddQuad(texture, v);
}

// Draws what its function puts on the list.
struct TestLayer : engine::ScreenLayerSource {
    // Must be set before the layer is drawn: calling an empty std::function throws.
    std::function<void(ScreenDrawList&)> draw;
    void DrawScreenLayer(ScreenDrawList& list) override { draw(list); }
};

class ScreenLayerTest : public testing_support::RenderTest {};

}  // namespace

// Seven quads end up in four runs. The first four, glyphs and sheet by turns, share one run of 4 ×
// 6 = 24 indices, as glyphs do not break it. The other texture starts the second run, setting the
// clip the third and clearing it the fourth, though the texture stays the same.
TEST(ScreenDrawList, RunsBreakOnlyWhereTheTextureOrClipChanges) {
    ScreenDrawList list;
    list.Begin(100, 100);
    const auto sheet = engine::ScreenTexture("textures/ui/hud");
    const auto other = engine::ScreenTexture("textures/ui/compass");
    EXPECT_EQ(engine::ScreenTexture("textures/ui/hud"), sheet) << "one number per name";
    EXPECT_EQ(engine::ScreenTextureName(sheet), "textures/ui/hud");
    Square(list, engine::kGlyphScreenTexture, 0, 0, 1, 1, {}, true);  // glyphs first: the run takes the next texture
    Square(list, sheet, 0, 0, 1, 1, {});
    Square(list, engine::kGlyphScreenTexture, 0, 0, 1, 1, {}, true);
    Square(list, sheet, 0, 0, 1, 1, {});
    Square(list, other, 0, 0, 1, 1, {});
    list.SetClip({0, 0, 50, 50});
    Square(list, other, 0, 0, 1, 1, {});
    list.ClearClip();
    Square(list, other, 0, 0, 1, 1, {});
    ASSERT_EQ(list.runs().size(), 4u);
    EXPECT_EQ(list.runs()[0].texture, sheet);
    EXPECT_EQ(list.runs()[0].indexCount, 24u);
    EXPECT_EQ(list.runs()[1].texture, other);
    EXPECT_TRUE(list.runs()[2].clipped);
    EXPECT_FALSE(list.runs()[3].clipped);
    // Seven quads of four vertices each.
    EXPECT_EQ(list.vertices().size(), 28u);
    // Index 6 is the first of the second quad, whose vertices follow the first quad's 0 to 3. Both
    // quads are in one run, so they can be drawn together.
    EXPECT_EQ(list.indices()[6], 4u) << "indices count from the list's first vertex";
}

TEST_F(ScreenLayerTest, DrawsOverTheCamerasPictureAfterTheirImageEffects) {
    MakeCamera({0, 0, -5}, Color::blue());
    MakeCube({0, 0, 0}, MakeMaterial("Unlit/Color", Color::red()));
    // The camera made above is the only one, so it is the front of the list.
    world.FindSubsystem<engine::RenderScene>()->cameras().front()->imageEffects = {MakeMaterial("Hidden/Invert", Color::white())};
    TestLayer layer;
    // Runs during Draw, not here. Its coordinates are screen pixels, and later quads land on top
    // of earlier ones.
    layer.draw = [](ScreenDrawList& list) {
        Square(list, engine::kWhiteScreenTexture, 0, 0, 32, 72, Color32::From(Color::white()));
        // The clip is given by its edges, not by a size: it keeps pixels 96 to 112 of a quad that
        // spans 80 to 128.
        list.SetClip({96, 0, 112, 72});
        Square(list, engine::kWhiteScreenTexture, 80, 0, 128, 72, Color32::From(Color::green()));
        // Without this the last quad, which starts at 120, would lie wholly outside the clip and
        // not be drawn.
        list.ClearClip();
        Square(list, engine::kWhiteScreenTexture, 120, 0, 128, 72, Color32::From(Color(1, 1, 1, 0.5f)));
    };
    world.GetSubsystem<engine::RenderScene>().Add(layer);
    const engine::FrameImage image = Draw();
    EXPECT_TRUE(ColorNear(RegionMean(image, 60, 32, 68, 40), Color(0, 1, 1))) << "the cube, inverted";
    EXPECT_TRUE(ColorNear(RegionMean(image, 2, 2, 30, 70), Color::white())) << "the layer, not inverted";
    EXPECT_TRUE(ColorNear(RegionMean(image, 98, 2, 110, 70), Color::green())) << "inside the clip";
    EXPECT_TRUE(ColorNear(RegionMean(image, 82, 2, 94, 70), Color(1, 1, 0))) << "outside it: the inverted sky";
    // The blue background inverts to yellow (1, 1, 0), and white at half strength over it gives
    // (1, 1, 0.5).
    EXPECT_TRUE(ColorNear(RegionMean(image, 121, 2, 127, 70), Color(1, 1, 0.5f))) << "half white over yellow";
    // The layer is a local while the world belongs to the fixture and lives longer, so it must be
    // taken out before the test returns.
    world.GetSubsystem<engine::RenderScene>().Remove(layer);
}
