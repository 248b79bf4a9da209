// The event system driven through SDL itself: mouse, finger and keyboard events pushed into SDL's queue for a
// hidden window, heard by the SDL input source, turned into interface events in the world's frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>

#include "data/TempDir.h"
#include "engine/core/Reflection.h"
#include "engine/data/AssetStore.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSubsystem.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Ui.h"
#include "support/WorldFixture.h"

using namespace engine;

// What the controls' event lists call in these tests.
class UiEventProbe : public Behaviour {
public:
    int clicks = 0;
    // Values and flags are kept in the order they arrive, so a test can check both what was handed
    // on and how often.
    std::vector<float> values;
    std::vector<bool> flags;
    GameObject* hide = nullptr;  // what Hide deactivates
    void Count() { ++clicks; }
    // Runs in the middle of the click that calls it. `hide` must be set beforehand, as it is used
    // without a check.
    void Hide() { hide->SetActive(false); }
    void Value(float v) { values.push_back(v); }
    void Flag(bool on) { flags.push_back(on); }
};
// These strings are what EventCall::component and EventCall::operation, and the menu file's JSON,
// refer to. Renaming one here means renaming it in each of those places.
TARROW_REFLECT(UiEventProbe, engine::Behaviour, [](auto& c) {
    c.op("Count", &UiEventProbe::Count);
    c.op("Hide", &UiEventProbe::Hide);
    c.op("Value", &UiEventProbe::Value);
    c.op("Flag", &UiEventProbe::Flag);
});

namespace {

// Used for both the window and the screen, so a window pixel is a screen pixel and the middle is
// (320, 180).
constexpr int kWidth = 640, kHeight = 360;

// Mouse, Finger and Key only queue an event; nothing reacts until a Step runs a frame. Events
// pushed before the same Step therefore fall into one frame, and a Step between them spreads them
// over several. The tests use both, since a press and its release may arrive either way. Buttons
// report to the shared probe, so its counters add up over a whole test.
class UiEventsTest : public testing_support::WorldTest {
protected:
    SDL_Window* window = nullptr;
    Uint32 windowId = 0;
    std::shared_ptr<InputSource> sdl;
    UiEventProbe* probe = nullptr;
    Canvas* canvas = nullptr;

