// The touch controls headless, fingers scripted on a 1920 × 1080 screen (one pixel a unit): what the stick writes
// for where the thumb is (dead zone, travel, fixed or floating ring), and a button holding its key while pressed.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "engine/core/Transform.h"
#include "engine/input/InputSubsystem.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Ui.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

struct StickCase {
    const char* name;
    // Copied to the stick before the thumb lands. When false the travel is measured from the
    // ring's rest, when true from `landing`.
    bool floating;
    Vector2 landing;  // where the thumb comes down
    Vector2 moved;    // where it is then
    // Each component runs from -1 to 1, and the pair's length never passes 1. A thumb moved (200,
    // 200) from its centre is 283 away, past the reach of 100, so the expected value is the unit
    // diagonal (0.7071, 0.7071).
    Vector2 value;    // what the stick then writes
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StickCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const StickCase& c, std::ostream* out) { *out << c.name; }

// The ring: 200 across (a reach of 100) at (300, 300); its dead zone 0.15.
constexpr Vector2 kRing{300, 300};

class TouchControlsTest : public testing_support::WorldTest {
protected:
    // Shared with the world's input subsystem, so touches scripted here are what the next Step
    // reads.
    std::shared_ptr<ScriptedInput> fingers = std::make_shared<ScriptedInput>();
    TouchControls* layer = nullptr;
    TouchStick* stick = nullptr;
    RectTransform* ring = nullptr;
    RectTransform* knob = nullptr;

    void SetUp() override {
        ScreenCapture::SetScreenSize(1920, 1080);
        world.GetSubsystem<InputSubsystem>().AddSource(fingers);
        GameObject* root = Make("Touch");
        RectTransform::Of(*root);
        root->AddComponent<Canvas>();
        layer = root->AddComponent<TouchControls>();
        layer->visibility = TouchVisibility::Always;

        // Stretched over the left half of the screen, x from 0 to 960, so a floating stick can be
        // landed on at (600, 500) while the button stays outside.
        RectTransform* area = Rect(*root, {0, 0}, {0.5f, 1}, {}, {});
        area->gameObject().AddComponent<Image>()->color = Color(1, 1, 1, 0);
        // Anchored to the area's lower left corner, which is also the screen's, so its anchored
        // position reads directly as screen pixels.
        ring = Rect(*area, {0, 0}, {0, 0}, kRing, {200, 200});
        // Anchored to the ring's middle: zero is the knob at rest, and any other value is its
        // offset from the ring's centre.
        knob = Rect(*ring, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {60, 60});
        stick = area->gameObject().AddComponent<TouchStick>();
        stick->base = ring;
        stick->knob = knob;

        RectTransform* jump = Rect(*root, {1, 0}, {1, 0}, {-200, 200}, {150, 150});
        jump->gameObject().AddComponent<Image>();
        jump->gameObject().AddComponent<TouchButton>()->key = "j";
        Step();
    }
    // The screen size is not part of the world and outlives the fixture, so it is set back for the
    // tests that follow.
    void TearDown() override { ScreenCapture::SetScreenSize(1280, 720); }

