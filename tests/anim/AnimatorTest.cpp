// Animators in a stepped world: sampling at and between keys, cross-fades, triggers, speed parameters,
// events once per pass, and warnings for names a controller does not have.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/Anim.h"
#include "engine/core/Core.h"
#include "engine/core/Reflection.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// Counts the events the animator delivers to its object.
class EventCounter : public Behaviour {
public:
    // The tests zero this by hand before each run they measure, since the counter stays on the rig
    // for the whole test.
    int hits = 0;
    std::string lastArgument;
    void Hit() { ++hits; }
    void Note(std::string argument) { lastArgument = std::move(argument); }
};

}  // namespace

// Clip events name their receiver by string, so "Hit" and "Note" here must match the names given
// to AddEvent in the tests below.
TARROW_REFLECT(EventCounter, engine::Behaviour, [](auto& c) {
    c.op("Hit", &EventCounter::Hit);
    c.op("Note", &EventCounter::Note);
});

namespace {

// times[i] belongs to values[i], so both lists need the same length. Positions use x, y and z and
// leave w at 0; rotations store a quaternion as x, y, z, w.
TransformCurve Line(std::string path, AnimatedProperty property, std::vector<float> times, std::vector<Vector4> values) {
    TransformCurve curve;
    curve.path = std::move(path);
    curve.property = property;
    curve.times = std::move(times);
    curve.values = std::move(values);
    return curve;
}

// The shared pointers own the clips and the controller for the length of a test. States and the
// animator get raw pointers to them, so nothing here may be released while the animator still
// runs.
struct AnimatorTest : testing_support::WorldTest {
    std::shared_ptr<AnimationClip> still, wave, lift, beat;
    std::shared_ptr<AnimatorController> controller;
    GameObject* rig = nullptr;
    Transform* arm = nullptr;
    Animator* animator = nullptr;
    EventCounter* counter = nullptr;

    // Two keys on the child "Arm" move its x from x0 at time 0 to x1 at `length` seconds. The
    // length is recalculated only once the curve is in place, because it comes from the keys.
    std::shared_ptr<AnimationClip> Clip(std::string name, float x0, float x1, float length = 1) {
        auto clip = std::make_shared<AnimationClip>(std::move(name));
        clip->curves.push_back(Line("Arm", AnimatedProperty::Position, {0, length}, {{x0, 0, 0, 0}, {x1, 0, 0, 0}}));
        clip->RecalculateLength();
        world.AddAsset(clip);
        return clip;
    }

    // The state holds a bare pointer to the clip; the caller keeps the owning shared_ptr alive.
    AnimatorState State(std::string name, const std::shared_ptr<AnimationClip>& clip, bool loop = false) {
        AnimatorState state;
        state.name = std::move(name);
        state.clip = clip.get();
        state.loop = loop;
        return state;
    }

    void SetUp() override {
        still = Clip("Still", 0, 0);
        wave = Clip("Wave", 0, 2);   // x = 2t
        lift = Clip("Lift", 10, 10);  // x = 10 throughout
        beat = Clip("Beat", 0, 0);
        // Half way through the one-second clip, so that every full pass crosses it once and
        // neither end of the clip touches it.
        beat->AddEvent({0.5f, "Hit", {}});
        beat->wrapMode = WrapMode::Loop;

        controller = std::make_shared<AnimatorController>();
        controller->name = "Test";
        // Speed starts at 1, so Wave plays at its own pace until a test changes the parameter.
        controller->parameters = {{"Speed", AnimatorControllerParameterType::Float, 1, 0, false},
                                  {"Go", AnimatorControllerParameterType::Trigger, 0, 0, false},
                                  {"Count", AnimatorControllerParameterType::Int, 0, 0, false}};
        AnimatorControllerLayer layer;
        layer.defaultState = "Idle";
        AnimatorState idle = State("Idle", still, true);
        AnimatorStateTransition toWave;
        toWave.destination = "Wave";
        // With no duration the switch is immediate: the tests see Wave as the current state after
        // the very step that took the trigger.
        toWave.duration = 0;
        toWave.conditions = {{"Go", AnimatorConditionMode::If, 0}};
        idle.transitions = {toWave};
        AnimatorState waveState = State("Wave", wave);
        waveState.speedParameter = "Speed";
        // The copy keeps the zero duration and the "Go" condition, so Idle → Wave and Wave → Lift
        // wait on the same trigger. The trigger test depends on that.
        AnimatorStateTransition toLift = toWave;
        toLift.destination = "Lift";
        waveState.transitions = {toLift};
        // The order matters: the exit time test reaches Lift as states[2], and the clip list is
        // expected in this order. Beat and Once share one clip and differ only in the state's loop
        // flag, which decides over the clip's own wrap mode.
        layer.states = {idle, waveState, State("Lift", lift), State("Beat", beat, true), State("Once", beat)};
        controller->layers = {layer};
        std::vector<AnimatorController::Fault> faults;
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, which would
        // otherwise use the null rig and animator.
        ASSERT_TRUE(controller->Build(faults));
        world.AddAsset(controller);

        rig = Make("Rig");
        GameObject* armObject = Make("Arm");
        // The clips address their target as "Arm" below the animator's object, so this name and
        // this parent are what bind the curves. Passing false keeps the local position as it is.
        armObject->transform().SetParent(&rig->transform(), false);
        arm = &armObject->transform();
        counter = rig->AddComponent<EventCounter>();
        animator = rig->AddComponent<Animator>();
        animator->runtimeAnimatorController = controller.get();
    }

