// The scene scripts on the interface's buttons: the three-way choice that greys the chosen button, and the button
// that slides away geometrically while it is out of use and comes back once it can be used again.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/scripting/AnimationMoveto.h"
#include "game/scripting/DisableButtons_.h"
#include "support/WorldFixture.h"

namespace {

using namespace engine;

class ButtonScriptsTest : public testing_support::WorldTest {
protected:
    GameObject* canvas = nullptr;

    ButtonScriptsTest() {
        canvas = Make("Canvas");
        canvas->AddComponent<Canvas>();
    }
    Button* MakeButton(const char* name) {
        GameObject* object = Make(name);
        object->transform().SetParent(&canvas->transform(), false);
        object->AddComponent<Image>();
        return object->AddComponent<Button>();
    }
};

TEST_F(ButtonScriptsTest, EachPickGreysItsOwnButtonAndFreesTheOtherTwo) {
    const std::array<Button*, 3> buttons = {MakeButton("Pistol"), MakeButton("Rifle"), MakeButton("Shotgun")};
    auto* picks = Make("Picks")->AddComponent<DisableButtons_>();
    picks->pick1_ = buttons[0];
    picks->pick2_ = buttons[1];
    picks->pick3_ = buttons[2];
    struct Case {
        const char* operation;
        std::array<bool, 3> interactable;
    };
    // In an order that frees each button again after it was chosen.
    for (const Case& c : {Case{"pick2", {true, false, true}}, Case{"pick1", {false, true, true}},
                          Case{"pick3", {true, true, false}}, Case{"pick3", {true, true, false}}}) {
        picks->gameObject().SendMessage(c.operation);
        for (std::size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(buttons[i]->interactable, c.interactable[i]) << "after " << c.operation << ", button " << i + 1;
    }
    // A button the level left out is warned about once and the others still follow.
    picks->pick2_ = nullptr;
    LogCapture log;
    picks->pick1();
    picks->pick2();
    EXPECT_EQ(log.Count("pick2_ was not assigned"), 1);
    EXPECT_TRUE(buttons[0]->interactable);
    EXPECT_TRUE(buttons[2]->interactable);
}

TEST_F(ButtonScriptsTest, AButtonOutOfUseSlidesATenthOfTheWayEachFrameAndSnapsBackWhenUsableAgain) {
    Button* button = MakeButton("Sniper");
    Button* other = MakeButton("Pistol");
    other->interactable = false;
    auto* rect = button->gameObject().GetComponent<RectTransform>();
    rect->anchoredPosition = Vector2(100, 50);
    GameObject* object = &button->gameObject();
    object->SetActive(false);
    auto* slide = object->AddComponent<AnimationMoveto>();
    slide->finalPosition = Vector3(200, -50, 0);
    slide->ThisButton = button;
    slide->weapon = {other};
    object->SetActive(true);
    EXPECT_EQ(slide->initialPosition, Vector3(100, 50, 0)) << "where it was made";

    Step(1.0f / 60.0f);
    EXPECT_EQ(rect->anchoredPosition, Vector2(100, 50)) << "a usable button stays";
    slide->turnOffButtons();
    EXPECT_FALSE(button->interactable);
    EXPECT_TRUE(other->interactable) << "the weapon buttons are freed";
    // After n frames 1 - 0.9^n of the way is covered: 65 % after 10.
    for (int frames : {1, 10, 30}) {
        rect->anchoredPosition = Vector2(100, 50);
        for (int i = 0; i < frames; ++i) Step(1.0f / 60.0f);
        const float covered = 1.0f - std::pow(0.9f, static_cast<float>(frames));
        EXPECT_NEAR(rect->anchoredPosition.x, 100 + 100 * covered, 0.01f) << frames << " frames";
        EXPECT_NEAR(rect->anchoredPosition.y, 50 - 100 * covered, 0.01f) << frames << " frames";
    }
    button->interactable = true;
    Step(1.0f / 60.0f);
    EXPECT_EQ(rect->anchoredPosition, Vector2(100, 50)) << "back where it was taken out of use";

    // Taken out of use somewhere else, that is where it comes back to.
    rect->anchoredPosition = Vector2(0, 0);
    slide->turnOffButtons();
    for (int i = 0; i < 5; ++i) Step(1.0f / 60.0f);
    EXPECT_GT(rect->anchoredPosition.x, 0.0f);
    button->interactable = true;
    Step(1.0f / 60.0f);
    EXPECT_EQ(rect->anchoredPosition, Vector2(0, 0));
}

}  // namespace
