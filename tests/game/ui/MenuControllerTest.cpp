// The menu controller's states (play, pause, death, restart) with the time scale, sound, cursor and canvases each
// sets, the pause and J keys, the quotation, and the black screen's fades.
#include <gtest/gtest.h>

#include <set>

#include "engine/audio/AudioListener.h"
#include "engine/input/Input.h"
#include "game/ui/HudFixture.h"

using engine::KeyCode;
using testing_support::HudTest;

namespace {

// Drives the fixture's menu controller by key presses, direct calls and the player's death, then
// compares canvases, time scale, sound and cursor together as one State, so a transition that
// forgets one of them fails. A death is followed by a stepped frame before its effects are read.
// Restarting ties the controller to the black screens: it shows the one belonging to the open menu
// and schedules the reload, both in scaled time. The last test runs a black screen alone. Time
// scale and sound pause are static engine state, not part of one object.
class MenuControllerTest : public HudTest {
protected:
    // The sound pause is static, so it outlives the objects of a test. The quit test ends paused,
    // and without this reset the next test would start with its sound paused.
    void TearDown() override { engine::AudioListener::SetPause(false); }

    // One flag covers both halves of the cursor: locked also means hidden, and ExpectState checks
    // visibility as its opposite. The constants below are filled by position, so they must follow
    // this field order.
    struct State {
        bool hud, pause, death, eventSystem;
        float timeScale;
        bool audioPaused, cursorLocked;
    };
    void ExpectState(const State& s) {
        EXPECT_EQ(Shown(hudCanvas), s.hud);
        EXPECT_EQ(Shown(pauseCanvas), s.pause);
        EXPECT_EQ(Shown(deathCanvas), s.death);
        EXPECT_EQ(Shown(eventSystem), s.eventSystem);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), s.timeScale);
        EXPECT_EQ(engine::AudioListener::pause(), s.audioPaused);
        EXPECT_EQ(engine::Input::cursorLockState() == engine::CursorLockMode::Locked, s.cursorLocked);
        EXPECT_EQ(engine::Input::cursorVisible(), !s.cursorLocked);
    }
    static constexpr State kPlaying{true, false, false, false, 1.0f, false, true};
    static constexpr State kPaused{false, true, false, true, 0.0f, true, false};
    // Death frees the cursor and needs the event system for its buttons as the pause does, but
    // time and sound run on.
    static constexpr State kDead{false, false, true, true, 1.0f, false, false};
};

}  // namespace

TEST_F(MenuControllerTest, PauseAndResumeSetTheTimeScaleSoundAndCursor) {
    Step(kFrame);
    {
        SCOPED_TRACE("at the start");
        ExpectState(kPlaying);
        EXPECT_EQ(menu->UseKey(), "F");
    }
    Press(KeyCode::Escape);
    {
        SCOPED_TRACE("the pause button");
        ExpectState(kPaused);
    }
    Press(KeyCode::Escape);
    Press(KeyCode::J);
    {
        SCOPED_TRACE("the pause button and J while paused do nothing");
        ExpectState(kPaused);
    }
    menu->Resume();
    {
        SCOPED_TRACE("Resume, from the menu");
        ExpectState(kPlaying);
    }

    // J halves and restores the time scale; a scale someone else set is left alone.
    struct Case {
        float before, after;
    };
    // 0.3 is neither of the two scales J knows and stays. 1.005 still counts as 1 and becomes 0.5,
    // so the comparison has to allow a small tolerance instead of asking for exact equality.
    for (Case c : {Case{1.0f, 0.5f}, Case{0.5f, 1.0f}, Case{0.3f, 0.3f}, Case{1.005f, 0.5f}}) {
        SCOPED_TRACE(c.before);
        engine::Time::SetTimeScale(c.before);
        Press(KeyCode::J);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), c.after);
    }

    // H hides and shows the display.
    Press(KeyCode::H);
    EXPECT_FALSE(Shown(hudCanvas));
    Press(KeyCode::H);
    EXPECT_TRUE(Shown(hudCanvas));
}

TEST_F(MenuControllerTest, DyingWhilePausedShowsTheDeathScreenWithSoundRunning) {
    Step(kFrame);
    Press(KeyCode::Escape);
    ExpectState(kPaused);
    // The time scale is 0 at this point, so the death has to be picked up in a frame whose scaled
    // time stands still.
    gameplay->SetIsDead(true);
    Step(kFrame);
    ExpectState(kDead);
    menu->Pause();  // the menu cannot stay up over a death: the next frame shows the death screen again
    Step(kFrame);
    ExpectState(kDead);
}

TEST_F(MenuControllerTest, EveryQuotationCanBeChosen) {
    const std::vector<std::string> quotes = Tarrow::UI::MenuController::DefaultQuotes();
    ASSERT_EQ(quotes.size(), 5u);
    for (const std::string& quote : quotes) {
        EXPECT_NE(quote.find("\n\u2014 "), std::string::npos) << quote << ": a line break, a dash and the name";
    }
    std::set<std::string> chosen;
    Step(kFrame);
    chosen.insert(quote->text);
    // Fixed seeds make the draw repeat the same way in each run. The loop ends as soon as all the
    // quotations have been seen, and 199 tries bound it if one never comes up.
    for (int seed = 1; seed < 200 && chosen.size() < quotes.size(); ++seed) {
        engine::Random::InitState(seed);
        auto* another = Make("Another")->AddComponent<Tarrow::UI::MenuController>();
        // The extra controller writes into the same label as the fixture's own menu, so the label
        // is read right after the frame and the extra one destroyed before the next seed.
        another->m_DeathQuote = quote;
        another->m_FirstPersonCharacter = controller;
        Step(kFrame);
        chosen.insert(quote->text);
        engine::Object::DestroyImmediate(&another->gameObject());
    }
    EXPECT_EQ(chosen, std::set<std::string>(quotes.begin(), quotes.end()));
}