    float ArmX() const { return arm->localPosition().x; }
};

TEST(AnimationClipTest, CurvesGiveTheKeyedValuesAtAndBetweenKeys) {
    // The gaps between the keys differ, 1 s and then 2 s, so a blend that took them for evenly
    // spaced would fail at time 2: that is half way from key 1 to key 3, giving y = 2 and z = 4.
    TransformCurve position = Line("", AnimatedProperty::Position, {0, 1, 3}, {{0, 0, 0, 0}, {2, 4, 0, 0}, {2, 0, 8, 0}});
    EXPECT_EQ(position.Evaluate(0), Vector4(0, 0, 0, 0));
    EXPECT_EQ(position.Evaluate(1), Vector4(2, 4, 0, 0));
    EXPECT_EQ(position.Evaluate(0.25f), Vector4(0.5f, 1, 0, 0));
    EXPECT_EQ(position.Evaluate(2), Vector4(2, 2, 4, 0));
    EXPECT_EQ(position.Evaluate(-1), Vector4(0, 0, 0, 0));  // held before the first key
    EXPECT_EQ(position.Evaluate(9), Vector4(2, 0, 8, 0));   // and after the last
    position.interpolation = CurveInterpolation::Step;
    // A step curve keeps the earlier key's value until the next key is reached; a linear one would
    // already give x = 1.8 here.
    EXPECT_EQ(position.Evaluate(0.9f), Vector4(0, 0, 0, 0));

    Quaternion a = Quaternion::identity(), b = Quaternion::Euler(0, 90, 0);
    // The second key is stored negated, with w near -0.71. Blending the raw components from w = 1
    // would swing 270 degrees the other way round instead of 90.
    TransformCurve rotation = Line("", AnimatedProperty::Rotation, {0, 1}, {{a.x, a.y, a.z, a.w}, {-b.x, -b.y, -b.z, -b.w}});
    Vector4 half = rotation.Evaluate(0.5f);
    // -b is b: the blend goes the short way, 45 degrees round y.
    EXPECT_NEAR(Quaternion::Angle(Quaternion(half.x, half.y, half.z, half.w), Quaternion::Euler(0, 45, 0)), 0, 0.1f);

    FloatCurve named;
    named.times = {0, 2};
    named.values = {1, 3};
    EXPECT_FLOAT_EQ(named.Evaluate(1), 2);
    named.values.pop_back();  // fewer values than times: never read past them
    // The one value left is held, giving 1, where the full pair of keys would give 2.5.
    EXPECT_FLOAT_EQ(named.Evaluate(1.5f), 1);
}

TEST_F(AnimatorTest, PlayingAStateWritesItsPoseInTheFramesAnimationPhase) {
    animator->Play("Wave", 0, 0.25f);
    Step(0.25f);
    EXPECT_NEAR(ArmX(), 1.0f, 1e-4f);  // 0.25 + 0.25 s into x = 2t
    AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Wave"));
    // SetUp never names its layer, so "Base Layer" is the name a layer has by default, and the
    // full name of a state is layer, dot, state.
    EXPECT_TRUE(info.IsName("Base Layer.Wave"));
    EXPECT_FALSE(info.IsName("Idle"));
    EXPECT_FLOAT_EQ(info.length, 1);
    EXPECT_NEAR(info.normalizedTime, 0.5f, 1e-5f);
    // Hashes are made from the name alone, without asking the controller, so a hash can exist for
    // a state that does not.
    EXPECT_TRUE(animator->HasState(0, Animator::StringToHash("Lift")));
    EXPECT_FALSE(animator->HasState(0, Animator::StringToHash("Jump")));
    std::vector<std::string> names;
    for (AnimationClip* clip : animator->animationClips()) names.push_back(clip->name);
    // Beat appears once although two states play it, and clips come in the order in which the
    // states first use them.
    EXPECT_EQ(names, (std::vector<std::string>{"Still", "Wave", "Lift", "Beat"}));
}

TEST_F(AnimatorTest, ACrossFadesWeightsMoveFromTheOldStateToTheNewOverItsDuration) {
    animator->Play("Idle");
    Step(0.1f);
    // The duration is in seconds here, so five frames of 0.1 s carry the fade from start to end.
    animator->CrossFadeInFixedTime("Lift", 0.5f);
    for (int frame = 1; frame <= 5; ++frame) {
        Step(0.1f);
        // Frame 1 gives 0.2 and so x = 2, frame 4 gives 0.8 and so x = 8.
        const float weight = 0.2f * static_cast<float>(frame);
        // The fifth frame completes the fade, so there is no transition left to ask about; only
        // the pose, now wholly Lift's 10, is still checked.
        if (frame < 5) {
            ASSERT_TRUE(animator->IsInTransition(0));
            EXPECT_NEAR(animator->GetAnimatorTransitionInfo(0).normalizedTime, weight, 1e-4f);
            EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Lift"));
            EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
        }
        EXPECT_NEAR(ArmX(), 10 * weight, 1e-3f) << "frame " << frame;  // Idle's 0 blended with Lift's 10
    }
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Lift"));

    // A cross-fade over a share of the current state's length (Lift: 1 s) to the same state starts it afresh.
    animator->CrossFade("Lift", 0.5f);
    Step(0.25f);
    // Half of Lift's one second makes a 0.5 s fade, so 0.25 s is half of it. The incoming Lift has
    // its own clock, started at 0, and stands at a quarter.
    EXPECT_NEAR(animator->GetAnimatorTransitionInfo(0).normalizedTime, 0.5f, 1e-4f);
    EXPECT_NEAR(animator->GetNextAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-4f);
}

TEST_F(AnimatorTest, ATriggerIsUsedUpByOneTransition) {
    // Nothing was played, so this step puts the animator in its default state, Idle, before the
    // trigger is set.
    Step(0.1f);
    animator->SetTrigger("Go");
    Step(0.1f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Wave"));
    Frames(3, 0.1f);  // Wave → Lift also waits on "Go": the one trigger took one transition only
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Wave"));
    EXPECT_FALSE(animator->GetBool("Go"));  // a trigger is not a bool: warned, false
    // Set by hash and reset by name, both reach the same parameter. The reset comes before the
    // next step, so no transition ever sees the trigger.
    animator->SetTrigger(Animator::StringToHash("Go"));
    animator->ResetTrigger("Go");
    Step(0.1f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Wave"));
    animator->SetTrigger("Go");
    Step(0.1f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Lift"));
}

TEST_F(AnimatorTest, ASpeedParameterAndTheAnimatorsSpeedScalePlayback) {
    const int speedHash = Animator::StringToHash("Speed");
    struct Case {
        float parameter, animatorSpeed, expectedNormalized;
    };
    // The expected value is 0.25 s of play times the parameter times the animator's speed: 2 × 0.5
    // gives 0.25 again. A parameter of 0 stops the state and is not taken for "not set".
    for (Case c : {Case{1, 1, 0.25f}, Case{2, 1, 0.5f}, Case{0.5f, 1, 0.125f}, Case{2, 0.5f, 0.25f}, Case{0, 1, 0}}) {
        animator->SetFloat(speedHash, c.parameter);
        animator->speed = c.animatorSpeed;
        // One animator serves all the cases, so each restarts Wave at 0 instead of carrying on
        // from the last.
        animator->Play("Wave", 0, 0);
        Frames(5, 0.05f);
        EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, c.expectedNormalized, 1e-4f)
            << "parameter " << c.parameter << ", speed " << c.animatorSpeed;
        // The multiplier reports the parameter alone: in the case with parameter 2 and speed 0.5
        // it is 2, not 1.
        EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).speedMultiplier, c.parameter);
        EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), c.parameter);
    }
}

