// The input manager: lookups, pause, any-key pre-tests, axis smoothing per call, and the slot keys.
#include <gtest/gtest.h>

#include "game/input/GameInputFixture.h"

using namespace engine;
using Tarrow::Core::Input::Axis;
using Tarrow::Core::Input::Button;
using Tarrow::Core::Input::InputBindings;
using Tarrow::Core::Input::InputManager;
using Tarrow::Core::Managers::GameplayManager;

namespace {

class InputManagerTest : public testing_support::GameInputTest {};

}  // namespace

TEST_F(InputManagerTest, AxisAdvancesOneStepPerCallNotPerFrame) {
    auto axis = InputManager::FindAxis("Vertical");
    ASSERT_TRUE(axis);
    keys->Hold(KeyCode::W);
    float once = 0, thrice = 0;
    InUpdate([&] { once = InputManager::GetAxis(axis); });
    // One call moves the value by dt / sensitivity = 0.02 / 0.1 = 0.2. Calls by name and by record
    // advance the same stored value, so three calls in a frame reach 0.6, and a caller that reads
    // an axis twice per frame doubles its speed.
    EXPECT_NEAR(once, 0.2f, 1e-5f);
    axis->CurrentValue = 0;
    InUpdate([&] {
        InputManager::GetAxis(axis);
        InputManager::GetAxis("Vertical");
        thrice = InputManager::GetAxis(axis);
    });
    EXPECT_NEAR(thrice, 0.6f, 1e-5f);
}

