// The compass's heading text and strip, the radar's placement of registered objects by bearing and distance, and
// the damage indicators' direction, fade and limit, on the headless player.
#include <gtest/gtest.h>

#include <cmath>

#include "game/core/player/HealthController.h"
#include "game/ui/CompassUI.h"
#include "game/ui/DamageIndicator.h"
#include "game/ui/HudFixture.h"
#include "game/ui/Indicator.h"
#include "game/ui/RadarTarget.h"
#include "game/ui/RadarUI.h"

using testing_support::HudTest;
using Tarrow::UI::CompassUI;
using Tarrow::UI::DamageIndicator;
using Tarrow::UI::Indicator;
using Tarrow::UI::RadarTarget;
using Tarrow::UI::RadarUI;

// Checks three displays that depend on where the player faces: the compass text and strip, the
// radar and the damage indicators. The heading text is a pure function tested by itself, and the
// compass test then relies on it for its expected text. The other tests turn the player or place
// things around it, run the display by a direct Update or a stepped frame, and read back
// positions, angles and alpha. Radar targets and indicators are reached through live lists, whose
// size and order are part of what is checked.
TEST(CompassHeading, CardinalTagOrNumberToTheNearestFive) {
    struct Case {
        float heading;
        const char* text;
    };
    // The heading is rounded in steps of five before the tag is looked up: 133 / 5 = 26.6 goes to
    // 27, which is 135 and SE. Halves go to the even step, so 7.5 (1.5 steps) goes up to 10 while
    // 12.5 (2.5 steps) goes down to 10. 358 rounds to 360, which must wrap round to N.
    const Case cases[] = {
        {0.0f, "<color=#FCB628>N</color>"},   {2.5f, "<color=#FCB628>N</color>"},  // a half goes to the even five
        {7.5f, "10"},                         {12.5f, "10"},
        {44.0f, "<color=#FCB628>NE</color>"}, {90.0f, "<color=#FCB628>E</color>"},
        {133.0f, "<color=#FCB628>SE</color>"}, {137.5f, "140"},
        {180.0f, "<color=#FCB628>S</color>"}, {226.0f, "<color=#FCB628>SW</color>"},
        {270.0f, "<color=#FCB628>W</color>"}, {315.0f, "<color=#FCB628>NW</color>"},
        {301.0f, "300"},                      {358.0f, "<color=#FCB628>N</color>"},
    };
    for (const Case& c : cases) EXPECT_EQ(CompassUI::DirectionText(c.heading), c.text) << c.heading;
}

TEST_F(HudTest, CompassFollowsThePlayersYaw) {
    auto* compass = hudCanvas->AddComponent<CompassUI>();
    compass->m_MenuController = menu;
    compass->m_Compass = Rect(*hudCanvas, "Strip").gameObject().AddComponent<engine::RawImage>();
    compass->m_DirectionText = Label(*hudCanvas, "Direction");
    // The strip scrolls by the fraction of a full turn, so 90 degrees gives 0.25. 200 has no
    // cardinal tag, so the label is compared once with a plain number too.
    for (float yaw : {0.0f, 90.0f, 200.0f}) {
        SCOPED_TRACE(yaw);
        player->transform().SetRotation(engine::Quaternion::Euler(0, yaw, 0));
        // Calling Update directly reads the rotation just set, with no frame of the other
        // components in between.
        compass->Update();
        EXPECT_NEAR(compass->m_Compass->uvRect.x, yaw / 360.0f, 1e-4f);
        EXPECT_EQ(compass->m_DirectionText->text, CompassUI::DirectionText(yaw));
    }
}

