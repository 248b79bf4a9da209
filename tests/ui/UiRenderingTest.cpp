// The interface drawn for real on the screen layer and read back: rectangles where their anchors put them at two
// window sizes, texts where they measure, rich-text colour, fills, canvas groups and a scrolling raw image.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/World.h"
#include "engine/render/RenderScene.h"
#include "support/RenderTestSupport.h"
#include "ui/UiTestSupport.h"

using namespace engine;
using testing_support::ColorNear;
using ui_test::LitBounds;
using ui_test::LitShare;
using ui_test::MeanFromBottom;

namespace {

class UiRenderingTest : public ui_test::UiTest {};

// The scale a 1920 × 1080 layout takes on a screen of this size, half following the width, half the height.
float ReferenceScale(int width, int height) {
    return std::sqrt(static_cast<float>(width) / 1920.0f * static_cast<float>(height) / 1080.0f);
}

}  // namespace

TEST_F(UiRenderingTest, AnchoredRectanglesKeepTheirCornersAndEdgesAtTwoWindowSizes) {
    Canvas* canvas = MakeCanvas({1920, 1080});
    struct Case {
        const char* name;
        Color color;
        Vector2 anchorMin, anchorMax, position, size;
    };
    const Case cases[] = {
        {"bottom left", Color::red(), {0, 0}, {0, 0}, {300, 200}, {300, 200}},
        {"top right", Color::green(), {1, 1}, {1, 1}, {-300, -400}, {300, 200}},
        {"top edge, stretched", Color::blue(), {0, 1}, {1, 1}, {0, -60}, {-400, 120}},
        {"middle", Color(1, 1, 0), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {240, 240}},
    };
    for (const Case& c : cases) MakeImage(*canvas, c.color, c.anchorMin, c.anchorMax, c.position, c.size, c.name);

    for (auto [width, height] : {std::pair{192, 108}, std::pair{240, 100}}) {
        const FrameImage image = Draw(width, height);
        const float s = ReferenceScale(width, height);
        const float w = static_cast<float>(width) / s, h = static_cast<float>(height) / s;  // the canvas in units
        for (const Case& c : cases) {
            // Where the anchors say, in canvas units from the bottom left, then in pixels.
            const Vector2 low(c.anchorMin.x * w, c.anchorMin.y * h), high(c.anchorMax.x * w, c.anchorMax.y * h);
            const Vector2 size = (high - low) + c.size;
            const Vector2 center = low + (high - low) * 0.5f + c.position;
            const int x0 = static_cast<int>(std::lround((center.x - size.x / 2) * s));
            const int x1 = static_cast<int>(std::lround((center.x + size.x / 2) * s));
            const int y0 = static_cast<int>(std::lround((center.y - size.y / 2) * s));
            const int y1 = static_cast<int>(std::lround((center.y + size.y / 2) * s));
            SCOPED_TRACE(::testing::Message() << c.name << " at " << width << "x" << height << ": pixels " << x0 << ".."
                                              << x1 << " x " << y0 << ".." << y1);
            EXPECT_TRUE(ColorNear(MeanFromBottom(image, x0 + 1, y0 + 1, x1 - 1, y1 - 1), c.color, 0.02f));
            // Just outside each edge is the background.
            EXPECT_TRUE(ColorNear(MeanFromBottom(image, x0 - 2, y0 + 1, x0 - 1, y1 - 1), Color::black(), 0.02f)) << "left";
            EXPECT_TRUE(ColorNear(MeanFromBottom(image, x1 + 1, y0 + 1, x1 + 2, y1 - 1), Color::black(), 0.02f)) << "right";
            if (y0 > 1) {
                EXPECT_TRUE(ColorNear(MeanFromBottom(image, x0 + 1, y0 - 2, x1 - 1, y0 - 1), Color::black(), 0.02f)) << "below";
            }
            if (y1 < height - 1) {
                EXPECT_TRUE(ColorNear(MeanFromBottom(image, x0 + 1, y1 + 1, x1 - 1, y1 + 2), Color::black(), 0.02f)) << "above";
            }
        }
    }
}