TEST_F(InputManagerTest, AxisSmoothingRulesTable) {
    struct Case {
        const char* what;
        float sensitivity, gravity, deadZone, start;
        std::vector<KeyCode> held;
        // Each row is one call at dt 0.02. The stored value is what the axis keeps, the result
        // what the caller gets, and they differ only in the dead zone row: 0.4 - 0.02 * 1 = 0.38
        // is kept but reads 0, being below 0.5. Falling gives 0.5 - 0.2 = 0.3, reversal 0.1 - 0.2
        // = -0.1, and 0.9 + 0.2 stops at 1.
        float expectedResult, expectedStored;
    };
    const Case cases[] = {
        {"rise by dt / sensitivity", 0.1f, 10, 0.01f, 0.0f, {KeyCode::W}, 0.2f, 0.2f},
        {"fall by dt * gravity", 0.1f, 10, 0.01f, 0.5f, {}, 0.3f, 0.3f},
        {"reversal passes through 0 at the rise rate", 0.1f, 10, 0.01f, 0.1f, {KeyCode::S}, -0.1f, -0.1f},
        {"both keys: positive wins", 0.1f, 10, 0.01f, 0.0f, {KeyCode::W, KeyCode::S}, 0.2f, 0.2f},
        {"sensitivity 0 jumps to the key", 0.0f, 10, 0.01f, 0.0f, {KeyCode::S}, -1.0f, -1.0f},
        {"gravity 0 stays after release", 0.1f, 0, 0.01f, 0.7f, {}, 0.7f, 0.7f},
        {"dead zone hides a small value but keeps it", 0.1f, 1, 0.5f, 0.4f, {}, 0.0f, 0.38f},
        {"arrives exactly", 0.1f, 10, 0.01f, 0.9f, {KeyCode::W}, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        auto axis = std::make_shared<Axis>("Test", "w", "s", c.sensitivity, c.gravity, c.deadZone);
        axis->CurrentValue = c.start;
        for (KeyCode key : c.held) keys->Hold(key);
        float result = 0;
        InUpdate([&] { result = InputManager::GetAxis(axis); });
        EXPECT_NEAR(result, c.expectedResult, 1e-5f) << c.what;
        EXPECT_NEAR(axis->CurrentValue, c.expectedStored, 1e-5f) << c.what;
        // The rows share one key source, so the keys are released and a frame passes; otherwise W
        // held for one row would still drive the next.
        for (KeyCode key : c.held) keys->Release(key);
        Step();
    }
}

TEST_F(InputManagerTest, PausedGameReadsNothingAndAxesStandStill) {
    auto jump = InputManager::FindButton("Jump");
    auto axis = InputManager::FindAxis("Vertical");
    axis->CurrentValue = 0.5f;
    keys->Hold(KeyCode::Space);
    keys->Hold(KeyCode::W);
    // Scale 0 turns the 0.02 s frame into a dt of 0. Axis calls by name return 0 without touching
    // the axis, while those by record still read the key: raw gives 1 and the smoothed value stays
    // at 0.5. Buttons read false either way.
    Time::SetTimeScale(0.0f);
    InUpdate([&] {
        EXPECT_FALSE(InputManager::GetButton(jump));
        EXPECT_FALSE(InputManager::GetButton("Jump"));
        EXPECT_FALSE(InputManager::GetButtonDown(jump));
        EXPECT_FALSE(InputManager::GetButtonDown("Jump"));
        EXPECT_EQ(InputManager::GetAxis("Vertical"), 0.0f);
        EXPECT_EQ(InputManager::GetAxisRaw("Vertical"), 0.0f);
        EXPECT_EQ(axis->CurrentValue, 0.5f);  // not advanced by name while paused
        // Through the record there is no pause test, but the frame time is 0: the value stands still.
        EXPECT_EQ(InputManager::GetAxisRaw(axis), 1.0f);
        EXPECT_EQ(InputManager::GetAxis(axis), 0.5f);
    });
    keys->Release(KeyCode::Space);
    InUpdate([&] { EXPECT_FALSE(InputManager::GetButtonUp("Jump")); });
    Time::SetTimeScale(1.0f);
}

TEST_F(InputManagerTest, ButtonEdgesAndTheAnyKeyPreTests) {
    auto jump = InputManager::FindButton("Jump");
    keys->Hold(KeyCode::Space);
    InUpdate([&] {
        EXPECT_TRUE(InputManager::GetButton(jump));
        EXPECT_TRUE(InputManager::GetButtonDown("Jump"));
        EXPECT_FALSE(InputManager::GetButtonUp(jump));
    });
    // A second frame with the key still down: the button stays held, but the press edge lasts one
    // frame.
    InUpdate([&] {
        EXPECT_TRUE(InputManager::GetButton("Jump"));
        EXPECT_FALSE(InputManager::GetButtonDown(jump));
    });
    keys->Release(KeyCode::Space);
    InUpdate([&] {
        EXPECT_FALSE(InputManager::GetButton(jump));
        EXPECT_TRUE(InputManager::GetButtonUp("Jump"));  // no any-key pre-test on the way up
        EXPECT_TRUE(InputManager::GetButtonUp(jump));
    });
    // Typed empty pointers select the record overloads, which answer a missing record with false
    // or 0.
    EXPECT_FALSE(InputManager::GetButton(std::shared_ptr<Button>()));
    EXPECT_EQ(InputManager::GetAxis(std::shared_ptr<Axis>()), 0.0f);
}

TEST_F(InputManagerTest, UnboundNameIsReportedOnlyWhileSomeKeyIsHeld) {
    const std::string message = "InputManager: Button 'Sprint' was not found.";
    {
        LogCapture log;
        // With no key down the any-key pre-test ends the query before the lookup, so nothing is
        // logged.
        InUpdate([&] { EXPECT_FALSE(InputManager::GetButton("Sprint")); });
        EXPECT_EQ(log.Count(message), 0);
    }
    // Q is bound to nothing here and only gets the queries past the pre-test. Each failed query
    // logs again, hence the count of 2.
    keys->Hold(KeyCode::Q);
    {
        LogCapture log;
        InUpdate([&] {
            EXPECT_FALSE(InputManager::GetButton("Sprint"));
            EXPECT_FALSE(InputManager::GetButtonDown("Sprint"));
        });
        EXPECT_EQ(log.Count(message, LogLevel::Error), 2);
    }
    LogCapture log;
    EXPECT_FALSE(InputManager::FindAxis("Strafe"));
    EXPECT_TRUE(log.Contains("InputManager: Axis 'Strafe' was not found."));
}

TEST_F(InputManagerTest, GameplayManagersBindingsComeFirstElseTheFirstLoaded) {
    auto second = std::make_shared<InputBindings>();
    second->AddButton("Jump", "j");
    world.AddAsset(second);
    EXPECT_EQ(InputManager::FindButton("Jump")->m_Key, "space");  // the first loaded

    // Drops any bindings in use, so that the next search starts over and can find the manager's.
    InputManager::UseBindings(nullptr);
    auto* manager = Make("Managers")->AddComponent<GameplayManager>();
    manager->m_InputBindings = second.get();
    EXPECT_TRUE(InputManager::FindInputBindings());
    EXPECT_EQ(InputManager::BindingsInUse(), second.get());
    EXPECT_EQ(InputManager::FindButton("Jump")->m_Key, "j");
}

TEST_F(InputManagerTest, WithoutAnyBindingsLookupsFailOnceAndQueriesReadNothing) {
    // The world and the fixture both hold the asset, so both must let go; the pointer has to be
    // read before the reset.
    world.RemoveAsset(bindings.get());
    bindings.reset();
    LogCapture log;
    EXPECT_FALSE(InputManager::FindButton("Jump"));
    EXPECT_EQ(log.Count("No InputBindings found in your project.", LogLevel::Error), 1);
    // A lookup without bindings reports the missing asset alone and does not go on to complain
    // about the name.
    EXPECT_EQ(log.Count("was not found"), 0);
    EXPECT_FALSE(InputManager::GetButtonData());
    EXPECT_FALSE(InputManager::GetAxisData());
    keys->Hold(KeyCode::Space);
    InUpdate([&] { EXPECT_FALSE(InputManager::GetButton("Jump")); });
}

TEST_F(InputManagerTest, DuplicateNamesFindTheFirstEntry) {
    // Appended straight to the list, behind the fixture's own Jump; the search returns the first
    // match.
    bindings->m_Buttons.push_back(std::make_shared<Button>("Jump", "j"));
    EXPECT_EQ(InputManager::FindButton("Jump")->m_Key, "space");
    EXPECT_FALSE(InputManager::FindButton("jump"));  // names are case-sensitive
}

TEST_F(InputManagerTest, RebindingAndListingShareTheRecords) {
    auto fire = InputManager::FindButton("Fire");
    // Edits the shared record in place, so the list, this pointer and later queries all see the
    // new key without another lookup.
    InputManager::EditButton(fire, "left ctrl");
    auto axis = InputManager::FindAxis("Vertical");
    InputManager::EditAxis(axis, "up", "down");
    InputManager::EditButton(nullptr, "x");  // none: nothing happens
    auto buttons = InputManager::GetButtonData();
    ASSERT_TRUE(buttons);
    ASSERT_EQ(buttons->size(), 3u);
    EXPECT_EQ((*buttons)[1], fire);
    EXPECT_EQ(fire->m_Key, "left ctrl");
    EXPECT_EQ(InputManager::GetAxisData()->front()->m_PositiveKey, "up");
    keys->Hold(KeyCode::LeftControl);
    InUpdate([&] { EXPECT_TRUE(InputManager::GetButtonDown(fire)); });
}

TEST_F(InputManagerTest, HeldRecordsSurviveEditingTheLists) {
    auto jump = InputManager::FindButton("Jump");
    // Index 0 is Jump. The held pointer shares ownership of its record, so the record outlives
    // both the removal and the list's growth by 64 entries, and still reads its key.
    bindings->RemoveButton(0);
    for (int i = 0; i < 64; ++i) bindings->AddButton("Extra " + std::to_string(i), "extra key " + std::to_string(i));
    keys->Hold(KeyCode::Space);
    InUpdate([&] { EXPECT_TRUE(InputManager::GetButton(jump)); });
    EXPECT_EQ(jump->m_Name, "Jump");
}

TEST(InputManagerSlots, AlphaKeyCodeOfEverySlot) {
    // Slots 0 to 8 map to 49 + index, the character codes of the digits 1 to 9, so 4 gives 53.
    // Slot 9 wraps to the digit 0, code 48, and an index outside 0 to 9 gives 0.
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 49}, {4, 53}, {8, 57}, {9, 48}, {10, 0}, {1000, 0}};
    for (auto [index, code] : cases)
        EXPECT_EQ(static_cast<int>(InputManager::GetAlphaKeyCode(index)), code) << index;
}
