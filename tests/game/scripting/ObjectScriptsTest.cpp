// The scene scripting helpers that show, hide, switch, time and move things: each operation as a level's event
// list calls it (by name), the timers at game time, the trigger volumes with the player walking in, and the one
// warning a reference left out gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "game/scripting/DisEnabComp_loop.h"
#include "game/scripting/DisableEnableComponents_ByTime.h"
#include "game/scripting/DisableObj.h"
#include "game/scripting/EnabDisableleObjArray.h"
#include "game/scripting/EnabRandomObjArray.h"
#include "game/scripting/EnableDisableObj.h"
#include "game/scripting/EnableObj.h"
#include "game/scripting/disableTime.h"
#include "game/scripting/disableenableself.h"
#include "game/scripting/disanleTag.h"
#include "game/scripting/enadleItseilf.h"
#include "game/scripting/eventTrigger.h"
#include "game/scripting/teleport.h"
#include "game/scripting/teleport2.h"
#include "game/scripting/way_pointSpeed.h"
#include "physics/PhysicsFixture.h"

namespace {

using namespace engine;

// Puts small scene scripts into a simulated world, sets them off as a level would and reads back
// active flags, enabled flags, positions and log messages. A script is set off by SendMessage, by
// an event list's call, by game time running on, or by a body being placed inside a trigger. The
// fixture supplies the objects, and its Seconds steps the world in fixed frames, so timers and
// physics advance together. Fields are filled before the frame or call that uses them, and a log
// capture is opened after the set-up it should not hear.
constexpr float kFrame = 1.0f / 60.0f;

// A behaviour for the switching tests to switch.
class ScriptedLamp : public Behaviour {};

// An event list's call of an operation without an argument.
EventCall Call(GameObject* target, const char* component, const char* operation) {
    // The component is named besides the operation because a target can carry several behaviours:
    // the trigger test's volume holds both an eventTrigger and an EnableObj.
    EventCall call;
    call.target = target;
    call.component = component;
    call.operation = operation;
    return call;
}

// Adds to the physics fixture what the scripts need from a scene: tags, trigger volumes, walkers,
// and waits measured in game seconds.
class ObjectScriptsTest : public physics_test::PhysicsTest {
protected:
    // Runs before the test body, so the two tags are defined by the time SetTag is called with
    // them.
    ObjectScriptsTest() {
        for (const char* tag : {"ai", "flee"}) Tags::Define(tag);
    }
    void Seconds(float seconds) {
        // The end is measured on the game clock, so at a time scale of 0.5 a wait of 0.9 s takes
        // 1.8 s of frames. The half frame of slack absorbs rounding: for 0.1 s the loop stops
        // after 6 frames even if their sum falls just short, instead of running a seventh.
        const float end = Time::time() + seconds;
        while (Time::time() < end - kFrame * 0.5f) Step(kFrame);
    }
    // With shown false, components added afterwards sit on an inactive object, so their fields can
    // be set before it wakes; the disableTime check relies on this.
    GameObject* Shown(const std::string& name, bool shown) {
        GameObject* object = Make(name);
        object->SetActive(shown);
        return object;
    }
    // A capsule the player's size, tagged "Player", moved kinematically.
    GameObject* Walker(const std::string& tag, Vector3 at) {
        // The tag comes from the caller and is what the scripts tell walkers apart by: "Player",
        // "Untagged" or "flee".
        GameObject* walker = Make("Walker");
        walker->SetTag(tag);
        walker->transform().SetPosition(at);
        walker->AddComponent<CapsuleCollider>();
        // Kinematic, so gravity and contacts leave it where SetPosition puts it.
        Body(walker)->isKinematic = true;
        return walker;
    }
    GameObject* Volume(Vector3 at) {
        GameObject* volume = Box("Volume", at, {2, 2, 2});
        // A trigger reports overlaps and does not block, so a walker can be placed right at its
        // centre.
        volume->GetComponent<BoxCollider>()->isTrigger = true;
        return volume;
    }
    // Places the walker at the goal in one jump, with no sweep along the way, then runs 0.1 s, six
    // frames at normal speed, so that physics finds the overlap and the scripts get to react.
    void WalkInto(GameObject* walker, Vector3 to) {
        walker->transform().SetPosition(to);
        Seconds(0.1f);
    }
};

// One row of the switching table. setUp adds the script under test to scripts and points its
// fields at a, b or the lamp; operation is then sent by name. The three flags give the whole
// expected end state, so an object the operation should leave alone is checked as well.
struct SwitchCase {
    const char* name;
    std::function<void(GameObject& scripts, GameObject& a, GameObject& b, ScriptedLamp& lamp)> setUp;
    const char* operation;
    bool aShown, bShown, lampEnabled;
};

// Runs the rows on fresh objects. As a starts hidden and b shown, showing can only be seen on a
// and hiding only on b: a row expecting true, true means a was shown and b left as it was.
TEST_F(ObjectScriptsTest, EachShowHideAndSwitchOperationDoesItsOneThing) {
    // Before each call: a hidden, b shown, the lamp disabled.
    const std::vector<SwitchCase> cases = {
        {"EnableObj.enab shows turnOn", [](GameObject& s, GameObject& a, GameObject&, ScriptedLamp&) {
             s.AddComponent<EnableObj>()->turnOn = &a;
         }, "enab", true, true, false},
        {"EnableDisableObj.enab shows turnOn", [](GameObject& s, GameObject& a, GameObject&, ScriptedLamp&) {
             s.AddComponent<EnableDisableObj>()->turnOn = &a;
         }, "enab", true, true, false},
        {"EnableDisableObj.disab hides turnOn", [](GameObject& s, GameObject&, GameObject& b, ScriptedLamp&) {
             // Aims at b, the one that is shown; a was hidden from the start, so both end hidden.
             s.AddComponent<EnableDisableObj>()->turnOn = &b;
         }, "disab", false, false, false},
        {"DisableObj.disab hides turnOff", [](GameObject& s, GameObject& a, GameObject& b, ScriptedLamp&) {
             // Both references are filled so that the row also proves disab leaves turnOn alone:
             // had it shown a, aShown would be true.
             auto* d = s.AddComponent<DisableObj>();
             d->turnOff = &b;
             d->turnOn = &a;
         }, "disab", false, false, false},
        {"DisableObj.enabObj shows turnOn", [](GameObject& s, GameObject& a, GameObject& b, ScriptedLamp&) {
             // The mirror of the row above: b is set as turnOff and must still be shown after
             // enabObj.
             auto* d = s.AddComponent<DisableObj>();
             d->turnOff = &b;
             d->turnOn = &a;
         }, "enabObj", true, true, false},
        {"DisableObj.enabComp enables turnOnComponent", [](GameObject& s, GameObject&, GameObject&, ScriptedLamp& l) {
             // turnOn and turnOff stay empty here, and the check for no warnings below shows that
             // enabComp does not ask for them.
             s.AddComponent<DisableObj>()->turnOnComponent = &l;
         }, "enabComp", false, true, true},
        {"DisableObj.disibComp enables turnOffComponent too", [](GameObject& s, GameObject&, GameObject&,
                                                                 ScriptedLamp& l) {
             s.AddComponent<DisableObj>()->turnOffComponent = &l;
         }, "disibComp", false, true, true},
        {"EnabDisableleObjArray.objectsToEnable shows them all", [](GameObject& s, GameObject& a, GameObject& b,
                                                                    ScriptedLamp&) {
             // One listed object is already in the wanted state, a hidden and b shown, so the
             // operation is seen to set a state and not to toggle it.
             s.AddComponent<EnabDisableleObjArray>()->enableOrDisable = {&a, &b};
         }, "objectsToEnable", true, true, false},
        {"EnabDisableleObjArray.objectsToDisable hides them all", [](GameObject& s, GameObject& a, GameObject& b,
                                                                     ScriptedLamp&) {
             s.AddComponent<EnabDisableleObjArray>()->enableOrDisable = {&a, &b};
         }, "objectsToDisable", false, false, false},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* scripts = Make("Scripts");
        GameObject* a = Shown("A", false);
        GameObject* b = Shown("B", true);
        auto* lamp = Make("Lamp")->AddComponent<ScriptedLamp>();
        // Starts disabled so that enabling it leaves a trace.
        lamp->SetEnabled(false);
        c.setUp(*scripts, *a, *b, *lamp);
        // Lets the new script live through a frame before it is called, as it would have in a
        // running level.
        Step(kFrame);
        // Opened after the set-up, so the count of errors and warnings covers the call alone.
        LogCapture log;
        scripts->SendMessage(c.operation);
        EXPECT_EQ(log.CountLevel(LogLevel::Error) + log.CountLevel(LogLevel::Warning), 0);
        EXPECT_EQ(a->activeSelf(), c.aShown);
        EXPECT_EQ(b->activeSelf(), c.bShown);
        EXPECT_EQ(lamp->enabled(), c.lampEnabled);
        // The next row makes objects with the same names; the step after this gives the removal a
        // frame to happen first.
        for (GameObject* o : {scripts, a, b, &lamp->gameObject()}) Object::Destroy(o);
        Step(kFrame);
    }
}

TEST_F(ObjectScriptsTest, AReferenceLeftOutIsWarnedAboutOnceAndNothingElseHappens) {
    GameObject* door = Make("Door");
    door->AddComponent<EnableObj>();
    LogCapture log;
    // Sent twice on purpose: the first call gives the warning and the second must stay silent.
    door->SendMessage("enab");
    door->SendMessage("enab");
    EXPECT_EQ(log.Count("EnableObj on \"Door\": turnOn was not assigned; nothing is shown"), 1);
    // Counts warnings of every text, so a second one worded differently would also fail.
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
}

TEST_F(ObjectScriptsTest, EnabRandomObjArrayShowsExactlyOneAndEachInTurnCanBeTheOne) {
    // A fixed seed makes the sixty picks the same on each run, so the spread checked at the end
    // cannot fail by chance.
    Random::InitState(7);
    std::vector<int> chosen(3, 0);
    for (int round = 0; round < 60; ++round) {
        std::vector<GameObject*> variants = {Shown("V0", false), Shown("V1", false), Shown("V2", false)};
        auto* random = Make("Variants")->AddComponent<EnabRandomObjArray>();
        // The list is filled after the component was added to an active object, so the pick must
        // not happen before the next step.
        for (GameObject* v : variants) random->obj.emplace_back(v);
        Step(kFrame);
        int shown = 0;
        for (int i = 0; i < 3; ++i)
            if (variants[i]->activeSelf()) {
                ++shown;
                ++chosen[i];
            }
        // Ends the test at once, since the tally in chosen means nothing if a round showed none or
        // several.
        ASSERT_EQ(shown, 1);
        for (GameObject* v : variants) Object::Destroy(v);
        // The chooser goes together with its variants, so it cannot act on them in a later round.
        Object::Destroy(&random->gameObject());
    }
    // An even spread would be 20 each of 60; asking for more than 5 only rules out a variant that
    // is hardly ever or never picked.
    for (int i = 0; i < 3; ++i) EXPECT_GT(chosen[i], 5) << "variant " << i;
}

// Each timer is bracketed by a look shortly before and shortly after its mark, with the waits
// adding up from the moment the timer started.
TEST_F(ObjectScriptsTest, TimersCountGameSecondsFromTheirStart) {
    // disableTime hides its object lifeTime s after each enabling.
    // Set up as a scene file does: fields before the object wakes.
    GameObject* flash = Shown("Flash", false);
    flash->AddComponent<disableTime>()->lifeTime = 2.0f;
    flash->SetActive(true);
    Seconds(1.9f);
    EXPECT_TRUE(flash->activeSelf());
    Seconds(0.2f);
    EXPECT_FALSE(flash->activeSelf());
    // Enabling it again must restart the full 2 s: it is still shown at 1.0 + 0.9 = 1.9 s and
    // hidden at 2.1 s.
    flash->SetActive(true);
    Seconds(1.0f);
    Time::SetTimeScale(0.5f);  // game time: 1 s more takes 2 s
    Seconds(0.9f);
    EXPECT_TRUE(flash->activeSelf());
    Seconds(0.2f);
    EXPECT_FALSE(flash->activeSelf());
    // Put back before the next timers are made, so that their waits run at normal speed.
    Time::SetTimeScale(1.0f);

    // The component switchers flip each listed component once, after lifeTime; the first then calls its event.
    auto* on = Make("On")->AddComponent<ScriptedLamp>();
    auto* off = Make("Off")->AddComponent<ScriptedLamp>();
    // One listed component starts enabled and the other disabled, so a single switch shows the
    // flip in both directions.
    off->SetEnabled(false);
    GameObject* shownByEvent = Shown("Shown by the event", false);
    auto* enabler = Make("Enabler")->AddComponent<EnableObj>();
    enabler->turnOn = shownByEvent;
    auto* byTime = Make("ByTime")->AddComponent<DisableEnableComponents_ByTime>();
    byTime->componentsToDisable = {on, off};
    // Goes through a second object: when byTime's time is up its event calls enab on the enabler,
    // which shows shownByEvent.
    byTime->myEvent.calls.push_back(Call(&enabler->gameObject(), "EnableObj", "enab"));
    auto* loopLamp = Make("Loop lamp")->AddComponent<ScriptedLamp>();
    auto* loop = Make("Loop")->AddComponent<DisEnabComp_loop>();
    loop->lifeTime = 3.0f;
    loop->componentsToDisable = {loopLamp};
    // The looks fall about 2.9, 3.1, 5.0 and 5.2 s after the set-up. The loop's 3 s end between
    // the first two, the other switcher's 5 s between the last two.
    Seconds(2.9f);
    EXPECT_TRUE(on->enabled());
    EXPECT_TRUE(loopLamp->enabled());
    Seconds(0.2f);
    EXPECT_FALSE(loopLamp->enabled());
    Seconds(1.9f);
    EXPECT_TRUE(on->enabled());
    EXPECT_FALSE(off->enabled());
    EXPECT_FALSE(shownByEvent->activeSelf());
    Seconds(0.2f);  // 5 s, the default
    EXPECT_FALSE(on->enabled());
    EXPECT_TRUE(off->enabled());
    EXPECT_TRUE(shownByEvent->activeSelf());
    Seconds(10.0f);
    EXPECT_FALSE(on->enabled()) << "once only";
    EXPECT_FALSE(loopLamp->enabled()) << "once only, whatever its name says";
}

// Both scripts switch the very object they sit on, so their timing has to go on while that object
// is inactive, or neither would come back. Gust is due at 20, 24 and 28 s, beacon at 20 and 40 s.
TEST_F(ObjectScriptsTest, SelfSwitchersTurnTheirObjectOffAndBackOnByThemselves) {
    GameObject* gust = Make("Gust");
    gust->AddComponent<disableenableself>()->mayine = 4.0f;
    GameObject* beacon = Make("Beacon");
    beacon->AddComponent<enadleItseilf>();
    LogCapture log;
    // The running totals at the looks are 19.9, 20.1, 24.1, 28.1 and 40.1 s, each just beside a
    // switch.
    Seconds(19.9f);
    EXPECT_TRUE(gust->activeSelf());
    EXPECT_TRUE(beacon->activeSelf());
    Seconds(0.2f);
    EXPECT_FALSE(gust->activeSelf());
    EXPECT_FALSE(beacon->activeSelf());
    EXPECT_EQ(log.Count("is active!!"), 0) << "it says so only when it switches its object on";
    Seconds(4.0f);
    EXPECT_TRUE(gust->activeSelf()) << "every mayine seconds after the first 20";
    Seconds(4.0f);
    EXPECT_FALSE(gust->activeSelf());
    Seconds(12.0f);  // 40 s
    EXPECT_TRUE(beacon->activeSelf());
    EXPECT_EQ(log.Count("Beacon is active!!"), 1);
}

TEST_F(ObjectScriptsTest, DisanleTagHidesTheSpawnerAndEveryLivingEnemy) {
    GameObject* spawner = Make("Spawner");
    std::vector<GameObject*> enemies;
    for (int i = 0; i < 3; ++i) {
        enemies.push_back(Make("Enemy"));
        // The tag alone marks an enemy; the bystander made below has none and must survive.
        enemies.back()->SetTag("ai");
    }
    GameObject* bystander = Make("Bystander");
    auto* ending = Make("Ending")->AddComponent<disanleTag>();
    ending->spawn = spawner;
    Step(kFrame);
    ending->gameObject().SendMessage("Disable");
    EXPECT_FALSE(spawner->activeSelf());
    for (GameObject* enemy : enemies) EXPECT_FALSE(enemy->activeSelf());
    EXPECT_TRUE(bystander->activeSelf());
    // The script keeps what it found: the three tagged objects, without the spawner or the
    // bystander.
    EXPECT_EQ(ending->sceneObjectArray.size(), 3u);
}

TEST_F(ObjectScriptsTest, TriggerVolumesReactToThePlayerOnly) {
    GameObject* volume = Volume({0, 0, 0});
    GameObject* shown = Shown("Shown", false);
    auto* enabler = volume->AddComponent<EnableObj>();
    enabler->turnOn = shown;
    // The chain under test runs from the overlap to eventTrigger, through its event list to
    // EnableObj on the same volume, and so to the shown object.
    volume->AddComponent<eventTrigger>()->myEvent.calls.push_back(Call(volume, "EnableObj", "enab"));
    // Teleport: the player to a far marker, a prop to another, and the volume's wall hidden.
    GameObject* markerA = Make("Marker A");
    markerA->transform().SetPosition({40, 0, 0});
    GameObject* markerB = Make("Marker B");
    markerB->transform().SetPosition({0, 0, 40});
    GameObject* prop = Make("Prop");
    GameObject* wall = Make("Wall");
    // Its fields are filled further down, once the player exists and before anything enters this
    // volume.
    auto* jump = Volume({10, 0, 0})->AddComponent<teleport>();

    GameObject* stranger = Walker("Untagged", {0, 0, -5});
    // The stranger matches the player in all but its tag, so the tag is what decides. It stays
    // inside while the player walks in.
    WalkInto(stranger, {0, 0, 0});
    EXPECT_FALSE(shown->activeSelf()) << "only the player sets it off";
    GameObject* player = Walker("Player", {0, 0, -5});
    WalkInto(player, {0, 0, 0});
    EXPECT_TRUE(shown->activeSelf());

    // Read the pairs with care: teleObj is the marker to go to and telep…To is the thing that is
    // moved.
    jump->teleObj1 = &markerA->transform();
    jump->telep1To = &player->transform();
    jump->teleObj2 = &markerB->transform();
    jump->telep2To = &prop->transform();
    jump->turnOff = wall;
    LogCapture log;
    WalkInto(player, {10, 0, 0});
    EXPECT_EQ(player->transform().position(), Vector3(40, 0, 0));
    EXPECT_EQ(prop->transform().position(), Vector3(0, 0, 40));
    EXPECT_FALSE(wall->activeSelf());
    // The third pair was left out: one warning, the rest done.
    EXPECT_EQ(log.Count("teleport on \"Volume\": telep3To was not assigned"), 1);
}

// Every pair gets its own x, 1 to 6, while the moved objects start at the origin, so a mixed-up
// pair shows as a wrong number.
TEST_F(ObjectScriptsTest, Teleport2MovesSwitchesAndRetimesTheSpawner) {
    auto* level = Make("Level")->AddComponent<teleport2>();
    auto place = [this](const char* name, Vector3 at) {
        GameObject* o = Make(name);
        o->transform().SetPosition(at);
        return &o->transform();
    };
    level->telep1To = place("Player", {});
    level->teleObj1 = place("Spot 1", {1, 0, 0});
    level->telep2To = place("Friend", {});
    level->teleObj2 = place("Spot 2", {2, 0, 0});
    level->telep3To = place("Car", {});
    level->teleObj3 = place("Spot 3", {3, 0, 0});
    level->ammoUi = place("Ammo display", {});
    level->teleAmmoUi = place("Ammo display spot", {4, 0, 0});
    level->telepCroudTo = place("Crowd", {});
    level->teleObjCroud = place("Crowd spot", {5, 0, 0});
    level->telepCroudTo2 = place("Crowd 2", {});
    level->teleObjCroud2 = place("Crowd spot 2", {6, 0, 0});
    level->turnOff = Shown("Gate", true);
    level->turnOffSpawn = Shown("Old spawn", true);
    level->turnOnSpawn = Shown("New spawn", false);
    // Any component that registers the number "timeSpawn" is a spawner to it; one that does not is warned about.
    auto* spawner = Make("Spawner")->AddComponent<way_pointSpeed>();
    level->spawna = spawner;
    Step(kFrame);

    GameObject& object = level->gameObject();
    // All five operations are sent before anything is checked, so one that undid another's work
    // would be noticed.
    for (const char* operation : {"telep", "telepCroud", "turnOf", "spawnOff", "spawnOn"}) object.SendMessage(operation);
    for (auto [moved, at] : std::vector<std::pair<Transform*, float>>{
             {level->telep1To.get(), 1}, {level->telep2To.get(), 2}, {level->telep3To.get(), 3},
             {level->ammoUi.get(), 4}, {level->telepCroudTo.get(), 5}, {level->telepCroudTo2.get(), 6}})
        EXPECT_EQ(moved->position(), Vector3(at, 0, 0)) << moved->gameObject().name;
    EXPECT_FALSE(level->turnOff->activeSelf());
    EXPECT_FALSE(level->turnOffSpawn->activeSelf());
    EXPECT_TRUE(level->turnOnSpawn->activeSelf());

    LogCapture log;
    // way_pointSpeed serves as the component without the number: the call must end in a warning
    // naming both objects.
    object.SendMessage("changeSpawnTime");
    EXPECT_EQ(log.Count("teleport2 on \"Level\": way_pointSpeed on \"Spawner\" has no number timeSpawn"), 1);
}

// The script only turns the walker and chooses the next point; the test does the moving itself, by
// placing the walker on each point.
TEST_F(ObjectScriptsTest, AWaypointWalkerFacesEachPointInTurnAndRunsFromWhatScaresIt) {
    GameObject* walker = Make("Walker");
    auto* route = walker->AddComponent<way_pointSpeed>();
    // The distance that counts as having arrived; standing exactly on the point, 0 away, is well
    // inside it.
    route->minDsit = 0.5f;
    const std::vector<Vector3> points = {{0, 0, 10}, {10, 0, 0}, {0, 0, -10}};
    for (Vector3 p : points) {
        GameObject* point = Make("Point");
        point->transform().SetPosition(p);
        route->waypoints.emplace_back(point);
    }
    std::vector<int> visited;
    for (int lap = 0; lap < 7; ++lap) {
        const int target = route->num;
        visited.push_back(target);
        // Taken before the step, from where the walker stands now, because the step may turn it
        // and change num.
        const Vector3 toward = (points[target] - walker->transform().position()).normalized();
        Step(kFrame);
        // A dot product above 0.999 means within about 2.6 degrees of the point's direction.
        EXPECT_GT(Vector3::Dot(walker->transform().forward(), toward), 0.999f)
            << "faces point " << target;
        walker->transform().SetPosition(points[target]);  // its animation carried it there
        Step(kFrame);
    }
    // Seven legs over three points go past the end of the list twice, which shows num returning to
    // 0 after 2.
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));

    // Collider and body are added only now, so that the route part above runs without any physics
    // contact.
    walker->AddComponent<SphereCollider>()->isTrigger = true;
    walker->AddComponent<Rigidbody>()->isKinematic = true;
    // Made well away from the walker, so the speed of 0 is read before any contact.
    GameObject* scare = Walker("flee", {20, 0, 20});
    Step(kFrame);
    EXPECT_EQ(route->speed, 0.0f);
    WalkInto(scare, walker->transform().position());
    EXPECT_EQ(route->speed, 20.0f);
}

}  // namespace