TEST_F(UiRenderingTest, NestedRectanglesTurnAndScaleWithTheirTransform) {
    Canvas* canvas = MakeCanvas();
    RectTransform* frame = MakeRect(*canvas, "Frame", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 40});
    frame->transform().SetLocalScale({0.5f, 0.5f, 1});
    // A child at the frame's top right corner: under the half scale it lands 10 pixels from the middle.
    Image* corner = MakeImage(*frame, Color::white(), {1, 1}, {1, 1}, {0, 0}, {8, 8}, "Corner");
    Image* turned = MakeImage(*canvas, Color::red(), {0.5f, 0.5f}, {0.5f, 0.5f}, {-40, 0}, {4, 30}, "Turned");
    turned->transform().SetLocalEulerAngles({0, 0, 90});
    const FrameImage image = Draw();
    Vector2 corners[4];
    corner->rectTransform().GetScreenCorners(corners);
    EXPECT_NEAR(corners[0].x, 64 + 10 - 2, 1e-3f);
    EXPECT_NEAR(corners[2].y, 36 + 10 + 2, 1e-3f);
    EXPECT_TRUE(ColorNear(MeanFromBottom(image, 73, 45, 75, 47), Color::white()));
    // Turned a quarter, the tall bar lies flat: 30 wide, 4 high, around (24, 36).
    const Rect bounds = turned->rectTransform().screenBounds();
    EXPECT_NEAR(bounds.width, 30, 1e-3f);
    EXPECT_NEAR(bounds.height, 4, 1e-3f);
    EXPECT_TRUE(ColorNear(MeanFromBottom(image, 12, 35, 36, 37), Color::red()));
}

TEST_F(UiRenderingTest, CanvasesDrawBySortingOrderAndTreeOrderInside) {
    Canvas* front = MakeCanvas({}, 5, "Front");
    Canvas* back = MakeCanvas({}, 0, "Back");
    MakeImage(*back, Color::red(), {0, 0}, {1, 1}, {}, {});
    MakeImage(*front, Color::blue(), {0, 0}, {0.5f, 1}, {}, {});
    Image* later = MakeImage(*front, Color::green(), {0, 0}, {0.25f, 1}, {}, {});
    (void)later;
    const FrameImage image = Draw();
    EXPECT_TRUE(ColorNear(MeanFromBottom(image, 2, 2, 30, 70), Color::green()));   // the later sibling over the earlier
    EXPECT_TRUE(ColorNear(MeanFromBottom(image, 34, 2, 62, 70), Color::blue()));   // the higher order over the lower
    EXPECT_TRUE(ColorNear(MeanFromBottom(image, 66, 2, 126, 70), Color::red()));
}

TEST_F(UiRenderingTest, TextDrawsWhereItMeasuresForEachAlignment) {
    Canvas* canvas = MakeCanvas();
    Text* label = MakeText(*canvas, "Hamburg", 20, {110, 50});
    struct Case {
        TextAnchor alignment;
        const char* name;
    };
    for (const Case& c : {Case{TextAnchor::MiddleCenter, "centre"}, Case{TextAnchor::MiddleRight, "right"},
                          Case{TextAnchor::UpperCenter, "top"}}) {
        SCOPED_TRACE(c.name);
        label->alignment = c.alignment;
        const FrameImage image = Draw();
        const Rect ink = label->textBounds();
        ASSERT_GT(ink.width, 40);
        Vector2 corners[4] = {};
        const Affine2& toScreen = label->rectTransform().screenMatrix();
        const Vector2 low = toScreen(ink.min()), high = toScreen(ink.max());
        const Rect drawn = LitBounds(image);
        // What drew is where the layout said, to the pixel.
        EXPECT_NEAR(drawn.xMin(), low.x, 1.0f);
        EXPECT_NEAR(drawn.xMax(), high.x, 1.0f);
        EXPECT_NEAR(drawn.yMin(), low.y, 1.0f);
        EXPECT_NEAR(drawn.yMax(), high.y, 1.0f);
        // And where the alignment puts it in its 110 × 50 rectangle around the middle (64, 36).
        label->rectTransform().GetScreenCorners(corners);
        if (c.alignment == TextAnchor::MiddleCenter) {
            EXPECT_NEAR((drawn.xMin() + drawn.xMax()) / 2, 64, 2.0f);
            EXPECT_NEAR((drawn.yMin() + drawn.yMax()) / 2, 36, 4.0f);
        } else if (c.alignment == TextAnchor::MiddleRight) {
            EXPECT_NEAR(drawn.xMax(), corners[2].x, 3.0f);
        } else {
            EXPECT_LT(drawn.yMax(), corners[2].y);
            EXPECT_GT(drawn.yMax(), corners[2].y - 6);
        }
    }
}