TEST_F(AnimatorTest, EventsFireOncePerPassAtSmallAndVeryLargeFrameTimes) {
    // Longer frames are cut to the maximum frame time, and the cases below need single frames of
    // up to 250 s to arrive whole.
    Time::SetMaximumDeltaTime(1000.0f);
    struct Case {
        const char* state;
        float frame;
        int frames;
        // The number of times play crosses 0.5 s. 300 frames of 0.01 s are 3 s and cross it at
        // 0.5, 1.5 and 2.5; one frame of 0.5 s ends exactly on the event and counts it; two of 250
        // s cross it 500 times.
        int hits;
    };
    // Beat loops (1 s, event at 0.5 s); Once plays it through once.
    for (Case c : {Case{"Beat", 0.01f, 300, 3}, Case{"Beat", 0.25f, 12, 3}, Case{"Beat", 0.5f, 1, 1},
                   Case{"Beat", 10.0f, 1, 10}, Case{"Beat", 250.0f, 2, 500}, Case{"Once", 0.01f, 300, 1},
                   Case{"Once", 100.0f, 3, 1}}) {
        animator->Play(c.state, 0, 0);
        // Cleared after Play and before the frames, so only what those frames deliver is counted.
        counter->hits = 0;
        Frames(c.frames, c.frame);
        EXPECT_EQ(counter->hits, c.hits) << c.state << " at " << c.frame << " s × " << c.frames;
    }
}

