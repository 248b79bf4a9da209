// Authoring the bindings asset, and the shipped bindings files.
#include <gtest/gtest.h>

#include "data/DataTestTypes.h"
#include "data/TempDir.h"
#include "engine/core/Core.h"
#include "engine/data/Data.h"
#include "game/core/input/InputBindings.h"
#include "support/WorldFixture.h"

using namespace engine;
using Tarrow::Core::Input::InputBindings;

// The duplicate test compares keys and ignores names. Of the three calls, "Leap" is dropped
// because "space" is taken and the second "Jump" is appended for "j", leaving two entries in call
// order.
TEST(InputBindingsAuthoring, AddButtonRefusesAKeyAlreadyBoundEvenUnderAnotherName) {
    InputBindings bindings;
    bindings.AddButton("Jump", "space");
    bindings.AddButton("Leap", "space");
    bindings.AddButton("Jump", "j");  // the name may repeat, the key may not
    ASSERT_EQ(bindings.m_Buttons.size(), 2u);
    EXPECT_EQ(bindings.m_Buttons[0]->m_Name, "Jump");
    EXPECT_EQ(bindings.m_Buttons[1]->m_Key, "j");
    // Exists matches on keys: no button is named "space", yet it is found. "Leap" is neither a
    // bound key nor a stored name, since its button was refused.
    EXPECT_TRUE(bindings.Exists("space"));
    EXPECT_FALSE(bindings.Exists("Leap"));
}

TEST(InputBindingsAuthoring, ResetRemoveAndAxes) {
    InputBindings bindings;
    bindings.AddButton("Jump", "space");
    bindings.AddButton("Fire", "mouse 0");
    // A reset overwrites the entry in place and keeps its slot, so "Fire" stays at index 1 until
    // RemoveButton(0) shifts it down to index 0.
    bindings.ResetButton(0);
    EXPECT_EQ(bindings.m_Buttons[0]->m_Name, "Button");
    EXPECT_EQ(bindings.m_Buttons[0]->m_Key, "");
    bindings.RemoveButton(0);
    ASSERT_EQ(bindings.m_Buttons.size(), 1u);
    EXPECT_EQ(bindings.m_Buttons[0]->m_Name, "Fire");

    bindings.AddAxis("Vertical", "w", "s", 0.1f, 10, 0.01f);
    bindings.AddAxis("Vertical", "w", "s", 0.1f, 10, 0.01f);  // axes have no duplicate test
    EXPECT_EQ(bindings.m_Axes.size(), 2u);
    // Resetting the second of two identical axes shows that the values checked below come from the
    // reset and not from AddAxis: sensitivity and gravity both end at 1.
    bindings.ResetAxis(1);
    const auto& reset = *bindings.m_Axes[1];
    EXPECT_EQ(reset.m_Name, "Axis");
    EXPECT_EQ(reset.m_PositiveKey, "");
    EXPECT_EQ(reset.m_NegativeKey, "");
    EXPECT_EQ(reset.m_Sensitivity, 1.0f);
    EXPECT_EQ(reset.m_Gravity, 1.0f);
    EXPECT_EQ(reset.m_DeadZone, 0.01f);
    EXPECT_EQ(reset.CurrentValue, 0.0f);
    bindings.RemoveAxis(0);
    EXPECT_EQ(bindings.m_Axes.size(), 1u);
}

TEST(InputBindingsAuthoring, IndexOutsideTheListIsReportedAndChangesNothing) {
    InputBindings bindings;
    bindings.AddButton("Jump", "space");
    // Capturing starts after the valid AddButton, so the count covers just the four bad calls, one
    // error each: 3 is past a list of one, -1 is negative, and index 0 is already outside the
    // empty axis list.
    LogCapture log;
    bindings.RemoveButton(3);
    bindings.ResetButton(-1);
    bindings.RemoveAxis(0);
    bindings.ResetAxis(0);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 4);
    EXPECT_EQ(bindings.m_Buttons.size(), 1u);
    EXPECT_EQ(bindings.m_Buttons[0]->m_Name, "Jump");
}

// The parameter is a file name under "data/", so each bindings file runs as its own test in a
// fresh world.
class ShippedBindings : public testing_support::WorldTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShippedBindings, BindEveryNameTheGameLooksUpToKnownKeys) {
    // The capture must exist before the load, because warnings about unknown keys are logged while
    // the file loads and are counted at the end.
    LogCapture log;
    auto* bindings = Assets::Load<InputBindings>(std::string("data/") + GetParam());
    ASSERT_NE(bindings, nullptr);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(bindings->UnknownKeys().empty()) << bindings->UnknownKeys().front();
    for (const char* name : {"Jump", "Crouch", "Run", "Lean Left", "Lean Right", "Fire", "Aim", "Reload", "Melee",
                             "Fire Mode", "Grenade", "Adrenaline", "Use", "Pause", "Prt Sc", "Debug Mark"})
        EXPECT_TRUE(bindings->FindButton(name)) << name;
    for (const char* name : {"Horizontal", "Vertical"}) {
        auto axis = bindings->FindAxis(name);
        // A fatal check, since the axis is dereferenced right after it.
        ASSERT_TRUE(axis) << name;
        EXPECT_FALSE(axis->m_PositiveKey.empty());
        EXPECT_FALSE(axis->m_NegativeKey.empty());
    }
    // One key per action: no two buttons share a key.
    for (std::size_t i = 0; i < bindings->m_Buttons.size(); ++i)
        for (std::size_t j = i + 1; j < bindings->m_Buttons.size(); ++j)
            EXPECT_NE(bindings->m_Buttons[i]->m_Key, bindings->m_Buttons[j]->m_Key);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0);
}

// A further bindings file is checked only once its name is added here.
INSTANTIATE_TEST_SUITE_P(Files, ShippedBindings, ::testing::Values("InputBindings.json", "InputBindingsGamepad.json"));

class BindingsFile : public testing_support::WorldTest {};

// A key the input layer does not know would never fire: the file still loads, and the warning names it.
TEST_F(BindingsFile, LoadingWarnsAboutUnknownKeysWithTheFile) {
    // Declared before the asset folder built inside it, so it is destroyed after that folder.
    tarrow_test::TempDir dir;
    tarrow_test::AssetFolder assets{dir / "assets"};
    // Of the four keys, "spcae" and "down arrow" are unknown while "mouse 0" and "w" are accepted,
    // which gives exactly two warnings, one from a button and one from an axis.
    assets.Write("data/Bindings.json", R"({"type": "InputBindings", "fields": {
        "m_Buttons": [{"m_Name": "Jump", "m_Key": "spcae"}, {"m_Name": "Fire", "m_Key": "mouse 0"}],
        "m_Axes": [{"m_Name": "Vertical", "m_PositiveKey": "w", "m_NegativeKey": "down arrow"}]}})");
    LogCapture log;
    auto* bindings = Assets::Load<InputBindings>("data/Bindings.json");
    ASSERT_NE(bindings, nullptr);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains("data/Bindings.json: button 'Jump' is bound to unknown key 'spcae'"));
    EXPECT_TRUE(log.Contains("data/Bindings.json: axis 'Vertical' is bound to unknown key 'down arrow'"));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}
