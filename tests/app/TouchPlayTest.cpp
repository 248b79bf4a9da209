// The touch controls played in a window through SDL's finger events: a thumb on the stick walks the player, a
// finger dragging on the look pad turns him meanwhile, and a third finger holds Fire; the mouse stands in for a
// finger when asked, and the layer hides on a desktop unless told.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "app/WindowFixture.h"
#include "engine/core/Reflection.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Ui.h"
#include "game/core/input/InputManager.h"
#include "game/core/player/FirstPersonCharacterController.h"

// What a menu's button calls in these tests.
class TouchMenuProbe : public engine::Behaviour {
public:
    int clicks = 0;
    void Count() { ++clicks; }
};
TARROW_REFLECT(TouchMenuProbe, engine::Behaviour, [](auto& c) { c.op("Count", &TouchMenuProbe::Count); });

namespace {

using Tarrow::Core::Input::InputManager;
using Tarrow::Core::Player::FirstPersonCharacterController;

constexpr int kWidth = 480, kHeight = 270;

class TouchPlay : public app_test::WindowTest {
protected:
    FirstPersonCharacterController* player = nullptr;
    engine::TouchControls* layer = nullptr;

    bool Start(engine::TouchVisibility visibility) {
        engine::WindowSettings settings = Small();
        settings.width = kWidth;
        settings.height = kHeight;
        settings.fixedFrameSeconds = 1.0f / 60.0f;  // game time by frames, however busy the machine
        if (!Open(settings)) return false;
        auto& scenes = world.GetSubsystem<engine::SceneManager>();
        EXPECT_TRUE(scenes.Load("TestRange"));
        scenes.FinishPendingLoad();
        player = world.FindObjectOfType<FirstPersonCharacterController>();
        EXPECT_TRUE(player);
        engine::DataErrors errors;
        layer = engine::TouchControls::Create(world, engine::TouchControls::kLayout, errors);
        EXPECT_TRUE(errors.empty()) << errors.front().ToString();
        EXPECT_TRUE(layer);
        if (!layer || !player) return false;
        layer->visibility = visibility;
        RunFor(0.5, [] {});  // the player lands and settles
        return true;
    }

    // `x`, `y` in window pixels from the bottom left.
    void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.touchId = 1;
        event.tfinger.fingerId = finger;
        event.tfinger.windowID = window->windowID();
        event.tfinger.x = x / kWidth;
        event.tfinger.y = 1.0f - y / kHeight;
        event.tfinger.pressure = 1;
        SDL_PushEvent(&event);
    }
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.windowID = window->windowID();
            event.motion.x = x;
            event.motion.y = kHeight - y;
        } else {
            event.button.windowID = window->windowID();
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = x;
            event.button.y = kHeight - y;
        }
        SDL_PushEvent(&event);
    }
    bool CanvasShown() {
        auto* canvas = layer->gameObject().GetComponent<engine::Canvas>();
        return canvas && canvas->enabled();
    }
};

// Where the shipped layout puts its controls in a 480 x 270 window (a quarter of its 1920 x 1080): the stick's
// area in the lower left, the look pad over the rest, Fire in the lower right.
constexpr float kStickX = 80, kStickY = 80;
constexpr float kLookX = 260, kLookY = 220;
constexpr float kFireX = 412, kFireY = 67;

TEST_F(TouchPlay, TwoFingersWalkAndTurnThePlayerWhileAThirdFires) {
    ASSERT_TRUE(Start(engine::TouchVisibility::Always));
    EXPECT_TRUE(CanvasShown());
    const engine::Vector3 start = player->transform().position();
    const engine::Vector3 facing = player->transform().forward();
    Finger(SDL_FINGERDOWN, 11, kStickX, kStickY);
    Finger(SDL_FINGERDOWN, 12, kLookX, kLookY);
    Finger(SDL_FINGERDOWN, 13, kFireX, kFireY);
    ASSERT_TRUE(window->RunFrame());
    Finger(SDL_FINGERMOTION, 11, kStickX, kStickY + 60);  // past the ring's edge: full speed ahead
    float lookX = kLookX;
    int firing = 0, frames = 0;
    RunFor(1.0, [&] {
        lookX = std::min(lookX + 2, 470.0f);
        Finger(SDL_FINGERMOTION, 12, lookX, kLookY);
        ++frames;
        if (InputManager::GetButton("Fire")) ++firing;
    });
    EXPECT_GT(player->transform().position().z - start.z, 1.5f) << "the stick walks him forwards";
    EXPECT_GT(player->transform().forward().x - facing.x, 0.05f) << "dragging right turns him right";
    EXPECT_GT(firing, frames - 2) << "Fire is held while the third finger is down";

    for (SDL_FingerID finger : {11, 12, 13}) Finger(SDL_FINGERUP, finger, 0, 0);
    RunFor(0.5, [] {});
    EXPECT_FALSE(InputManager::GetButton("Fire")) << "lifting the finger lets Fire go";
    const engine::Vector3 stopped = player->transform().position();
    RunFor(0.5, [] {});
    EXPECT_LT((player->transform().position() - stopped).magnitude(), 0.05f) << "a lifted stick stops him";
}

