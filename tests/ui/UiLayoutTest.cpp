// The interface without drawing: rectangles' places and sizes, canvas scaling, what a screen point hits, rich
// text, and how texts measure, wrap, truncate and fit.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Ui.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// Builds canvases, rectangles, images and texts in code and compares the places, sizes and hits
// they compute with numbers worked out by hand. Nothing is drawn: the only screen is the size
// given to ScreenCapture, 800 × 600, so the middle is (400, 300). That size is shared by the whole
// process, which is why TearDown sets it back. Rectangles are measured against their parents on
// request, so many checks follow a change without a frame in between. The RichText tests need no
// world and use no fixture.
class UiLayoutTest : public testing_support::WorldTest {
protected:
    void SetUp() override { ScreenCapture::SetScreenSize(800, 600); }
    void TearDown() override { ScreenCapture::SetScreenSize(1280, 720); }

    // Has no CanvasScaler, so one canvas unit is one pixel and the tests can give positions as
    // screen pixels.
    Canvas* MakeCanvas(int sortingOrder = 0) {
        GameObject* object = Make("Canvas");
        RectTransform::Of(*object);
        auto* canvas = object->AddComponent<Canvas>();
        canvas->sortingOrder = sortingOrder;
        return canvas;
    }
    // With both anchors on one point, `size` is the rectangle's size. With anchors apart it is
    // added to the distance between them, so a negative value makes the rectangle smaller than
    // that span.
    RectTransform* MakeRect(Component& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 position, Vector2 size,
                            const std::string& name = "Rect") {
        GameObject* object = Make(name);
        object->transform().SetParent(&parent.transform(), false);
        RectTransform& rect = RectTransform::Of(*object);
        rect.anchorMin = anchorMin;
        rect.anchorMax = anchorMax;
        rect.anchoredPosition = position;
        rect.sizeDelta = size;
        return &rect;
    }
    Image* MakeImage(Component& parent, Vector2 position, Vector2 size, const std::string& name) {
        auto* rect = MakeRect(parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size, name);
        return rect->gameObject().AddComponent<Image>();
    }
    Text* MakeText(Component& parent, const std::string& text, int size, Vector2 box) {
        auto* rect = MakeRect(parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, box, "Text");
        auto* label = rect->gameObject().AddComponent<Text>();
        label->text = text;
        label->fontSize = size;
        return label;
    }
    // The graphic a pointer at this screen point would hit, or null where there is none.
    Graphic* HitAt(float x, float y) { return UiSystem::Of(world).Raycast({x, y}); }
};

}  // namespace

TEST_F(UiLayoutTest, LocalPositionIsThePivotFromTheParentsPivot) {
    Canvas* canvas = MakeCanvas();
    // An arm of a crosshair: anchored in the middle, so its local position is its anchored position.
    RectTransform* arm = MakeRect(*canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {4, 20});
    arm->SetLocalPosition({0, 96, 0});
    EXPECT_EQ(arm->anchoredPosition, Vector2(0, 96));
    // Anchored to the bottom-left corner of an 800 × 600 canvas, the same local position is far from its anchors.
    RectTransform* corner = MakeRect(*canvas, {0, 0}, {0, 0}, {10, 10}, {20, 20});
    // The corner lies at (-400, -300) from the canvas's middle; 10 further in on both axes gives
    // (-390, -290).
    EXPECT_EQ(corner->localPosition(), Vector3(-390, -290, 0));
    corner->SetLocalPosition({0, 96, 0});
    // Setting the local position is turned back into an offset from the anchors: 0 + 400 and 96 +
    // 300.
    EXPECT_EQ(corner->anchoredPosition, Vector2(400, 396));
    EXPECT_EQ(corner->localPosition(), Vector3(0, 96, 0));
}