TEST_F(UiRenderingTest, ColourTagsColourTheirLettersAndAreNotDrawn) {
    Canvas* canvas = MakeCanvas();
    Text* tagged = MakeText(*canvas, "<color=#FCB628>A</color>", 40, {100, 60});
    const FrameImage withTag = Draw();
    const Rect taggedInk = LitBounds(withTag);
    // The brightest pixels, full coverage inside the letter, are the tag's colour.
    Color brightest;
    for (int y = 0; y < withTag.height; ++y)
        for (int x = 0; x < withTag.width; ++x) {
            const Color c = testing_support::PixelAt(withTag, x, y);
            if (c.r > brightest.r) brightest = c;
        }
    EXPECT_TRUE(ColorNear(brightest, Color(0xFC / 255.0f, 0xB6 / 255.0f, 0x28 / 255.0f), 0.02f));
    // No tag characters: the ink is that of a plain A.
    tagged->text = "A";
    tagged->color = Color::white();
    const Rect plainInk = LitBounds(Draw());
    EXPECT_EQ(taggedInk, plainInk);
    EXPECT_LT(plainInk.width, 40);
}

TEST_F(UiRenderingTest, BrokenTagsAreDrawnAsText) {
    Canvas* canvas = MakeCanvas();
    Text* label = MakeText(*canvas, "<color=#FCB6>A</color>", 12, {124, 40});
    label->horizontalOverflow = HorizontalWrapMode::Overflow;
    const float brokenWidth = LitBounds(Draw()).width;
    label->text = "A";
    EXPECT_GT(brokenWidth, 4 * LitBounds(Draw()).width);
}

namespace {
// The share of a rectangle's pixels a radial fill should light: those whose centre lies in the swept angle
// (degrees anticlockwise from +x, `from` to `to`) seen from the turning point.
float SweptShare(float x0, float y0, float size, engine::Vector2 pivot, float from, float to) {
    int inside = 0, all = 0;
    for (int y = 0; y < static_cast<int>(size); ++y)
        for (int x = 0; x < static_cast<int>(size); ++x) {
            ++all;
            const float dx = x0 + static_cast<float>(x) + 0.5f - pivot.x, dy = y0 + static_cast<float>(y) + 0.5f - pivot.y;
            float angle = std::atan2(dy, dx) * 180.0f / 3.14159265f;
            while (angle < from) angle += 360;
            while (angle >= from + 360) angle -= 360;
            if (angle <= to) ++inside;
        }
    return static_cast<float>(inside) / static_cast<float>(all);
}
}  // namespace

