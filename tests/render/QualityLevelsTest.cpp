// The quality levels file: the shipped levels, the faults a file can have, and a broken file keeping the levels.
#include <gtest/gtest.h>

#include "data/DataTestTypes.h"
#include "data/TempDir.h"
#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "engine/particles/Particles.h"
#include "engine/render/QualitySettings.h"

#include <cmath>

namespace {

using engine::QualitySettings;

// The levels are process-wide: each test puts back what it found.
class QualityLevelsTest : public ::testing::Test {
protected:
    // These initialisers run as the fixture is built, ahead of the test body, so they hold the
    // state from before the test's first load.
    std::vector<engine::QualityLevel> before = QualitySettings::levels();
    int level = QualitySettings::GetQualityLevel();
    float renderScale = QualitySettings::renderScaleSetting();
    // The order matters. Use replaces the levels and picks a start level by itself, so the index
    // has to be set after it, when the old list is back and the index means the same level again.
    // The render scale setting is separate from the levels and is put back on its own; a value of
    // 0 means it follows the level.
    ~QualityLevelsTest() override {
        engine::QualityLevels restore;
        restore.levels = before;
        QualitySettings::Use(restore);
        QualitySettings::SetQualityLevel(level);
        QualitySettings::SetRenderScale(renderScale);
    }
};

TEST_F(QualityLevelsTest, TheShippedLevelsAreReadFromTheirFileAndAnEditedFileDecides) {
    engine::AssetStore::SetFolder(TARROW_ASSET_DIR);
    ASSERT_TRUE(QualitySettings::LoadFromAssets());
    // The folder is needed only for the read: the levels just loaded stay in use after it is
    // reset.
    engine::AssetStore::SetFolder({});
    EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Low", "Medium", "High", "Mobile"}));
    EXPECT_EQ(QualitySettings::current().name, "High") << "the file's start level";
    EXPECT_EQ(QualitySettings::levels()[0].shadowResolution, 512);
    EXPECT_EQ(QualitySettings::levels()[2].antiAliasing, 4);
    EXPECT_EQ(QualitySettings::current().renderScale, 1.0f) << "a level that names none draws at the window's size";
    EXPECT_TRUE(QualitySettings::current().DrawsImageEffect("Hidden/Invert")) << "and keeps every image effect";
    // Mobile: a smaller picture, half the particles, no image effects but the blood and the lens.
    const engine::QualityLevel& mobile = QualitySettings::levels()[3];
    EXPECT_EQ(mobile.renderScale, 0.75f);
    EXPECT_EQ(mobile.particleScale, 0.5f);
    EXPECT_TRUE(mobile.DrawsImageEffect("Hidden/BloodSplashEffect"));
    EXPECT_TRUE(mobile.DrawsImageEffect("Hidden/LensDistortion"));
    EXPECT_FALSE(mobile.DrawsImageEffect("Hidden/Invert"));
    // The engine's own levels, standing in until the file is read, are the same.
    EXPECT_EQ(before.size(), 4u);
    // The fixture took this list before the load above, so it shows the engine's own levels as
    // long as every earlier test in the process has put them back.
    EXPECT_EQ(before.back().name, "Mobile");
    EXPECT_EQ(before.back().imageEffects, mobile.imageEffects);

    tarrow_test::TempDir dir;
    // LoadFromAssets is called below without another SetFolder, so this object is what points the
    // asset store at the temporary folder.
    tarrow_test::AssetFolder assets{dir / "assets"};
    // The start level is the first of the two on purpose: without a startLevel the last one would
    // be chosen, and the checks below could not tell that the field was read.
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
    // The fields text goes inside the file's "fields" object, and the error is a piece of the
    // message that must be logged for it.
    struct Case {
        const char* fields;
        const char* error;
    };
    // Each entry holds one fault, and the expected text begins with the path to the faulty value,
    // counting from 0. With two levels named "A" the second is blamed, hence
    // /fields/levels/1/name. Entries that give only a path leave the wording of the message open.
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
        {R"("levels": [{"name": "A", "renderScale": 0.1}])", "/fields/levels/0/renderScale: a render scale is from 0.25 to 1"},
        {R"("levels": [{"name": "A", "particleScale": 2}])", "/fields/levels/0/particleScale: a particle scale is from 0 to 1"},
        {R"("levels": [{"name": "A", "imageEffects": [""]}])", "/fields/levels/0/imageEffects/0: an image effect is named"},
        {R"("levels": [{"name": "A", "bloom": 1}])", "unknown field \"bloom\""},
    };
    tarrow_test::TempDir dir;
    tarrow_test::AssetFolder assets{dir / "assets"};
    // Taken once, before the first broken file, so a level slipping in from any case shows up in
    // that case's comparison and in those after it.
    const std::vector<std::string> names = QualitySettings::names();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // The first case becomes {"type": "QualityLevels", "fields": {"levels": []}}. The opening
        // piece is made a std::string because two plain literals cannot be joined with +.
        assets.Write("data/QualityLevels.json", std::string(R"({"type": "QualityLevels", "fields": {)") + c.fields + "}}");
        // A new capture for each case starts the counts at zero, so exactly one error must name
        // the file and exactly one must carry the fault.
        engine::LogCapture log;
        EXPECT_FALSE(QualitySettings::LoadFromAssets());
        EXPECT_EQ(log.Count("data/QualityLevels.json", engine::LogLevel::Error), 1);
        EXPECT_EQ(log.Count(c.error, engine::LogLevel::Error), 1);
        EXPECT_EQ(QualitySettings::names(), names) << "the levels stay";
    }
    // With the file gone the load has to fail as well, again leaving the levels that were there
    // before the loop.
    std::filesystem::remove(assets.root() / "data/QualityLevels.json");
    engine::LogCapture log;
    EXPECT_FALSE(QualitySettings::LoadFromAssets());
    EXPECT_TRUE(log.Contains("data/QualityLevels.json")) << "a missing file is named";
    EXPECT_EQ(QualitySettings::names(), names);
}

