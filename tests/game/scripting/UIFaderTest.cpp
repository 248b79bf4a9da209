// The interface fader: the alpha of its group over game time at a fixed frame time — the delayed fade-in when
// enabled, the quick FadeIn and the FadeOut called by name — each ending with "done" and its object shown; a new
// fade replaces one under way; a pause holds it.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/scripting/UIFader.h"
#include "support/WorldFixture.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;

class UIFaderTest : public testing_support::WorldTest {
protected:
    CanvasGroup* group = nullptr;
    GameObject* shown = nullptr;
    UIFader* fader = nullptr;

    // Made as a scene file makes it: the fields set before the object wakes.
    void MakeFader(float startAlpha) {
        GameObject* panel = Make("Panel");
        panel->AddComponent<Canvas>();
        group = panel->AddComponent<CanvasGroup>();
        group->alpha = startAlpha;
        shown = Make("Shown after");
        shown->SetActive(false);
        GameObject* object = Make("Fader");
        object->SetActive(false);
        fader = object->AddComponent<UIFader>();
        fader->uiElement = group;
        fader->enab = shown;
        object->SetActive(true);
    }
    void RunGame(float seconds) {
        const float end = Time::time() + seconds;
        while (Time::time() < end - kFrame * 0.5f) Step(kFrame);
    }
};

TEST_F(UIFaderTest, WhenEnabledItWaitsThenFadesInOverTwoAndAHalfSeconds) {
    MakeFader(0.0f);
    LogCapture log;
    const std::vector<std::pair<float, float>> timeline = {
        {1.9f, 0.0f}, {2.5f, 0.2f}, {3.25f, 0.5f}, {4.0f, 0.8f}, {4.6f, 1.0f}};
    float elapsed = 0;
    for (const auto& [at, alpha] : timeline) {
        RunGame(at - elapsed);
        elapsed = at;
        EXPECT_NEAR(group->alpha, alpha, 0.03f) << "at " << at << " s";
    }
    EXPECT_EQ(log.Count("done"), 1);
    EXPECT_TRUE(shown->activeSelf());
}

TEST_F(UIFaderTest, FadeInIsQuickAndStopsAtOneAndFadeOutTakesHalfASecond) {
    MakeFader(0.2f);
    LogCapture log;
    Step(kFrame);
    fader->gameObject().SendMessage("FadeIn");
    RunGame(0.04f);
    EXPECT_GT(group->alpha, 0.6f);
    EXPECT_LT(group->alpha, 1.0f);
    RunGame(0.1f);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f) << "a fade to 2 stops at 1";
    EXPECT_EQ(log.Count("done"), 1);
    EXPECT_TRUE(shown->activeSelf());

    fader->gameObject().SendMessage("FadeOut");
    RunGame(0.25f);
    EXPECT_NEAR(group->alpha, 0.5f, 0.05f);
    RunGame(0.3f);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_EQ(log.Count("done"), 2);
    // The fade-in its enabling started was replaced: nothing brings the group back.
    RunGame(5.0f);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_EQ(log.Count("done"), 2);
}

TEST_F(UIFaderTest, APauseHoldsTheFade) {
    MakeFader(1.0f);
    Step(kFrame);
    fader->FadeOut();
    RunGame(0.2f);
    const float held = group->alpha;
    Time::SetTimeScale(0.0f);
    for (int i = 0; i < 60; ++i) Step(kFrame);
    EXPECT_FLOAT_EQ(group->alpha, held);
    Time::SetTimeScale(1.0f);
    RunGame(0.4f);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
}

}  // namespace
