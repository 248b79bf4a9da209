// The quality levels file: the shipped levels, the faults a file can have, and a broken file keeping the levels.
#include <gtest/gtest.h>

#include "data/DataTestTypes.h"
#include "data/TempDir.h"
#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "engine/render/QualitySettings.h"

namespace {

using engine::QualitySettings;

// The levels are process-wide: each test puts back what it found.
class QualityLevelsTest : public ::testing::Test {
protected:
    std::vector<engine::QualityLevel> before = QualitySettings::levels();
    int level = QualitySettings::GetQualityLevel();
    ~QualityLevelsTest() override {
        engine::QualityLevels restore;
        restore.levels = before;
        QualitySettings::Use(restore);
        QualitySettings::SetQualityLevel(level);
    }
};

TEST_F(QualityLevelsTest, TheShippedLevelsAreReadFromTheirFileAndAnEditedFileDecides) {
    engine::AssetStore::SetFolder(TARROW_ASSET_DIR);
    ASSERT_TRUE(QualitySettings::LoadFromAssets());
    engine::AssetStore::SetFolder({});
    EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Low", "Medium", "High"}));
    EXPECT_EQ(QualitySettings::current().name, "High") << "the file's start level";
    EXPECT_EQ(QualitySettings::levels()[0].shadowResolution, 512);
    EXPECT_EQ(QualitySettings::levels()[2].antiAliasing, 4);

    tarrow_test::TempDir dir;
    tarrow_test::AssetFolder assets{dir / "assets"};
    assets.Write("data/QualityLevels.json", R"({"type": "QualityLevels", "fields": {"levels": [
        {"name": "Fast", "shadowResolution": 0, "shadowDistance": 10},
        {"name": "Pretty", "shadowResolution": 4096, "shadowDistance": 120, "antiAliasing": 8}], "startLevel": "Fast"}})");
    ASSERT_TRUE(QualitySettings::LoadFromAssets());
    EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Fast", "Pretty"}));
    EXPECT_EQ(QualitySettings::current().shadowResolution, 0) << "no shadows at the start level";
    EXPECT_TRUE(QualitySettings::SetQualityLevel("Pretty"));
    EXPECT_EQ(QualitySettings::current().antiAliasing, 8);
}

TEST_F(QualityLevelsTest, ABrokenFileIsRefusedWithItsFaultAndTheLevelsStay) {
    struct Case {
        const char* fields;
        const char* error;
    };
    const Case cases[] = {
        {R"("levels": [])", "/fields/levels: a levels file lists at least one level"},
        {R"("levels": [{"name": "A"}, {"name": "A"}])", "/fields/levels/1/name: level \"A\" is listed twice"},
        {R"("levels": [{"name": ""}])", "/fields/levels/0/name: a level needs a name"},
        {R"("levels": [{"name": "A", "shadowResolution": 1000}])", "/fields/levels/0/shadowResolution: a shadow resolution is 0"},
        {R"("levels": [{"name": "A", "shadowDistance": 0}])", "/fields/levels/0/shadowDistance: a shadow distance is above 0"},
        {R"("levels": [{"name": "A", "antiAliasing": 3}])", "/fields/levels/0/antiAliasing: anti-aliasing is 0, 2, 4 or 8"},
        {R"("levels": [{"name": "A", "textureLimit": 9}])", "/fields/levels/0/textureLimit"},
        {R"("levels": [{"name": "A", "anisotropicFiltering": 0}])", "/fields/levels/0/anisotropicFiltering: anisotropic"},
        {R"("levels": [{"name": "A", "anisotropicFiltering": 32}])", "/fields/levels/0/anisotropicFiltering"},
        {R"("levels": [{"name": "A"}], "startLevel": "B")", "/fields/startLevel: \"startLevel\" names no level"},
        {R"("levels": [{"name": "A", "bloom": 1}])", "unknown field \"bloom\""},
    };
    tarrow_test::TempDir dir;
    tarrow_test::AssetFolder assets{dir / "assets"};
    const std::vector<std::string> names = QualitySettings::names();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        assets.Write("data/QualityLevels.json", std::string(R"({"type": "QualityLevels", "fields": {)") + c.fields + "}}");
        engine::LogCapture log;
        EXPECT_FALSE(QualitySettings::LoadFromAssets());
        EXPECT_EQ(log.Count("data/QualityLevels.json", engine::LogLevel::Error), 1);
        EXPECT_EQ(log.Count(c.error, engine::LogLevel::Error), 1);
        EXPECT_EQ(QualitySettings::names(), names) << "the levels stay";
    }
    std::filesystem::remove(assets.root() / "data/QualityLevels.json");
    engine::LogCapture log;
    EXPECT_FALSE(QualitySettings::LoadFromAssets());
    EXPECT_TRUE(log.Contains("data/QualityLevels.json")) << "a missing file is named";
    EXPECT_EQ(QualitySettings::names(), names);
}

}  // namespace