TEST_F(MenuControllerTest, RestartFadesToBlackThenReloads) {
    struct Case {
        const char* from;
        bool dead;
    };
    for (Case c : {Case{"the pause menu", false}, Case{"the death screen", true}}) {
        SCOPED_TRACE(c.from);
        // Both cases share one controller and one pair of black screens, so whatever the first
        // restart left behind is undone here. Resume then brings back time scale 1 before the case
        // opens its own menu.
        menu->m_Restarting = false;
        pauseBlack->SetShow(false);
        deathBlack->SetShow(false);
        gameplay->SetIsDead(false);
        Step(kFrame);
        menu->Resume();
        if (c.dead) {
            gameplay->SetIsDead(true);
            Step(kFrame);
        } else {
            Press(KeyCode::Escape);
        }
        engine::LogCapture log;
        menu->Restart();
        EXPECT_TRUE(menu->m_Restarting);
        // From the pause menu the scale was 0, and with it left there neither the fade nor the
        // scheduled reload would ever advance.
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f) << "the fade and the delay run at once";
        Tarrow::UI::BlackScreen* used = c.dead ? deathBlack : pauseBlack;
        Tarrow::UI::BlackScreen* other = c.dead ? pauseBlack : deathBlack;
        EXPECT_TRUE(used->Show());
        EXPECT_FALSE(other->Show());
        EXPECT_TRUE(menu->IsInvoking(&Tarrow::UI::MenuController::LoadLastLevel));
        Frames(30, kFrame);
        EXPECT_NEAR(used->m_Blackscreen->color.a, 0.5f, 0.02f);
        EXPECT_EQ(log.Count("cannot restart"), 0);
        if (c.dead) {
            // A dead player's controller hides the display in its normal refresh. Turning it on by
            // hand shows whether that refresh still runs.
            hudCanvas->SetActive(true);
            Step(kFrame);
            EXPECT_TRUE(Shown(hudCanvas)) << "no more death-screen refresh once restarting";
            hudCanvas->SetActive(false);
        }
        // The fade is half done after 30 frames, so 60 complete it. The one frame more lets the
        // delayed reload run as well, which had not logged anything at the halfway check.
        Frames(31, kFrame);
        EXPECT_NEAR(used->m_Blackscreen->color.a, 1.0f, 1e-3f);
        // The test world is no scene of the build: the reload says so and the level stays.
        EXPECT_EQ(log.Count("cannot restart: the active scene is not in the build list"), 1);
    }
}

TEST_F(MenuControllerTest, QuitToAMenuTheBuildLacksStaysInTheLevel) {
    Step(kFrame);
    Press(KeyCode::Escape);
    engine::LogCapture log;
    menu->QuitToMenu();
    EXPECT_EQ(log.Count("the scene \"MainMenu\" is not in the build list; staying in this level"), 1);
    ExpectState(kPaused);
}

TEST_F(HudTest, BlackScreenFadesInGameTime) {
    struct Case {
        bool showAtStart;
        float delay;
        float at, alpha;
    };
    // With a delay of 2 the screen stays black until 2 s and then clears over one second: still 1
    // at 1.95 s, 0.5 at 2.5 s, 0 by 3.1 s.
    const Case cases[] = {
        {false, 0, 0.1f, 0.0f},  {true, 2, 1.0f, 1.0f}, {true, 2, 1.95f, 1.0f},
        {true, 2, 2.5f, 0.5f},   {true, 2, 3.1f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.showAtStart ? "shown at start" : "hidden") << ", at " << c.at << " s");
        engine::GameObject* object = &Rect(*hudCanvas, "Start Black").gameObject();
        auto* black = object->AddComponent<Tarrow::UI::BlackScreen>();
        black->m_Blackscreen = object->AddComponent<engine::Image>();
        black->m_ShowAtStart = c.showAtStart;
        black->m_StartDelay = c.delay;
        // Adding a half before the cast rounds to the nearest frame, so 1.95 s gives 117 frames
        // even if the float product falls just short.
        Frames(static_cast<int>(c.at * 60.0f + 0.5f), 1.0f / 60.0f);
        EXPECT_NEAR(black->m_Blackscreen->color.a, c.alpha, 0.02f);
        EXPECT_EQ(black->m_Blackscreen->color.r, 0.0f);
        engine::Object::DestroyImmediate(object);
    }

    // Nothing moves while the game is paused.
    engine::GameObject* object = &Rect(*hudCanvas, "Paused Black").gameObject();
    auto* black = object->AddComponent<Tarrow::UI::BlackScreen>();
    black->m_Blackscreen = object->AddComponent<engine::Image>();
    Step(kFrame);
    engine::Time::SetTimeScale(0);
    black->SetShow(true);
    // Sixty frames would be enough for a whole fade if time were running.
    Frames(60, kFrame);
    EXPECT_EQ(black->m_Blackscreen->color.a, 0.0f);
    engine::Time::SetTimeScale(1);
}