TEST_F(TouchPlay, TheMouseStandsInForAFingerWhenAsked) {
    ASSERT_TRUE(Start(engine::TouchVisibility::Always));
    layer->mouseAsFinger = true;
    RunFor(0.1, [] {});
    int firing = 0;
    Mouse(SDL_MOUSEMOTION, static_cast<int>(kFireX), static_cast<int>(kFireY));
    Mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(kFireX), static_cast<int>(kFireY));
    RunFor(0.3, [&] { firing += InputManager::GetButton("Fire") ? 1 : 0; });
    EXPECT_GT(firing, 0) << "a press on the Fire button holds Fire";
    Mouse(SDL_MOUSEBUTTONUP, static_cast<int>(kFireX), static_cast<int>(kFireY));
    RunFor(0.2, [] {});
    EXPECT_FALSE(InputManager::GetButton("Fire"));

    // A click on the look pad turns nothing and fires nothing: it is a finger, not the mouse's button.
    const engine::Vector3 facing = player->transform().forward();
    Mouse(SDL_MOUSEMOTION, static_cast<int>(kLookX), static_cast<int>(kLookY));
    Mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(kLookX), static_cast<int>(kLookY));
    int pressedFire = 0;
    int x = static_cast<int>(kLookX);
    RunFor(0.5, [&] {
        x = std::min(x + 2, 470);
        Mouse(SDL_MOUSEMOTION, x, static_cast<int>(kLookY));
        pressedFire += InputManager::GetButton("Fire") ? 1 : 0;
    });
    Mouse(SDL_MOUSEBUTTONUP, x, static_cast<int>(kLookY));
    EXPECT_EQ(pressedFire, 0);
    EXPECT_GT(player->transform().forward().x - facing.x, 0.05f) << "dragging the mouse on the pad turns him";
}

// A menu (the pause screen's sorting order) over the layer takes the taps on it: its button is clicked once and the
// look pad under it turns nothing.
TEST_F(TouchPlay, AMenuOverTheLayerTakesItsTaps) {
    ASSERT_TRUE(Start(engine::TouchVisibility::Always));
    auto* probe = world.CreateGameObject("Probe")->AddComponent<TouchMenuProbe>();
    if (!engine::EventSystem::current()) world.CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
    engine::GameObject* menu = world.CreateGameObject("Menu");
    engine::RectTransform::Of(*menu);
    menu->AddComponent<engine::Canvas>()->sortingOrder = 10;
    engine::GameObject* resume = world.CreateGameObject("Resume");
    resume->transform().SetParent(&menu->transform(), false);
    engine::RectTransform& rect = engine::RectTransform::Of(*resume);
    rect.anchorMin = rect.anchorMax = {0, 0};
    rect.anchoredPosition = {kLookX, kLookY};
    rect.sizeDelta = {80, 30};
    resume->AddComponent<engine::Image>();
    auto* button = resume->AddComponent<engine::Button>();
    engine::EventCall call;
    call.target = &probe->gameObject();
    call.component = "TouchMenuProbe";
    call.operation = "Count";
    button->onClick.calls.push_back(call);
    RunFor(0.1, [] {});

    const engine::Vector3 facing = player->transform().forward();
    Finger(SDL_FINGERDOWN, 31, kLookX, kLookY);
    ASSERT_TRUE(window->RunFrame());
    Finger(SDL_FINGERMOTION, 31, kLookX + 10, kLookY);
    ASSERT_TRUE(window->RunFrame());
    Finger(SDL_FINGERUP, 31, kLookX + 10, kLookY);
    RunFor(0.2, [] {});
    EXPECT_EQ(probe->clicks, 1);
    EXPECT_LT(std::abs(player->transform().forward().x - facing.x), 1e-4f) << "the look pad under it had no finger";
}

TEST_F(TouchPlay, TheLayerHidesOnADesktopUntilTouched) {
    ASSERT_TRUE(Start(engine::TouchVisibility::Automatic));
    if (SDL_GetNumTouchDevices() > 0) GTEST_SKIP() << "this display has a touch screen";
    EXPECT_FALSE(CanvasShown()) << "no touch screen and no finger yet";
    Finger(SDL_FINGERDOWN, 21, kLookX, kLookY);
    RunFor(0.1, [] {});
    EXPECT_TRUE(CanvasShown()) << "a finger shows it";
    Finger(SDL_FINGERUP, 21, kLookX, kLookY);
    RunFor(0.1, [] {});
    layer->visibility = engine::TouchVisibility::Never;
    RunFor(0.1, [] {});
    EXPECT_FALSE(CanvasShown());
}

}  // namespace
