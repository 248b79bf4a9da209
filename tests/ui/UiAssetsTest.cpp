// The interface's files: sprites measure their textures when read and refuse what does not fit them, fonts must be
// fonts, and what cannot be had at draw time shows: a checkered picture for a missing texture, boxes for texts
// without a font.
#include <gtest/gtest.h>

#include <fstream>

#include "data/TempDir.h"
#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "support/RenderTestSupport.h"
#include "ui/UiTestSupport.h"

using namespace engine;
using testing_support::ColorNear;

namespace {

// Writes small asset files into a temporary folder, loads them through the world's AssetStore, and
// checks either the joined error text or the object that came back. UseTestFolder has to run
// before a load that should see those files; Write only puts them on disk. The last two tests
// instead draw a frame with an asset out of reach and look at both the picture and the count of
// logged errors. The asset folders are process-wide settings, so TearDown puts them back for the
// next test.
class UiAssetsTest : public ui_test::UiTest {
protected:
    tarrow_test::TempDir folder;

    // Files are read from a folder of the test's own (the build's generated pictures and fonts still behind it).
    void UseTestFolder() { AssetStore::SetFolder(folder.path()); }
    void TearDown() override {
        AssetStore::SetFolder({});
        SetGeneratedAssetFolder({});
        UiTest::TearDown();
    }
    // Parent folders are made first because ofstream creates none. The stream is a temporary, so
    // the file is flushed and closed when the statement ends and can be loaded right after.
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((folder / path).parent_path());
        std::ofstream(folder / path, std::ios::binary) << text;
    }
    // Loads the path, extension included, and joins the errors one to a line. An empty result
    // means the load reported nothing.
    std::string ErrorsOf(const std::string& path) {
        DataErrors errors;
        world.GetSubsystem<AssetStore>().LoadAsset(path, errors);
        std::string all;
        for (const DataError& error : errors) all += error.ToString() + "\n";
        return all;
    }
};

}  // namespace

TEST_F(UiAssetsTest, SpritesMeasureTheirTexturesAndRefuseWhatDoesNotFit) {
    struct Case {
        // The members of the "fields" object without its braces, which the loop adds.
        const char* fields;
        const char* error;  // "" when it loads
    };
    UseTestFolder();
    const Case cases[] = {
        {R"("texture": "textures/ui/hud", "rect": {"x": 4, "y": 4, "width": 64, "height": 64}, "border": [8, 8, 8, 8])", ""},
        {R"("texture": "textures/ui/compass")", ""},
        {R"("texture": "textures/ui/nothing")", "sprite texture \"textures/ui/nothing\": no image"},
        {R"("texture": "textures/ui/hud", "rect": {"x": 500, "y": 0, "width": 64, "height": 64})", "reaches outside textures/ui/hud.png"},
        {R"("texture": "textures/ui/hud", "rect": {"x": 0, "y": 0, "width": 20, "height": 20}, "border": [12, 0, 12, 0])",
         "its border"},
        {R"("rect": {"x": 0, "y": 0, "width": 20, "height": 20})", "names no texture"},
    };
    // Numbers good and bad cases alike, so the files are Good0, Good1, Bad2 and so on. Reordering
    // the table changes which sprite Good1 is below.
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = std::string("sprites/") + (*c.error ? "Bad" : "Good") + std::to_string(n++) + ".json";
        Write(path, std::string(R"({"type": "Sprite", "fields": {)") + c.fields + "}}");
        const std::string errors = ErrorsOf(path);
        if (!*c.error) {
            EXPECT_EQ(errors, "") << c.fields;
            continue;
        }
        EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        EXPECT_NE(errors.find(path), std::string::npos) << "the error names the file: " << errors;
    }
    // The second table entry, the compass without a rect, asked for here without its extension.
    auto* whole = Assets::Load<Sprite>("sprites/Good1");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->rect, Rect(0, 0, 1440, 64)) << "no rect: the whole picture";
    EXPECT_EQ(whole->uv(), Rect(0, 0, 1, 1));
}

TEST_F(UiAssetsTest, AFontFreeTypeCannotReadIsRefusedNamingTheFile) {
    UseTestFolder();
    // The name says font and the bytes do not, so the refusal has to come from reading the
    // content.
    Write("fonts/Broken.ttf", "this is no font");
    const std::string errors = ErrorsOf("fonts/Broken.ttf");
    EXPECT_NE(errors.find("fonts/Broken.ttf: not a font FreeType can read"), std::string::npos) << errors;
    auto* font = Assets::Load<Font>(Font::kDefaultFont);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->familyName(), "DejaVu Sans");
}

TEST_F(UiAssetsTest, AMissingTextureDrawsACheckeredPlaceholder) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rect = MakeRect(*canvas, "Picture", {0, 0}, {1, 1}, {}, {});
    rect->gameObject().AddComponent<RawImage>()->texture = "textures/ui/not_there";
    // Set up before drawing, since the error is logged while the frame is drawn.
    LogCapture log;
    const FrameImage image = Draw();
    EXPECT_EQ(log.Count("textures/ui/not_there", LogLevel::Error), 1);
    // Magenta and black squares: half magenta on average.
    EXPECT_TRUE(ColorNear(ui_test::MeanFromBottom(image, 0, 0, 64, 64), Color(0.5f, 0, 0.5f), 0.08f));
}

TEST_F(UiAssetsTest, TextsWithoutAFontDrawBoxes) {
    // Nothing creates this subfolder, so a font looked up there is not found.
    SetGeneratedAssetFolder(folder / "nothing here");  // the build's fonts out of reach
    Canvas* canvas = MakeCanvas();
    Text* label = MakeText(*canvas, "ABC", 30, {120, 60});
    LogCapture log;
    const FrameImage image = Draw();
    EXPECT_EQ(log.Count(Font::kDefaultFont, LogLevel::Error), 1) << "said once";
    const Rect ink = ui_test::LitBounds(image);
    // At size 30 this asks for more than 10 pixels a letter on average, so one box standing for
    // the whole text would be too narrow.
    EXPECT_GT(ink.width, 30.0f) << "three boxes";
    EXPECT_GT(ink.height, 15.0f);
    EXPECT_EQ(label->textBounds().width > 0, true);
    // A second frame under the same capture: the count staying at 1 shows the error is not
    // repeated per frame.
    Draw();
    EXPECT_EQ(log.Count(Font::kDefaultFont, LogLevel::Error), 1);
}