TEST_F(AnimatorTest, AnEventAtTheStartFiresWhenTheStateStartsAndCarriesItsArgument) {
    // The states point at this same clip, so an event added after the controller was built still
    // reaches them.
    beat->AddEvent({0, "Note", std::string("start")});
    animator->Play("Once", 0, 0);
    Step(0.01f);
    EXPECT_EQ(counter->lastArgument, "start");
    counter->lastArgument.clear();
    // These frames end at about 0.11 s, still in the first pass, so the event at 0 has no reason
    // to fire again.
    Frames(10, 0.01f);
    EXPECT_EQ(counter->lastArgument, "");
}

TEST_F(AnimatorTest, MissingStatesAndParametersWarnByNameAndChangeNothing) {
    animator->Play("Wave", 0, 0.5f);
    // Capturing starts after the valid Play, so the counts below cover only the faulty calls.
    LogCapture log;
    animator->Play("Wvae");
    animator->CrossFadeInFixedTime("Jump", 0.1f);
    // The state exists but the controller has just layer 0, so the warning names the layer and not
    // the state.
    animator->CrossFade("Lift", 0.1f, 3);
    animator->SetFloat("Sped", 3);
    animator->SetInteger("Speed", 3);  // a float, not an int
    animator->SetBool("Go", true);     // a trigger
    EXPECT_EQ(log.Count("\"Wvae\"", LogLevel::Warning), 1);
    EXPECT_EQ(log.Count("\"Jump\"", LogLevel::Warning), 1);
    EXPECT_EQ(log.Count("no layer 3", LogLevel::Warning), 1);
    // The closing quote is part of the search, which keeps the messages about "Speed" out of the
    // count.
    EXPECT_EQ(log.Count("\"Sped\"", LogLevel::Warning), 1);
    EXPECT_EQ(log.Count("\"Speed\" is a Float", LogLevel::Warning), 1);
    EXPECT_EQ(log.Count("\"Go\" is a Trigger", LogLevel::Warning), 1);
    EXPECT_FALSE(animator->IsInTransition(0));
    // No frame is stepped in this test, so this also shows that Play takes effect at once and not
    // at the next step.
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Wave"));
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 1);
}

