// Gameplay settings ranges, the manager's forwarding, and the scene singleton rules.
#include <gtest/gtest.h>

#include <cmath>

#include "data/DataTestTypes.h"
#include "data/TempDir.h"
#include "engine/data/Data.h"
#include "game/core/LazySingleton.h"
#include "game/core/managers/GameplayManager.h"
#include "support/WorldFixture.h"

using namespace engine;
using Tarrow::Core::Managers::ActionMode;
using Tarrow::Core::Managers::GameplayManager;
using Tarrow::Core::Managers::GameplaySettings;

// Each number goes to both setters, which have different ranges: 0.1 to 10 for sensitivity and 50
// to 90 for field of view. So 75 is held to 10 in one and kept in the other. NaN fits no range and
// yields the defaults, 1 and 75.
TEST(GameplaySettingsRanges, SettersAndReadsClamp) {
    struct Case {
        float set, sensitivity, fieldOfView;
    };
    for (Case c : {Case{0.0f, 0.1f, 50.0f}, Case{120.0f, 10.0f, 90.0f}, Case{5.0f, 5.0f, 50.0f},
                   Case{75.0f, 10.0f, 75.0f}, Case{NAN, 1.0f, 75.0f}}) {
        GameplaySettings settings;
        settings.SetOverallMouseSensitivity(c.set);
        settings.SetFieldOfView(c.set);
        EXPECT_FLOAT_EQ(settings.m_OverallMouseSensitivity, c.sensitivity) << c.set;
        EXPECT_FLOAT_EQ(settings.m_FieldOfView, c.fieldOfView) << c.set;
    }
    GameplaySettings fromFile;  // a value stored out of range reads within it
    // Writing the fields directly bypasses the setters, as loading would, so the reads have to
    // clamp on their own.
    fromFile.m_OverallMouseSensitivity = 0.0f;
    fromFile.m_FieldOfView = 120.0f;
    EXPECT_FLOAT_EQ(fromFile.OverallMouseSensitivity(), 0.1f);
    EXPECT_FLOAT_EQ(fromFile.FieldOfView(), 90.0f);
}

class GameplayManagerTest : public testing_support::WorldTest {};

TEST_F(GameplayManagerTest, ForwardsTheSettingsAndStartsAlive) {
    auto settings = std::make_shared<GameplaySettings>();
    settings->SetAimStyle(ActionMode::Hold);
    settings->SetOverallMouseSensitivity(2.5f);
    settings->SetInvertVerticalAxis(true);
    world.AddAsset(settings);
    auto* manager = Make("Managers")->AddComponent<GameplayManager>();
    // The manager is given a raw pointer; the local shared pointer keeps the settings alive for
    // the whole test.
    manager->m_GameplaySettings = settings.get();
    EXPECT_FALSE(manager->IsDead());
    EXPECT_EQ(manager->AimStyle(), ActionMode::Hold);
    // Crouch style and field of view were never set above, so these reads show the defaults
    // passing through the manager.
    EXPECT_EQ(manager->CrouchStyle(), ActionMode::Toggle);
    EXPECT_FLOAT_EQ(manager->OverallMouseSensitivity(), 2.5f);
    EXPECT_TRUE(manager->InvertVerticalAxis());
    EXPECT_FLOAT_EQ(manager->FieldOfView(), 75.0f);
    EXPECT_EQ(manager->Bindings(), nullptr);
    manager->SetIsDead(true);
    // Reading the flag back through Instance also proves that adding the component registered it.
    EXPECT_TRUE(GameplayManager::Instance()->IsDead());
}

TEST_F(GameplayManagerTest, MissingSettingsReadAsDefaultsAndAreReportedOnce) {
    auto* manager = Make("Managers")->AddComponent<GameplayManager>();
    LogCapture log;
    EXPECT_FLOAT_EQ(manager->OverallMouseSensitivity(), 1.0f);
    EXPECT_EQ(manager->SprintStyle(), ActionMode::Toggle);
    // Two reads without settings leave a single error, so the report is made once per manager
    // rather than once per read.
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
}

TEST_F(GameplayManagerTest, TheLaterInstanceReplacesTheEarlierAndLeavesNoneWhenDestroyed) {
    auto* first = Make("First")->AddComponent<GameplayManager>();
    EXPECT_EQ(GameplayManager::Instance(), first);
    auto* second = Make("Second")->AddComponent<GameplayManager>();
    EXPECT_EQ(GameplayManager::Instance(), second);
    Object::Destroy(&second->gameObject());
    // Destroy is deferred, so the object has to be stepped away before the instance is cleared.
    Step();
    EXPECT_EQ(GameplayManager::Instance(), nullptr);  // no fall-back to the first
    auto* third = Make("Third")->AddComponent<GameplayManager>();
    Object::Destroy(&first->gameObject());  // an unregistered one leaves the instance alone
    Step();
    EXPECT_EQ(GameplayManager::Instance(), third);
    world.Quit();
    EXPECT_EQ(GameplayManager::Instance(), nullptr);
}