TEST_F(UiLayoutTest, StretchedAnchorsFollowTheParentsSize) {
    Canvas* canvas = MakeCanvas();
    RectTransform* bar = MakeRect(*canvas, {0, 1}, {1, 1}, {0, -30}, {-40, 60});  // a top bar 20 in from each side
    // 800 wide less 40 is 760. The rectangle is given around its own pivot in the middle, hence
    // -380 and -30.
    EXPECT_EQ(bar->rect(), Rect(-380, -30, 760, 60));
    ScreenCapture::SetScreenSize(1000, 500);
    // The new screen size counts at once, without a frame: 1000 - 40 = 960.
    EXPECT_EQ(bar->rect(), Rect(-480, -30, 960, 60));
    bar->SetSizeWithCurrentAnchors(0, 500);
    EXPECT_EQ(bar->rect().width, 500);
    // The anchors stay stretched over 1000, so a width of 500 is stored as 500 - 1000 = -500.
    EXPECT_EQ(bar->sizeDelta.x, -500);
}

TEST_F(UiLayoutTest, ScalersFollowWidthHeightOrBoth) {
    struct Case {
        CanvasScaleMode mode;
        float match;
        int width, height;
        float scale;
    };
    // The reference is 1920 × 1080. At a match of 0.5 the two ratios are blended by multiplying,
    // not averaging: 960 / 1920 = 0.5 and 2160 / 1080 = 2 give √(0.5 × 2) = 1, where a plain
    // average would give 1.25.
    const Case cases[] = {
        {CanvasScaleMode::ScaleWithScreenSize, 0, 960, 1080, 0.5f},   // width half the reference's
        {CanvasScaleMode::ScaleWithScreenSize, 1, 960, 1080, 1.0f},   // height the reference's
        {CanvasScaleMode::ScaleWithScreenSize, 0.5f, 960, 2160, 1.0f},  // half and double cancel
        {CanvasScaleMode::ScaleWithScreenSize, 0.5f, 1280, 720, 2.0f / 3.0f},
        {CanvasScaleMode::ConstantPixelSize, 0.5f, 1280, 720, 1.5f},
    };
    GameObject* object = Make("Canvas");
    auto* scaler = object->AddComponent<CanvasScaler>();
    auto* canvas = object->AddComponent<Canvas>();
    // Set for every row, though just the ConstantPixelSize one may use it; the others must come
    // out as if it were not there.
    scaler->scaleFactor = 1.5f;
    for (const Case& c : cases) {
        scaler->uiScaleMode = c.mode;
        scaler->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->ScaleFactorFor(c.width, c.height), c.scale, 1e-5f) << c.width << "x" << c.height;
    }
    scaler->SetEnabled(false);
    EXPECT_EQ(canvas->ScaleFactorFor(1280, 720), 1.0f) << "without its scaler, one pixel a unit";
}