TEST_F(AnimatorTest, ExitTimesLeaveAStateAndDisabledOrCulledAnimatorsStandStill) {
    AnimatorStateTransition back;
    back.destination = "Idle";
    // An exit time alone is enough to make the transition valid; one with neither conditions nor
    // an exit time is a fault in Build.
    back.hasExitTime = true;
    back.exitTime = 0.5f;
    back.duration = 0;
    controller->layers[0].states[2].transitions = {back};  // Lift → Idle half way through
    std::vector<AnimatorController::Fault> faults;
    // The controller was changed after SetUp built it, so it is built again before the animator
    // plays from it.
    ASSERT_TRUE(controller->Build(faults));
    animator->Play("Lift");
    // Four frames reach 0.4 of Lift's one second, short of the exit time; the fifth reaches 0.5
    // and leaves.
    Frames(4, 0.1f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Lift"));
    Step(0.1f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));

    animator->Play("Wave", 0, 0);
    animator->cullingMode = AnimatorCullingMode::CullCompletely;
    animator->SetVisible(false);
    Step(0.25f);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    animator->cullingMode = AnimatorCullingMode::CullUpdateTransforms;
    // Wave will stand at 0.25 s after the next step, so a written pose would move the arm to x =
    // 0.5.
    const float before = ArmX();
    Step(0.25f);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-5f);  // time runs on
    EXPECT_FLOAT_EQ(ArmX(), before);                                                     // the pose does not
    animator->SetVisible(true);
    animator->SetEnabled(false);
    Step(0.25f);
    EXPECT_FLOAT_EQ(ArmX(), 0);  // back at rest, not stepped
}