TEST_F(GameplayManagerTest, ShippedSettingsLoadWithinTheirRanges) {
    auto* settings = Assets::Load<GameplaySettings>("data/GameplaySettings.json");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->name, "GameplaySettings");
    // The left side is the stored field and the right side the clamped read. They are equal only
    // if the file's value already lies within its range.
    EXPECT_EQ(settings->m_OverallMouseSensitivity, settings->OverallMouseSensitivity());
    EXPECT_EQ(settings->m_FieldOfView, settings->FieldOfView());
    // The extension may be left out, and both spellings lead to the same object rather than a
    // second copy.
    EXPECT_EQ(Assets::Load<GameplaySettings>("data/GameplaySettings"), settings);  // loaded once
    EXPECT_EQ(world.FindObjectsOfTypeAll<GameplaySettings>().size(), 1u);
}

TEST_F(GameplayManagerTest, BadAssetFilesAreRefusedWithTheFileAndTheFault) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Each entry breaks a different rule of the format and is paired with a fragment its error
    // must contain. The misspelt field name is deliberate: correcting it would make that entry
    // valid.
    const Case cases[] = {
        {"{", ":1: "},  // the parser's own words, with the line
        {R"({"fields": {}})", "\"type\""},
        {R"({"type": "InputBindings", "fields": {}})", "holds a InputBindings, not a GameplaySettings"},
        {R"({"type": "GameplaySettings", "fields": {"m_FieldOfVeiw": 60}})", "unknown field \"m_FieldOfVeiw\""},
        {R"({"type": "GameplaySettings", "fields": {"m_AimStyle": "Sometimes"}})", "m_AimStyle"},
        {R"({"type": "GameplaySettings", "fields": {"m_FieldOfView": "wide"}})", "m_FieldOfView"},
        {R"({"type": "GameplaySettings", "extra": 1})", "unknown key \"extra\""},
    };
    tarrow_test::TempDir dir;
    tarrow_test::AssetFolder assets{dir / "assets"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // A separate path per case keeps one load from being answered by the result of another.
        const std::string path = "settings/Bad" + std::to_string(i) + ".json";
        assets.Write(path, cases[i].text);
        // Created anew for each case, so the first message belongs to this file.
        LogCapture log;
        EXPECT_EQ(Assets::Load<GameplaySettings>(path), nullptr) << cases[i].text;
        // Has to be an assertion that ends the test, because calling front() on an empty list is
        // undefined.
        ASSERT_FALSE(log.messages().empty()) << cases[i].text;
        const std::string& error = log.messages().front().text;
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the file's path.
        EXPECT_EQ(error.rfind(path, 0), 0u) << error;
        EXPECT_NE(error.find(cases[i].expected), std::string::npos) << error;
    }
    // A refused file must not leave a partly filled settings object behind.
    EXPECT_TRUE(world.FindObjectsOfTypeAll<GameplaySettings>().empty());
    LogCapture log;
    EXPECT_EQ(Assets::Load<GameplaySettings>("settings/None.json"), nullptr);
    EXPECT_TRUE(log.Contains("settings/None.json: missing file"));
}

namespace {
// A bare component type that gets all its behaviour from the singleton base, passing itself as the
// template argument.
class SlowTime : public LazySingleton<SlowTime> {};
}  // namespace

TEST_F(GameplayManagerTest, LazySingletonIsFoundOrMadeOnFirstUse) {
    SlowTime* made = SlowTime::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject().name, "SlowTime");
    EXPECT_EQ(SlowTime::Instance(), made);
    // A second component does not take over here, unlike with GameplayManager: the existing
    // instance stays, CheckInstance returns false for the newcomer, and after one step a single
    // SlowTime is left.
    auto* extra = Make("Extra")->AddComponent<SlowTime>();
    EXPECT_FALSE(extra->CheckInstance());
    EXPECT_TRUE(made->CheckInstance());
    Step();
    EXPECT_EQ(Make("Probe")->world().FindObjectsOfType<SlowTime>().size(), 1u);
}

TEST_F(GameplayManagerTest, LazySingletonPrefersAnActiveOneInTheScene) {
    // Placed before the first use of Instance, which should then find this component instead of
    // making an object of its own.
    auto* placed = Make("Placed")->AddComponent<SlowTime>();
    EXPECT_EQ(SlowTime::Instance(), placed);
}