TEST_F(HudTest, RadarPlacesObjectsByBearingAndDistance) {
    auto* radar = hudCanvas->AddComponent<RadarUI>();
    radar->m_MenuController = menu;
    radar->m_Background = &Rect(*hudCanvas, "Radar");
    radar->m_Compass = &Rect(*hudCanvas, "Rose");
    engine::Image* dotTemplate = Rect(*hudCanvas, "Dot").gameObject().AddComponent<engine::Image>();

    auto target = [&](const char* name, engine::Vector3 at) {
        engine::GameObject* object = Make(name);
        object->transform().SetPosition(at);
        // The targets share one template image, yet each entry ends up with an icon at its own
        // place under the radar's background.
        object->AddComponent<RadarTarget>()->m_Image = dotTemplate;
        return object;
    };
    // The order of creation matters: the list is expected in this order, and the expected
    // positions below are matched to it by index.
    target("Ahead", {0, 0, 10});
    engine::GameObject* right = target("Right", {10, 0, 0});
    target("Here", {0, 0, 0});
    target("Behind left", {-3, 0, -4});
    Step(kFrame);
    std::vector<Tarrow::UI::RadarObject>& list = RadarUI::RadarObjectList(*player);
    ASSERT_EQ(list.size(), 4u);

    struct Case {
        float yaw;
        engine::Vector2 expected[4];
    };
    // Icons sit two units out per unit of distance: 10 ahead gives 20, and (-3, -4) gives (-6,
    // -8). Turning the player by 90 degrees turns each place (x, y) into (-y, x), so (-6, -8)
    // becomes (8, -6). The rose must turn by the same angle or it would disagree with the icons.
    const Case cases[] = {
        {0, {{0, 20}, {20, 0}, {0, 0}, {-6, -8}}},      // ahead at the top, right on the right
        {90, {{-20, 0}, {0, 20}, {0, 0}, {8, -6}}},     // facing +x: what was right is ahead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        player->transform().SetRotation(engine::Quaternion::Euler(0, c.yaw, 0));
        radar->Update();
        EXPECT_NEAR(radar->m_Compass->transform().localEulerAngles().z, c.yaw, 1e-3f);
        for (size_t i = 0; i < list.size(); ++i) {
            engine::RectTransform& icon = list[i].Icon->rectTransform();
            EXPECT_EQ(icon.transform().parent(), &radar->m_Background->transform()) << list[i].Owner->name;
            EXPECT_NEAR(icon.localPosition().x, c.expected[i].x, 1e-3f) << list[i].Owner->name;
            EXPECT_NEAR(icon.localPosition().y, c.expected[i].y, 1e-3f) << list[i].Owner->name;
        }
    }

    // An object that goes takes its icon with it; the others keep their order.
    engine::Image* rightIcon = list[1].Icon.get();
    engine::Object::DestroyImmediate(right);
    // The list is a reference to the player's own, and the entry has to leave it during the
    // destruction, before another frame runs.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Owner->name, "Ahead");
    EXPECT_EQ(list[1].Owner->name, "Here");
    EXPECT_EQ(list[2].Owner->name, "Behind left");
    Step(kFrame);
    for (const Tarrow::UI::RadarObject& entry : list) EXPECT_NE(entry.Icon.get(), rightIcon);

    // The radar stands still once the player is dead.
    gameplay->SetIsDead(true);
    player->transform().SetRotation(engine::Quaternion::Euler(0, 0, 0));
    radar->Update();
    // -20 is what the last case, at yaw 90, left for the object ahead. A radar still running would
    // have moved it to x = 0 for the new yaw.
    EXPECT_NEAR(list[0].Icon->rectTransform().localPosition().x, -20, 1e-3f);
}

// Adds a health controller and an indicator ring to the display fixture, wired through the menu
// controller, so that reporting damage to the health controller makes indicators. The arrow is a
// template only: it is switched off, and the indicators made from it hang under the ring.
class DamageIndicatorTest : public HudTest {
public:
    Tarrow::Core::Player::HealthController* health = nullptr;
    DamageIndicator* indicators = nullptr;

    DamageIndicatorTest() {
        health = player->AddComponent<Tarrow::Core::Player::HealthController>();
        menu->m_HealthController = health;
        engine::GameObject* ring = &Rect(*hudCanvas, "Damage Indicators").gameObject();
        indicators = ring->AddComponent<DamageIndicator>();
        indicators->m_MenuController = menu;
        engine::RectTransform& arrowTemplate = Rect(*hudCanvas, "Arrow");
        arrowTemplate.gameObject().AddComponent<engine::Image>();
        indicators->m_IndicatorTemplate = arrowTemplate.gameObject().AddComponent<Indicator>();
        arrowTemplate.gameObject().SetActive(false);
    }
    // at() throws on a bad index, so a list shorter than expected fails the test instead of
    // reading past its end.
    Indicator* At(size_t i) { return indicators->m_IndicatorList.at(i).get(); }
};