TEST_F(AnimatorTest, ObjectsBelowABoneFollowItAndADestroyedBoneIsLeftOut) {
    // No curve names this object, so it can move only because its parent does.
    GameObject* held = Make("Held");
    held->transform().SetParent(arm, false);
    held->transform().SetLocalPosition({0, 1, 0});
    const Vector3 before = held->transform().position();  // read, so that only a change marks it again
    EXPECT_EQ(before, Vector3(0, 1, 0));
    animator->Play("Wave", 0, 0);
    Step(0.25f);
    EXPECT_NEAR(held->transform().position().x, 0.5f, 1e-4f);
    Step(0.25f);
    EXPECT_NEAR(held->transform().position().x, 1.0f, 1e-4f);
    // From here on `arm` points at a destroyed object, so ArmX() must not be called again in this
    // test.
    Object::DestroyImmediate(&arm->gameObject());
    Step(0.25f);  // nothing left to move, and nothing touched
    animator->Play("Lift");
    Step(0.25f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Lift"));
}

TEST_F(AnimatorTest, ALayerBlendsOverTheOnesBeforeByItsWeightAndNamedCurvesDriveFloats) {
    auto blend = Clip("Raise", 6, 6);  // x = 6
    FloatCurve named;
    // A float curve's property is the name of an animator parameter: this one drives Speed as 1 +
    // 2t.
    named.property = "Speed";
    named.times = {0, 1};
    named.values = {1, 3};
    blend->floatCurves.push_back(named);
    AnimatorControllerLayer upper;
    upper.name = "Upper";
    upper.defaultWeight = 0.5f;
    // The layer names no default state, yet its only state plays without being asked for.
    upper.states = {State("Raise", blend, true)};
    controller->layers.push_back(upper);
    std::vector<AnimatorController::Fault> faults;
    ASSERT_TRUE(controller->Build(faults));
    animator->Play("Lift");  // x = 10 on the base layer
    Frames(2, 0.25f);
    EXPECT_NEAR(ArmX(), 8, 1e-4f);  // half way from 10 to 6
    // At 0.5 s the curve gives 1 + 2 × 0.5 = 2. The layer's half weight blends the pose but does
    // not scale the parameter.
    EXPECT_NEAR(animator->GetFloat("Speed"), 2, 1e-4f);
    animator->SetLayerWeight(animator->GetLayerIndex("Upper"), 1);
    Step(0.25f);
    EXPECT_NEAR(ArmX(), 6, 1e-4f);
    EXPECT_NEAR(animator->GetFloat("Speed"), 2.5f, 1e-4f);
    animator->SetLayerWeight(1, 0);
    Step(0.1f);
    EXPECT_NEAR(ArmX(), 10, 1e-4f);
    EXPECT_EQ(animator->layerCount(), 2);
}

TEST_F(AnimatorTest, ABoneMovedOutFromUnderAnotherStillShowsWhereItIsMoved) {
    GameObject* hand = Make("Hand");
    hand->transform().SetParent(arm, false);
    // The path spells the hierarchy below the rig, so Hand must sit under Arm when the animator
    // binds it.
    wave->curves.push_back(Line("Arm/Hand", AnimatedProperty::Position, {0, 1}, {{0, 0, 0, 0}, {0, 0, 4, 0}}));  // z = 4t
    animator->Play("Wave", 0, 0);
    Step(0.25f);
    EXPECT_NEAR(hand->transform().position().z, 1, 1e-4f);
    GameObject* elsewhere = Make("Elsewhere");
    elsewhere->transform().SetLocalPosition({100, 0, 0});
    hand->transform().SetParent(&elsewhere->transform(), false);  // still bound: the animator holds the transform
    EXPECT_NEAR(hand->transform().position().x, 100, 1e-3f);     // read: only a change marks it again
    for (int frame = 1; frame <= 3; ++frame) {
        Step(0.1f);
        const float t = 0.25f + 0.1f * static_cast<float>(frame);
        // The curve sets the local position, whose x is 0, so the world x is that of the new
        // parent; Arm's own 2t no longer adds to it.
        EXPECT_NEAR(hand->transform().position().x, 100, 1e-3f);
        EXPECT_NEAR(hand->transform().position().z, 4 * t, 1e-3f) << "frame " << frame;
    }
}

TEST(AnimatorControllerTest, FaultsNameTheirPlace) {
    AnimatorController controller;
    // The second definition is the fault. The condition further down is still judged against the
    // first, a Float, which is why its If mode is rejected.
    controller.parameters = {{"Speed", AnimatorControllerParameterType::Float, 1, 0, false},
                             {"Speed", AnimatorControllerParameterType::Bool, 0, 0, false}};
    AnimatorControllerLayer layer;
    layer.defaultState = "Nowhere";
    AnimatorState a;
    a.name = "A";
    a.speedParameter = "Pace";
    // With an unknown destination, no conditions and no exit time, this one transition yields two
    // faults.
    AnimatorStateTransition t;
    t.destination = "B";
    a.transitions = {t};
    AnimatorStateTransition bad;
    bad.destination = "A";
    bad.conditions = {{"Speed", AnimatorConditionMode::If, 0}};
    a.transitions.push_back(bad);
    layer.states = {a};
    controller.layers = {layer};
    // One call to Build gathers all the faults instead of stopping at the first, and the
    // expectations below rely on that.
    std::vector<AnimatorController::Fault> faults;
    EXPECT_FALSE(controller.Build(faults));
    std::vector<std::string> places;
    for (auto& fault : faults) places.push_back(fault.pointer + ": " + fault.message);
    // Looks for the whole text, path and message together, in any order of faults. Indexes in the
    // paths count from 0.
    auto has = [&](const std::string& text) {
        for (auto& place : places)
            if (place == text) return true;
        return false;
    };
    EXPECT_TRUE(has("/fields/parameters/1/name: parameter \"Speed\" defined twice")) << testing::PrintToString(places);
    EXPECT_TRUE(has("/fields/layers/0/defaultState: no state \"Nowhere\" in layer \"Base Layer\""));
    EXPECT_TRUE(has("/fields/layers/0/states/0/speedParameter: unknown parameter \"Pace\""));
    EXPECT_TRUE(has("/fields/layers/0/states/0/transitions/0/destination: no state \"B\" in layer \"Base Layer\""));
    EXPECT_TRUE(has("/fields/layers/0/states/0/transitions/0: a transition needs conditions or an exit time"));
    EXPECT_TRUE(has("/fields/layers/0/states/0/transitions/1/conditions/0/mode: a number parameter is tested with Greater, Less, Equals or NotEqual"));
}

}  // namespace