TEST_F(UiLayoutTest, RaycastsFindTheTopmostTargetThatBlocks) {
    // The higher sorting order is in front, so anything hit on the second canvas hides the floor.
    Canvas* back = MakeCanvas(0);
    Canvas* front = MakeCanvas(1);
    Image* floor = MakeImage(*back, {}, {400, 400}, "Floor");
    Image* lower = MakeImage(*front, {}, {100, 100}, "Lower");
    Image* upper = MakeImage(*front, {20, 0}, {100, 100}, "Upper");  // a later sibling: over the lower
    // Across the middle, Floor covers x 200 to 600, Lower 350 to 450 and Upper 370 to 470. So 400
    // lies on all three, 360 misses Upper, and 250 is on Floor alone.
    EXPECT_EQ(HitAt(400, 300), upper);
    EXPECT_EQ(HitAt(360, 300), lower);
    EXPECT_EQ(HitAt(250, 300), floor);
    EXPECT_EQ(HitAt(10, 10), nullptr);

    // Stays off for the rest of the test, so Upper is out of the way for the checks below.
    upper->raycastTarget = false;
    EXPECT_EQ(HitAt(400, 300), lower) << "not a raycast target";
    auto* group = lower->gameObject().AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    // The changed group gets a frame before the question; raycastTarget and SetActive are asked
    // about straight away.
    Step();
    EXPECT_EQ(HitAt(400, 300), floor) << "a group that lets pointers through";
    // Blocks again, so that the next miss can come only from the object being inactive.
    group->blocksRaycasts = true;
    lower->gameObject().SetActive(false);
    EXPECT_EQ(HitAt(400, 300), floor) << "an inactive object";

    // A mask clips what it holds, for pointers as for drawing.
    RectTransform* window = MakeRect(*front, {0.5f, 0.5f}, {0.5f, 0.5f}, {-150, 0}, {40, 40}, "Window");
    window->gameObject().AddComponent<RectMask2D>();
    GameObject* inside = Make("Inside");
    inside->transform().SetParent(&window->transform(), false);
    // Inside covers x 150 to 350, far more than its parent Window, which covers 230 to 270.
    RectTransform::Of(*inside).sizeDelta = {200, 200};
    Image* clipped = inside->AddComponent<Image>();
    Step();
    EXPECT_EQ(HitAt(250, 300), clipped);
    // On Inside but out of Window. It is also Floor's own left edge, so an edge counts as hit.
    EXPECT_EQ(HitAt(200, 300), floor) << "outside the mask";
}