TEST_F(DamageIndicatorTest, PointsWhereTheDamageCameFromAndFades) {
    Step(kFrame);
    struct Case {
        const char* what;
        engine::Vector3 from;
        float angle;
        engine::Vector2 position;
    };
    // The angle is -270 minus the bearing clockwise from ahead, so damage from the right (90)
    // gives -360. The position is 128 times the cosine and sine of that angle: at -450 they are 0
    // and -1, which puts the arrow at (0, -128), below the centre.
    const Case cases[] = {
        {"ahead", {0, 1, 10}, -270, {0, 128}},
        {"right", {10, 1, 0}, -360, {128, 0}},
        {"behind", {0, 1, -10}, -450, {0, -128}},
        {"left", {-10, 1, 0}, -180, {-128, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        indicators->m_IndicatorList.clear();
        health->DamageEffect(c.from);
        ASSERT_EQ(indicators->m_IndicatorList.size(), 1u);
        Indicator* indicator = At(0);
        EXPECT_EQ(indicator->transform().parent(), &indicators->transform());
        EXPECT_FLOAT_EQ(indicator->Alpha, 3.0f);
        EXPECT_NEAR(indicator->GetAngleRelativeToTranform(player->transform()), c.angle, 1e-3f);
        Step(kFrame);
        engine::RectTransform& rect = engine::RectTransform::Of(indicator->gameObject());
        EXPECT_NEAR(rect.localPosition().x, c.position.x, 1e-2f);
        EXPECT_NEAR(rect.localPosition().y, c.position.y, 1e-2f);
        engine::Object::DestroyImmediate(&indicator->gameObject());
    }

    // Solid for two seconds, fading over the third, gone after it.
    indicators->m_IndicatorList.clear();
    health->DamageEffect({0, 1, 10});
    Indicator* indicator = At(0);
    engine::Image* arrow = indicator->Arrow();
    // Alpha starts at 3 and loses one per second, while the image shows at most 1. After 120
    // frames it is down to 1, after 150 to 0.5. The last batch has 31 frames, not 30, so that it
    // surely passes zero and the indicator is removed.
    Frames(120, 1.0f / 60.0f);
    EXPECT_NEAR(arrow->color.a, 1.0f, 1e-3f);
    Frames(30, 1.0f / 60.0f);
    EXPECT_NEAR(arrow->color.a, 0.5f, 0.02f);
    Frames(31, 1.0f / 60.0f);
    EXPECT_TRUE(indicators->m_IndicatorList.empty());
}

TEST_F(DamageIndicatorTest, AtMostOneMoreThanTheLimitAndOneRemovedAFrame) {
    Step(kFrame);
    // No frame runs between the calls, so nothing fades or is removed and the limit alone decides
    // the count.
    for (int i = 0; i < 7; ++i) indicators->AddIndicator({0, 1, 10});
    EXPECT_EQ(indicators->m_IndicatorList.size(), 6u) << "the limit lets the list reach m_MaxIndicators + 1";

    indicators->m_IndicatorList.resize(2);
    // 0.01 is less than the 1/60 a frame takes away, so both run out in the same frame.
    for (int i = 0; i < 2; ++i) At(i)->Alpha = 0.01f;
    Step(1.0f / 60.0f);
    EXPECT_EQ(indicators->m_IndicatorList.size(), 1u) << "two running out together go in consecutive frames";
    Step(1.0f / 60.0f);
    EXPECT_TRUE(indicators->m_IndicatorList.empty());

    // Switched off, indicators are still made but never placed, faded or removed.
    indicators->m_ShowIndicators = false;
    health->DamageEffect({10, 1, 0});
    ASSERT_EQ(indicators->m_IndicatorList.size(), 1u);
    // Four seconds, longer than the three an indicator lasts when it is being updated.
    Frames(240, 1.0f / 60.0f);
    ASSERT_EQ(indicators->m_IndicatorList.size(), 1u);
    EXPECT_FLOAT_EQ(At(0)->Alpha, 3.0f);
}