    void SetUp() override {
        // Machines without a video driver skip these tests rather than fail them. TearDown still
        // runs after a skip, so it must cope with a half-finished SetUp.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video to make a window for events: " << SDL_GetError();
        window = SDL_CreateWindow("interface events", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
        if (!window) GTEST_SKIP() << "no window for events: " << SDL_GetError();
        windowId = SDL_GetWindowID(window);
        ScreenCapture::SetScreenSize(kWidth, kHeight);
        sdl = MakeSdlInputSource();
        world.GetSubsystem<InputSubsystem>().AddSource(sdl);
        // Making the window can queue events of its own. They are dropped, and a frame is run on
        // the empty queue, before a test pushes anything.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Step();
        probe = Make("Probe")->AddComponent<UiEventProbe>();
        GameObject* events = Make("EventSystem");
        events->AddComponent<EventSystem>();
        GameObject* root = Make("Canvas");
        RectTransform::Of(*root);
        canvas = root->AddComponent<Canvas>();
    }
    void TearDown() override {
        // The world lets go of the source before the fixture does, and both before the window is
        // destroyed.
        if (sdl) world.GetSubsystem<InputSubsystem>().system().RemoveSource(sdl.get());
        sdl.reset();
        if (window) SDL_DestroyWindow(window);
        // Covers the case where video started but the window could not be made: `window` is null
        // then, yet the subsystem still has to be shut down.
        if (window || SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ScreenCapture::SetScreenSize(1280, 720);
    }

    // Anchors are left at their default in the parent's middle, so `position` counts from there.
    // The Image gives pointers a graphic to hit.
    RectTransform* MakeRect(Component& parent, Vector2 position, Vector2 size, const std::string& name) {
        GameObject* object = Make(name);
        object->transform().SetParent(&parent.transform(), false);
        RectTransform& rect = RectTransform::Of(*object);
        rect.anchoredPosition = position;
        rect.sizeDelta = size;
        object->AddComponent<Image>();
        return &rect;
    }
    // A button at `position` (from the middle of the screen) whose click counts on the probe.
    Button* MakeButton(Vector2 position, const std::string& name = "Button") {
        RectTransform* rect = MakeRect(*canvas, position, {120, 40}, name);
        auto* button = rect->gameObject().AddComponent<Button>();
        // Without a fade a tint is complete as soon as the state changes, so tests can compare
        // colours after a single frame.
        button->colors.fadeDuration = 0;
        // The call names its component and operation as text, which must match the names reflected
        // for the probe.
        EventCall call;
        call.target = &probe->gameObject();
        call.component = "UiEventProbe";
        call.operation = "Count";
        button->onClick.calls.push_back(call);
        return button;
    }

    // SDL counts window pixels from the top left; the interface from the bottom left.
    void Mouse(Uint32 type, float x, float y) {
        SDL_Event event{};
        event.type = type;
        // Flips y for SDL: a point 100 up from the bottom becomes 360 - 100 = 260 down from the
        // top. Fractions are cut off.
        const int sx = static_cast<int>(x), sy = kHeight - static_cast<int>(y);
        if (type == SDL_MOUSEMOTION) {
            event.motion.windowID = windowId;
            event.motion.x = sx;
            event.motion.y = sy;
        } else {
            // Motion and button events are separate members of SDL's event union, so the window
            // and position have to be filled in on the one that fits the type.
            event.button.windowID = windowId;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = sx;
            event.button.y = sy;
        }
        // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a
        // negative number on error. A failed ASSERT leaves only this helper; the calling test goes
        // on, marked as failed.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    // Moves the pointer there first, then presses and releases within a single frame.
    void Click(float x, float y) {
        Mouse(SDL_MOUSEMOTION, x, y);
        Mouse(SDL_MOUSEBUTTONDOWN, x, y);
        Mouse(SDL_MOUSEBUTTONUP, x, y);
        Step();
    }
    void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.touchId = 1;
        event.tfinger.fingerId = finger;
        event.tfinger.windowID = windowId;
        // SDL gives finger positions as fractions of the window, y from the top: (330, 185)
        // becomes about (0.516, 0.486).
        event.tfinger.x = x / kWidth;
        event.tfinger.y = 1.0f - y / kHeight;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    void Key(Uint32 type, SDL_Keycode key) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.windowID = windowId;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    // Press and release get a frame each, so the key is up again before the next Tap and does not
    // count as held.
    void Tap(SDL_Keycode key) {
        Key(SDL_KEYDOWN, key);
        Step();
        Key(SDL_KEYUP, key);
        Step();
    }
    GameObject* Selected() { return EventSystem::current()->currentSelectedGameObject(); }
};

}  // namespace

TEST_F(UiEventsTest, AClickOrATapOnAButtonRunsItsCallsOnce) {
    Button* button = MakeButton({0, 0});
    Step();
    // The button is 120 × 40 around the middle, so it covers x 260 to 380 and y 160 to 200. This
    // point is inside, (100, 100) below is not.
    Click(320, 180);
    EXPECT_EQ(probe->clicks, 1);
    // Two frames without input, to show that the click is not delivered again.
    Step();
    Step();
    EXPECT_EQ(probe->clicks, 1) << "once per click";
    EXPECT_EQ(Selected(), &button->gameObject()) << "the pressed button is selected";
    Click(100, 100);
    EXPECT_EQ(probe->clicks, 1) << "beside the button";
    EXPECT_EQ(Selected(), nullptr) << "pressing elsewhere lets the selection go";

    // Pressed on it, released off it: no click. Pressed off, released on: none either.
    Mouse(SDL_MOUSEBUTTONDOWN, 320, 180);
    Step();
    // The pointer leaves in a later frame than the press, so the press has already been handled
    // when the release comes elsewhere.
    Mouse(SDL_MOUSEMOTION, 600, 300);
    Mouse(SDL_MOUSEBUTTONUP, 600, 300);
    Step();
    Mouse(SDL_MOUSEBUTTONDOWN, 600, 300);
    Step();
    Mouse(SDL_MOUSEMOTION, 320, 180);
    Mouse(SDL_MOUSEBUTTONUP, 320, 180);
    Step();
    EXPECT_EQ(probe->clicks, 1);

    Finger(SDL_FINGERDOWN, 3, 330, 185);
    Step();
    Finger(SDL_FINGERUP, 3, 330, 185);
    Step();
    EXPECT_EQ(probe->clicks, 2) << "a tap";
    // Down and up reach the event system in the same frame, so the tap must be recognised although
    // no frame ever sees the finger resting.
    Finger(SDL_FINGERDOWN, 4, 330, 185);
    Finger(SDL_FINGERUP, 4, 330, 185);
    Step();
    EXPECT_EQ(probe->clicks, 3) << "a tap quicker than a frame";
}

// A menu's Resume hides the menu with its event system in the middle of the click: the click is counted once, and
// the event system, shown again, takes clicks and taps as before.
TEST_F(UiEventsTest, AButtonThatHidesTheEventSystemIsClickedOnceAndItWorksWhenShownAgain) {
    Button* button = MakeButton({0, 0});
    EventCall hide;
    hide.target = &probe->gameObject();
    hide.component = "UiEventProbe";
    hide.operation = "Hide";
    // Goes in behind the Count call that MakeButton added, so one click both counts and hides.
    button->onClick.calls.push_back(hide);
    // Fetched while the event system is active and kept, because the test needs the object again
    // after it has been hidden.
    GameObject& events = EventSystem::current()->gameObject();
    probe->hide = &events;
    Step();
    Click(320, 180);
    EXPECT_EQ(probe->clicks, 1);
    EXPECT_FALSE(events.activeSelf());
    Step();
    events.SetActive(true);
    Step();
    Click(320, 180);
    EXPECT_EQ(probe->clicks, 2) << "a click once it is back";
    // The click just made ran Hide again, so the event system has to be shown once more before the
    // tap.
    events.SetActive(true);
    Step();
    Finger(SDL_FINGERDOWN, 5, 330, 185);
    Finger(SDL_FINGERUP, 5, 330, 185);
    Step();
    EXPECT_EQ(probe->clicks, 3) << "a tap hiding it";
    EXPECT_FALSE(events.activeSelf());
}

TEST_F(UiEventsTest, ButtonsThatCannotBeUsedOrDoNotCatchPointersIgnoreClicks) {
    Button* button = MakeButton({0, 0});
    // The group sits on the button's own object, so it has to act on that object and not just on
    // children.
    auto* group = button->gameObject().AddComponent<CanvasGroup>();
    struct Case {
        const char* name;
        bool interactable, groupInteractable, blocks, enabled;
    };
    // Each row switches off exactly one of the four conditions, so a click that gets through
    // points to that one.
    const Case cases[] = {
        {"not interactable", false, true, true, true},
        {"under a group that is not interactable", true, false, true, true},
        {"under a group that lets pointers through", true, true, false, true},
        {"disabled", true, true, true, false},
    };
    for (const Case& c : cases) {
        // All four are written every round, so no row inherits a setting from the row before.
        button->interactable = c.interactable;
        group->interactable = c.groupInteractable;
        group->blocksRaycasts = c.blocks;
        button->SetEnabled(c.enabled);
        Step();
        Click(320, 180);
        // The probe is not reset between rows: the count has to stay 0 through all of them.
        EXPECT_EQ(probe->clicks, 0) << c.name;
    }
    // The same click with everything switched back on proves that the zeros came from the switches
    // and not from a click that missed.
    button->interactable = true;
    group->interactable = group->blocksRaycasts = true;
    button->SetEnabled(true);
    Step();
    Click(320, 180);
    EXPECT_EQ(probe->clicks, 1) << "usable again";
}

TEST_F(UiEventsTest, ButtonsTintByTheirState) {
    Button* button = MakeButton({0, 0});
    Graphic* face = button->gameObject().GetComponent<Image>();
    button->colors.highlightedColor = Color::yellow();
    button->colors.pressedColor = Color::red();
    button->colors.disabledColor = Color::gray();
    UiSystem& ui = UiSystem::Of(world);
    // No frame is drawn in this test, so the interface is laid out by hand before the tint is
    // read.
    auto tintNow = [&] {
        ui.LayoutForScreen();
        return face->tint();
    };
    Step();
    EXPECT_EQ(tintNow(), Color::white());
    Mouse(SDL_MOUSEMOTION, 320, 180);
    Step();
    EXPECT_EQ(tintNow(), Color::yellow()) << "under the pointer";
    Mouse(SDL_MOUSEBUTTONDOWN, 320, 180);
    Step();
    EXPECT_EQ(tintNow(), Color::red()) << "pressed";
    Mouse(SDL_MOUSEBUTTONUP, 320, 180);
    Step();
    // The pointer still rests on the button, so the disabled colour has to win over the
    // highlighted one.
    button->interactable = false;
    Step();
    EXPECT_EQ(tintNow(), Color::gray()) << "not interactable";
}

TEST_F(UiEventsTest, DraggingASliderSetsItsValue) {
    RectTransform* track = MakeRect(*canvas, {0, 0}, {400, 20}, "Slider");  // x 120 … 520
    GameObject* area = Make("Fill Area");
    area->transform().SetParent(&track->transform(), false);
    RectTransform& areaRect = RectTransform::Of(*area);
    // Anchored to the track's corners with no extra size, the area is exactly as large as the
    // track.
    areaRect.anchorMin = {0, 0};
    areaRect.anchorMax = {1, 1};
    areaRect.sizeDelta = {};
    RectTransform* fill = MakeRect(areaRect, {0, 0}, {0, 0}, "Fill");
    // Both anchors start at the left edge, which makes the fill zero wide and full height. The
    // slider widens it by moving anchorMax.x.
    fill->anchorMin = {0, 0};
    fill->anchorMax = {0, 1};
    auto* slider = track->gameObject().AddComponent<Slider>();
    slider->fillRect = fill;
    slider->minValue = 0;
    slider->maxValue = 10;
    EventCall call;
    call.target = &probe->gameObject();
    call.component = "UiEventProbe";
    call.operation = "Value";
    slider->onValueChanged.calls.push_back(call);
    Step();

    Mouse(SDL_MOUSEMOTION, 160, 180);
    // 40 pixels into a 400 pixel track is a tenth of the way, so 1 on the range 0 to 10.
    Mouse(SDL_MOUSEBUTTONDOWN, 160, 180);
    Step();
    EXPECT_NEAR(slider->value, 1.0f, 1e-4f) << "a press sets the value where it is";
    Mouse(SDL_MOUSEMOTION, 420, 190);  // off the track's height: dragging goes on
    Step();
    // (420 - 120) / 400 = 0.75 of the range.
    EXPECT_NEAR(slider->value, 7.5f, 1e-4f);
    // Far past the track's end, and outside the window too: (900 - 120) / 400 = 1.95, which has to
    // be clamped to 1.
    Mouse(SDL_MOUSEMOTION, 900, 190);
    Mouse(SDL_MOUSEBUTTONUP, 900, 190);
    Step();
    EXPECT_EQ(slider->value, 10.0f) << "clamped to the range";
    // One entry per change: the motion before the press and the release at the end add none of
    // their own.
    EXPECT_EQ(probe->values, (std::vector<float>{1.0f, 7.5f, 10.0f})) << "each change handed on";
    UiSystem::Of(world).LayoutForScreen();
    EXPECT_EQ(fill->anchorMax.x, 1.0f) << "the fill follows the value";

    slider->wholeNumbers = true;
    // (255 - 120) / 400 × 10 = 3.375. The whole click falls into one frame, so a press that is
    // released at once must still set the value.
    Mouse(SDL_MOUSEMOTION, 255, 180);
    Mouse(SDL_MOUSEBUTTONDOWN, 255, 180);
    Mouse(SDL_MOUSEBUTTONUP, 255, 180);
    Step();
    EXPECT_EQ(slider->value, 3.0f) << "3.375 rounded";
    // Navigation along it steps it.
    Tap(SDLK_RIGHT);
    // The press above selected the slider, so the arrow key goes to it and moves it one whole
    // number up instead of moving the selection.
    EXPECT_EQ(slider->value, 4.0f);
}

TEST_F(UiEventsTest, KeyboardNavigationReachesEveryButtonOfAMenu) {
    // A column of three and one beside the middle one.
    Button* play = MakeButton({0, 80}, "Play");
    Button* options = MakeButton({0, 0}, "Options");
    Button* extras = MakeButton({200, 0}, "Extras");
    Button* quit = MakeButton({0, -80}, "Quit");
    Step();
    // Having buttons on screen selects nothing by itself; it takes a first move.
    EXPECT_EQ(Selected(), nullptr);
    Tap(SDLK_DOWN);
    EXPECT_EQ(Selected(), &play->gameObject()) << "the first move selects the first control";
    Tap(SDLK_DOWN);
    EXPECT_EQ(Selected(), &options->gameObject());
    Tap(SDLK_RIGHT);
    EXPECT_EQ(Selected(), &extras->gameObject());
    // Back from Extras to Options, and from there down to Quit.
    Tap(SDLK_LEFT);
    Tap(SDLK_DOWN);
    EXPECT_EQ(Selected(), &quit->gameObject());
    Tap(SDLK_DOWN);
    EXPECT_EQ(Selected(), &quit->gameObject()) << "nothing further down";
    Tap(SDLK_RETURN);
    EXPECT_EQ(probe->clicks, 1) << "submit presses the selection";
    EXPECT_TRUE(quit->hasSelection());

    // A held key moves once, then again after the repeat delay (unscaled time: menus run while paused).
    world.time().timeScale = 0;
    // Pushed with Key and not Tap, so the key stays down over the next three frames.
    Key(SDL_KEYDOWN, SDLK_UP);
    Step(0.1f);
    EXPECT_EQ(Selected(), &options->gameObject());
    // 0.3 seconds after the first move there is no repeat yet; after another 0.3 there has been
    // exactly one, from Options to Play.
    Step(0.3f);
    EXPECT_EQ(Selected(), &options->gameObject());
    Step(0.3f);
    EXPECT_EQ(Selected(), &play->gameObject());
    // Let go before the next key, or the held arrow could move the selection again.
    Key(SDL_KEYUP, SDLK_UP);
    Step();
    // Space submits like Return. Play is selected now, and its click adds to the same probe.
    Tap(SDLK_SPACE);
    EXPECT_EQ(probe->clicks, 2);
}

TEST_F(UiEventsTest, TogglesFlipAndHandOnTheirState) {
    RectTransform* rect = MakeRect(*canvas, {0, 0}, {40, 40}, "Toggle");
    // The mark covers x 310 to 330 and y 170 to 190, so both clicks below land over it and still
    // have to reach the Toggle on its parent.
    RectTransform* mark = MakeRect(*rect, {0, 0}, {20, 20}, "Checkmark");
    auto* toggle = rect->gameObject().AddComponent<Toggle>();
    toggle->graphic = mark->gameObject().GetComponent<Image>();
    toggle->colors.fadeDuration = 0;
    EventCall call;
    call.target = &probe->gameObject();
    call.component = "UiEventProbe";
    call.operation = "Flag";
    toggle->onValueChanged.calls.push_back(call);
    Step();
    Click(320, 180);
    // The toggle starts out on, so the first click turns it off.
    EXPECT_FALSE(toggle->isOn);
    UiSystem::Of(world).LayoutForScreen();
    // Hiding shows in the alpha of the mark's tint, which is up to date once the layout has run.
    EXPECT_EQ(mark->gameObject().GetComponent<Image>()->tint().a, 0.0f) << "the mark hides";
    Click(325, 175);
    EXPECT_TRUE(toggle->isOn);
    EXPECT_EQ(probe->flags, (std::vector<bool>{false, true}));
}

TEST_F(UiEventsTest, AMenuFromAFileCallsTheOperationsItsButtonsName) {
    tarrow_test::TempDir folder;
    std::ofstream(folder / "Menu.json") << R"({"name": "Menu",
      "components": [{"type": "RectTransform"}, {"type": "Canvas", "fields": {"sortingOrder": 3}}],
      "children": [
        {"id": 1, "name": "Listener", "components": [{"type": "UiEventProbe"}]},
        {"name": "Play", "components": [
          {"type": "RectTransform", "fields": {"anchoredPosition": [0, -100], "sizeDelta": [200, 50]}},
          {"type": "Image", "fields": {"color": [0.2, 0.2, 0.2, 1]}},
          {"type": "Button", "fields": {"onClick": {"calls": [
            {"target": {"ref": 1}, "component": "UiEventProbe", "operation": "Count"}]}}}]}]})";
    AssetStore::SetFolder(folder.path());
    DataErrors errors;
    GameObject* original = world.GetSubsystem<AssetStore>().LoadTemplate("Menu.json", errors);
    // Put back before the assertion, which would leave the test on failure, and because this
    // fixture's TearDown does not reset the folder.
    AssetStore::SetFolder({});
    ASSERT_NE(original, nullptr) << (errors.empty() ? "" : errors.front().ToString());
    // The file gives a template; the copy is what gets clicked. Its button's {"ref": 1} has to
    // lead to the copy's own Listener.
    GameObject* menu = Object::Instantiate(*original);
    Step();
    // 180 - 100 = 80 from the bottom. The button is 50 high and covers y 55 to 105.
    Click(320, 80);  // 100 below the middle
    auto* listener = menu->transform().Find("Listener")->gameObject().GetComponent<UiEventProbe>();
    EXPECT_EQ(listener->clicks, 1);
    // The fixture's probe has the same component type and must stay untouched: the call goes to
    // the object referred to, not to whichever UiEventProbe exists.
    EXPECT_EQ(probe->clicks, 0);
}