    RectTransform* Rect(GameObject& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 position, Vector2 size) {
        GameObject* object = Make("Rect");
        object->transform().SetParent(&parent.transform(), false);
        RectTransform& rect = RectTransform::Of(*object);
        rect.anchorMin = anchorMin;
        rect.anchorMax = anchorMax;
        rect.anchoredPosition = position;
        rect.sizeDelta = size;
        return &rect;
    }
    RectTransform* Rect(RectTransform& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 position, Vector2 size) {
        return Rect(parent.gameObject(), anchorMin, anchorMax, position, size);
    }
    InputSystem& input() { return world.GetSubsystem<InputSubsystem>().system(); }
    Vector2 Axes() {
        return {input().GetAxisRaw(VirtualAxis::Horizontal), input().GetAxisRaw(VirtualAxis::Vertical)};
    }
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StickTravel : public TouchControlsTest, public ::testing::WithParamInterface<StickCase> {};

TEST_P(StickTravel, WritesTheAxesForWhereTheThumbIs) {
    const StickCase& c = GetParam();
    stick->floating = c.floating;
    fingers->Touch(0, c.landing);
    // The landing needs a frame of its own: a floating stick takes its centre from it, and the
    // next touch replaces the finger's position.
    Step();
    fingers->Touch(0, c.moved);
    Step();
    // For the fixed case landing at -50 and moving to -100, the full -1 shows the centre is the
    // ring; measured from the landing it would be about -0.41.
    EXPECT_NEAR(Axes().x, c.value.x, 1e-3f);
    EXPECT_NEAR(Axes().y, c.value.y, 1e-3f);
    EXPECT_NEAR(stick->value().x, c.value.x, 1e-3f);
    EXPECT_NEAR(stick->value().y, c.value.y, 1e-3f);

    fingers->Lift(0);
    Step();
    Step();
    EXPECT_EQ(Axes(), Vector2::zero()) << "a lifted thumb lets the stick go";
    EXPECT_EQ(knob->anchoredPosition, Vector2::zero());
    EXPECT_EQ(ring->anchoredPosition, kRing) << "a floating ring goes back to its rest";
}

// Past the dead zone the rest of the travel is stretched back to 0 … 1: 57.5 of 100 is (0.575 − 0.15) / 0.85.
INSTANTIATE_TEST_SUITE_P(
    TouchControls, StickTravel,
    ::testing::Values(
        StickCase{"fixed_inside_the_dead_zone", false, kRing, kRing + Vector2(10, 5), {0, 0}},
        StickCase{"fixed_half_way_down", false, kRing, kRing + Vector2(0, -57.5f), {0, -0.5f}},
        StickCase{"fixed_past_the_rim_is_full", false, kRing, kRing + Vector2(300, 0), {1, 0}},
        StickCase{"fixed_measured_from_the_ring_not_the_landing", false, kRing + Vector2(-50, 0),
                  kRing + Vector2(-100, 0), {-1, 0}},
        StickCase{"floating_measured_from_the_landing", true, {600, 500}, {657.5f, 500}, {0.5f, 0}},
        StickCase{"floating_diagonal_stays_on_the_disc", true, {600, 500}, {800, 700}, {0.7071f, 0.7071f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TouchControlsTest, AFloatingRingComesToTheThumbAndTheKnobFollowsIt) {
    fingers->Touch(3, {600, 500});
    Step();
    fingers->Touch(3, {630, 540});
    Step();
    // The ring moved during the steps, so the layout is redone before its rectangle is tested
    // against screen points.
    UiSystem::Of(world).Invalidate();
    UiSystem::Of(world).LayoutForScreen();
    EXPECT_TRUE(ring->ContainsScreenPoint({600, 500}));
    EXPECT_FALSE(ring->ContainsScreenPoint(kRing)) << "the ring left its rest";
    // The thumb moved (30, 40), a length of 50 and within the reach of 100, so the knob follows it
    // one to one.
    EXPECT_NEAR(knob->anchoredPosition.x, 30, 1e-3f);
    EXPECT_NEAR(knob->anchoredPosition.y, 40, 1e-3f);
}

TEST_F(TouchControlsTest, AButtonHoldsItsKeyWhileAFingerIsOnItAndAHiddenLayerLetsGo) {
    // The button's anchor is the lower right corner, so its offset of (-200, 200) puts it at
    // (1720, 200).
    const Vector2 jump{1920 - 200, 200};
    fingers->Touch(1, jump);
    Step();
    // Checked before the next Step, because a key counts as going down only in the frame its press
    // begins.
    EXPECT_TRUE(input().GetKeyDown(KeyCode::J));
    Step();
    EXPECT_TRUE(input().GetKey(KeyCode::J));
    fingers->Lift(1);
    Step();
    EXPECT_FALSE(input().GetKey(KeyCode::J));

    // A finger beside the controls is none of theirs.
    fingers->Touch(2, {1500, 900});
    Step();
    EXPECT_FALSE(input().GetKey(KeyCode::J));
    EXPECT_EQ(Axes(), Vector2::zero());
    fingers->Lift(2);
    Step();

    fingers->Touch(1, jump);
    Step();
    // An assertion that stops the test: if the key were not held here, the last check would pass
    // without proving anything.
    ASSERT_TRUE(input().GetKey(KeyCode::J));
    // Finger 1 stays down on the button, so the key can only be released by the layer being
    // hidden.
    layer->visibility = TouchVisibility::Never;
    Step();
    Step();
    EXPECT_FALSE(input().GetKey(KeyCode::J)) << "hidden, the layer holds nothing";
}

}  // namespace