TEST(RichText, TagsAreReadOnlyWhenWellFormedAndClosedInOrder) {
    struct Case {
        const char* text;
        const char* drawn;
    };
    const Case cases[] = {
        {"<color=#FCB628>A</color>", "A"},
        {"TO PICK UP <color=#FCB628>AMMO</color>", "TO PICK UP AMMO"},
        {"<b><i>x</i></b>", "x"},
        {"<color=red>r</color><size=20>s</size>", "rs"},
        {"<color=#FCB628AA>a</color>", "a"},
        {"<color=#FCB6>A</color>", "<color=#FCB6>A</color>"},      // a broken colour
        {"<color=nosuch>A</color>", "<color=nosuch>A</color>"},    // an unknown name
        {"<b>left open", "<b>left open"},
        {"closed </b> alone", "closed </b> alone"},
        {"<b><i>crossed</b></i>", "<b>crossed</b>"},               // </b> closes no <b>: text, and so is <b>
        {"<size=0>z</size>", "<size=0>z</size>"},
        {"<u>unknown</u>", "<u>unknown</u>"},
        {"a < b > c", "a < b > c"},
        {"<", "<"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(StripRichText(c.text), c.drawn) << c.text;

    std::vector<RichTextChar> chars;
    std::vector<RichTextStyle> styles;
    // Leaves the four letters a, b, c and d. Each holds an index into `styles`: plain, coloured,
    // coloured and bold, then plain again.
    ParseRichText("a<color=#FCB628>b<b>c</b></color>d", true, chars, styles);
    ASSERT_EQ(chars.size(), 4u);
    EXPECT_FALSE(styles[chars[0].style].hasColor);
    EXPECT_TRUE(styles[chars[1].style].hasColor);
    EXPECT_EQ(styles[chars[1].style].color, Color(0xFC / 255.0f, 0xB6 / 255.0f, 0x28 / 255.0f));
    EXPECT_TRUE(styles[chars[2].style].bold && styles[chars[2].style].hasColor);
    EXPECT_FALSE(styles[chars[3].style].hasColor || styles[chars[3].style].bold);
    ParseRichText("<b>x</b>", false, chars, styles);
    // 3 + 1 + 4 characters. The vectors still held the last text's four, so parsing replaces what
    // is in them.
    EXPECT_EQ(chars.size(), 8u) << "without rich text the tags are text";
}

TEST(RichText, TextsAreUtf8AndMalformedBytesReadAsReplacementCharacters) {
    std::vector<RichTextChar> chars;
    std::vector<RichTextStyle> styles;
    // Sequences of two, three and four bytes. The literal is split after \x9F because a hex escape
    // takes in every hex digit that follows, and the "e" would become part of it.
    ParseRichText("Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x94 \xF0\x9F\x98\x80", true, chars, styles);
    std::u32string decoded;
    for (const RichTextChar& c : chars) decoded += c.codepoint;
    EXPECT_EQ(decoded, U"Grüße — 😀");
    ParseRichText("a\xFF" "b\xC3", true, chars, styles);  // a stray byte, and a sequence cut short
    decoded.clear();
    for (const RichTextChar& c : chars) decoded += c.codepoint;
    // One replacement character for each fault, and the letters around them survive.
    EXPECT_EQ(decoded, U"a\uFFFDb\uFFFD");
    ParseRichText("\xC0\xAF", true, chars, styles);  // an overlong '/'
    // Read carelessly, these two bytes would give 0x2F. The check is on the first character,
    // leaving open how many replacements there are.
    EXPECT_EQ(chars.front().codepoint, 0xFFFDu);
}

TEST_F(UiLayoutTest, TextsKernWrapTruncateAndFit) {
    Canvas* canvas = MakeCanvas();
    Text* label = MakeText(*canvas, "AV", 40, {400, 100});
    const float kerned = label->preferredWidth();
    label->text = "A";
    const float a = label->preferredWidth();
    label->text = "V";
    // Kerning pulls the pair together, so "AV" measured as one text is narrower than its letters
    // measured singly.
    EXPECT_LT(kerned, a + label->preferredWidth()) << "A and V sit closer than apart";

    // Wrapped at its width: more lines, taller; never wider than the box.
    label->text = "one two three four five six seven eight nine ten";
    label->fontSize = 20;
    label->rectTransform().sizeDelta = {120, 400};
    const float wrapped = label->preferredHeight();
    // More than four times the font size, so the text has broken into several lines.
    EXPECT_GT(wrapped, 20.0f * 4);
    EXPECT_LE(label->textBounds().width, 120.0f);
    label->horizontalOverflow = HorizontalWrapMode::Overflow;
    // Less than one and a half times the font size: a single line again, which then has to run
    // past the 120 wide box.
    EXPECT_LT(label->preferredHeight(), 30.0f);
    EXPECT_GT(label->textBounds().width, 120.0f);

    // Truncated: only whole lines that fit are drawn.
    label->horizontalOverflow = HorizontalWrapMode::Wrap;
    label->rectTransform().sizeDelta = {120, 50};
    const Rect truncated = label->textBounds();
    EXPECT_LE(truncated.height, 50.0f);
    // Higher than the font size, so at least one line is left; truncating must not drop
    // everything.
    EXPECT_GT(truncated.height, 20.0f);
    label->verticalOverflow = VerticalWrapMode::Overflow;
    // The box is unchanged, but all lines count now, including those below it.
    EXPECT_GT(label->textBounds().height, 50.0f);

    // Best fit: the largest size between the bounds that fits, the smallest when none does.
    label->verticalOverflow = VerticalWrapMode::Truncate;
    label->resizeTextForBestFit = true;
    label->resizeTextMinSize = 6;
    label->resizeTextMaxSize = 60;
    // At size 20 the wrapped text was over 80 high, so a 50 high box needs something smaller, yet
    // more than the minimum of 6.
    const int fitted = label->fontSizeUsed();
    EXPECT_GT(fitted, 6);
    EXPECT_LT(fitted, 20);
    label->rectTransform().sizeDelta = {120, 400};
    // The same width with more height allows a larger size. Nothing has to be reset for the size
    // to be worked out again.
    EXPECT_GT(label->fontSizeUsed(), fitted);
    label->rectTransform().sizeDelta = {10, 2};
    EXPECT_EQ(label->fontSizeUsed(), 6);
}