TEST_F(UiRenderingTest, FilledImagesCoverTheirShare) {
    Canvas* canvas = MakeCanvas();
    Image* image = MakeImage(*canvas, Color::white(), {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {60, 60});
    image->type = ImageType::Filled;
    // The square covers pixels 34..94 × 6..66 (from the bottom left). Each case: the turning point and the
    // angles a full fill sweeps, from where it starts, in the direction it turns.
    struct Case {
        const char* name;
        FillMethod method;
        int origin;
        bool clockwise;
        Vector2 pivot;
        float start, sweep;  // sweep < 0: clockwise
    };
    const Case cases[] = {
        {"horizontal from the left", FillMethod::Horizontal, 0, true, {}, 0, 0},
        {"horizontal from the right", FillMethod::Horizontal, 1, true, {}, 0, 0},
        {"vertical from the bottom", FillMethod::Vertical, 0, true, {}, 0, 0},
        {"radial 360 from the bottom, clockwise", FillMethod::Radial360, 0, true, {64, 36}, 270, -360},
        {"radial 360 from the top, anticlockwise", FillMethod::Radial360, 2, false, {64, 36}, 90, 360},
        {"radial 180 about the bottom, clockwise", FillMethod::Radial180, 0, true, {64, 6}, 180, -180},
        {"radial 90 about the bottom left, clockwise", FillMethod::Radial90, 0, true, {34, 6}, 90, -90},
        {"radial 90 about the top right, anticlockwise", FillMethod::Radial90, 2, false, {94, 66}, 180, 90},
    };
    for (const Case& c : cases)
        for (float amount : {0.25f, 0.5f, 1.0f}) {
            SCOPED_TRACE(::testing::Message() << c.name << " at " << amount);
            image->fillMethod = c.method;
            image->fillOrigin = c.origin;
            image->fillClockwise = c.clockwise;
            image->fillAmount = amount;
            const FrameImage picture = Draw();
            float expected = amount;
            if (c.sweep != 0) {
                const float end = c.start + c.sweep * amount;
                expected = SweptShare(34, 6, 60, c.pivot, std::min(c.start, end), std::max(c.start, end));
            }
            EXPECT_NEAR(LitShare(picture, 34, 6, 94, 66), expected, 0.02f);
            EXPECT_EQ(LitShare(picture, 0, 0, 30, 72), 0.0f);
        }
    // A bar from the left fills its left part; from the right, its right.
    image->fillMethod = FillMethod::Horizontal;
    image->fillAmount = 0.5f;
    image->fillOrigin = 0;
    EXPECT_NEAR(LitShare(Draw(), 34, 6, 64, 66), 1.0f, 0.02f);
    image->fillOrigin = 1;
    EXPECT_NEAR(LitShare(Draw(), 64, 6, 94, 66), 1.0f, 0.02f);
    // A dial from the bottom, clockwise, turns towards the left first: a quarter is the bottom-left quarter.
    image->fillMethod = FillMethod::Radial360;
    image->fillOrigin = 0;
    image->fillClockwise = true;
    image->fillAmount = 0.25f;
    EXPECT_NEAR(LitShare(Draw(), 34, 6, 64, 36), 1.0f, 0.03f);
}

TEST_F(UiRenderingTest, CanvasGroupAlphaScalesWhatIsBelowIt) {
    Canvas* canvas = MakeCanvas();
    RectTransform* half = MakeRect(*canvas, "Half", {0, 0}, {1, 1}, {}, {});
    half->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    MakeImage(*half, Color::white(), {0, 0}, {0.5f, 1}, {}, {});
    RectTransform* quarter = MakeRect(*half, "Quarter", {0.5f, 0}, {1, 1}, {}, {});
    quarter->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    MakeImage(*quarter, Color::white(), {0, 0}, {1, 1}, {}, {});
    const FrameImage image = Draw();
    EXPECT_TRUE(ColorNear(MeanFromBottom(image, 4, 10, 60, 70), Color(0.5f, 0.5f, 0.5f), 0.01f));
    EXPECT_TRUE(ColorNear(MeanFromBottom(image, 68, 10, 124, 70), Color(0.25f, 0.25f, 0.25f), 0.01f));
    // A group that ignores its parents' starts again from its own alpha.
    quarter->gameObject().GetComponent<CanvasGroup>()->ignoreParentGroups = true;
    EXPECT_TRUE(ColorNear(MeanFromBottom(Draw(), 68, 10, 124, 70), Color(0.5f, 0.5f, 0.5f), 0.01f));
}

TEST_F(UiRenderingTest, RawImageUvOffsetScrollsItsPicture) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rect = MakeRect(*canvas, "Strip", {0, 0.5f}, {1, 0.5f}, {}, {0, 32});
    auto* strip = rect->gameObject().AddComponent<RawImage>();
    strip->texture = "textures/ui/compass";
    strip->uvRect = {0, 0, 0.25f, 1};
    // How much ink each column holds.
    auto profile = [&] {
        const FrameImage image = Draw();
        std::vector<float> columns(static_cast<std::size_t>(image.width));
        for (int x = 0; x < image.width; ++x)
            for (int y = 20; y < 52; ++y) columns[static_cast<std::size_t>(x)] += ui_test::PixelFromBottom(image, x, y).r;
        return columns;
    };
    const std::vector<float> before = profile();
    strip->uvRect.x = 0.125f;  // half the strip's width on, so the picture moves 64 pixels to the left
    const std::vector<float> after = profile();
    float moved = 0, still = 0, total = 0;
    for (std::size_t x = 0; x + 64 < before.size(); ++x) {
        moved += std::fabs(after[x] - before[x + 64]);
        still += std::fabs(after[x] - before[x]);
        total += before[x + 64];
    }
    ASSERT_GT(total, 10.0f) << "the strip shows ticks";
    EXPECT_LT(moved, total * 0.1f);
    EXPECT_GT(still, total * 0.5f);
}

TEST_F(UiRenderingTest, AtlasSpritesDrawInOneCallWithTheirText) {
    Canvas* canvas = MakeCanvas();
    auto* pistol = LoadAsset<Sprite>("sprites/hud/Pistol");
    auto* grenade = LoadAsset<Sprite>("sprites/hud/Grenade");
    ASSERT_TRUE(pistol && grenade);
    for (int i = 0; i < 6; ++i) {
        Image* image = MakeImage(*canvas, Color::white(), {0, 0}, {0, 0}, {10.0f + 20 * i, 20}, {16, 16});
        image->sprite = i % 2 ? pistol : grenade;
        MakeText(*image, std::to_string(i), 10, {16, 16});
    }
    renderer->Render(world, testing_support::kImageWidth, testing_support::kImageHeight);
    EXPECT_EQ(renderer->LastFrameStats().screenDrawCalls, 1);
}