TEST_F(QualityLevelsTest, TheRenderScaleSettingOverridesTheLevelsAndRefusesNonsense) {
    engine::QualityLevels file;
    // Only the names are given, so "Full" keeps the default scales of 1, which the last checks of
    // this test rely on.
    file.levels = {{"Full"}, {"Small"}};
    file.levels[1].renderScale = 0.5f;
    file.levels[1].particleScale = 0.25f;
    QualitySettings::Use(file);
    // This holds only while the render scale setting is 0; any other setting would hide the
    // level's 0.5.
    EXPECT_EQ(QualitySettings::renderScale(), 0.5f) << "the last level is the start level";
    EXPECT_EQ(engine::ParticleSystem::qualityShare(), 0.25f) << "the particle share follows the level";
    ASSERT_TRUE(QualitySettings::SetRenderScale(0.8f));
    EXPECT_EQ(QualitySettings::renderScale(), 0.8f);
    engine::LogCapture log;
    // NaN is in the list because every ordered comparison with it is false: a check written as
    // "below the minimum or above the maximum" would let it through. Each of the four values must
    // log one warning.
    for (float nonsense : {0.1f, 1.5f, -1.0f, std::nanf("")}) EXPECT_FALSE(QualitySettings::SetRenderScale(nonsense));
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 4);
    EXPECT_EQ(QualitySettings::renderScale(), 0.8f) << "the setting stays";
    // 0 lies outside the range of scales but is accepted, as it takes the override away. With 0.8
    // still set, switching to "Full" would go on giving 0.8 instead of 1.
    ASSERT_TRUE(QualitySettings::SetRenderScale(0));
    ASSERT_TRUE(QualitySettings::SetQualityLevel("Full"));
    EXPECT_EQ(QualitySettings::renderScale(), 1.0f) << "0 follows the level again";
    EXPECT_EQ(engine::ParticleSystem::qualityShare(), 1.0f);
}

}  // namespace
