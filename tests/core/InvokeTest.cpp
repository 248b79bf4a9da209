#include "engine/core/Core.h"
#include "engine/core/Reflection.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {
class Caller : public Behaviour {
public:
    int ticks = 0;
    std::vector<float> times;
    void Tick() {
        ++ticks;
        times.push_back(Time::time());
    }
    void CancelSelf() { CancelInvoke("CancelSelf"); ++ticks; }
    void Hit(int amount) { ticks += amount; }
    void Scale(float factor) { times.push_back(factor); }
    // Not registered: reachable by a typed call only.
    void Unlisted() { ++unlisted; }
    int unlisted = 0;
};
// Notes the frame each call ran in.
class FrameNoter : public Behaviour {
public:
    std::vector<int> frames;
    void Note() { frames.push_back(Time::frameCount()); }
};
}  // namespace

TARROW_REFLECT(FrameNoter, engine::Behaviour, [](auto& c) { c.op("Note", &FrameNoter::Note); });
TARROW_REFLECT(Caller, engine::Behaviour, [](auto& c) {
    c.op("Tick", &Caller::Tick);
    c.op("CancelSelf", &Caller::CancelSelf);
    c.op("Hit", &Caller::Hit);
    c.op("Scale", &Caller::Scale);
});

class Invocations : public testing_support::WorldTest {
protected:
    Caller* caller = nullptr;
    void SetUp() override { caller = Make("c")->AddComponent<Caller>(); }
};

TEST_F(Invocations, DelayedCallRunsOnceAfterItsDelay) {
    caller->Invoke("Tick", 0.25f);
    EXPECT_TRUE(caller->IsInvoking("Tick"));
    Frames(2, 0.1f);
    EXPECT_EQ(caller->ticks, 0);
    Frames(1, 0.1f);
    EXPECT_EQ(caller->ticks, 1);
    EXPECT_FALSE(caller->IsInvoking("Tick"));
    Frames(10, 0.1f);
    EXPECT_EQ(caller->ticks, 1);
}

TEST_F(Invocations, RepeatingCallKeepsItsPeriodUnderAnyFrameRate) {
    caller->InvokeRepeating("Tick", 0.0f, 0.03f);
    Frames(10, 0.1f);  // 1 s of frames, each spanning more than two periods
    EXPECT_EQ(caller->ticks, 34);  // at 0, 0.03, ..., 0.99
    caller->CancelInvoke("Tick");
    Frames(3, 0.1f);
    EXPECT_EQ(caller->ticks, 34);
}

TEST_F(Invocations, RepeatingCallsFollowScaledTime) {
    Time::SetTimeScale(0.0f);
    caller->InvokeRepeating("Tick", 0.1f, 0.1f);
    Frames(10, 0.1f);
    EXPECT_EQ(caller->ticks, 0);
    Time::SetTimeScale(0.5f);
    Frames(11, 0.1f);  // 0.55 s of game time
    EXPECT_EQ(caller->ticks, 5);
}

TEST_F(Invocations, CallsGoOnWhileDisabledOrInactiveAndStopWithTheComponent) {
    caller->InvokeRepeating("Tick", 0.05f, 0.1f);
    caller->SetEnabled(false);
    Frames(2, 0.1f);
    caller->gameObject().SetActive(false);
    Frames(2, 0.1f);
    EXPECT_EQ(caller->ticks, 4);
    Object::DestroyImmediate(caller);
    Frames(2, 0.1f);  // must not call a destroyed component
}

TEST_F(Invocations, ACallMayCancelItselfAndUnknownNamesAreLogged) {
    caller->InvokeRepeating("CancelSelf", 0.0f, 0.1f);
    Frames(5, 0.1f);
    EXPECT_EQ(caller->ticks, 1);
    LogCapture log;
    caller->Invoke("Missing", 0.0f);
    EXPECT_EQ(log.Count("Trying to Invoke method: Caller.Missing couldn't be called.", LogLevel::Error), 1);
    EXPECT_FALSE(caller->IsInvoking());
}

TEST_F(Invocations, MessagesReachEveryBehaviourThatHasTheOperation) {
    auto* second = caller->gameObject().AddComponent<Caller>();
    second->SetEnabled(false);  // disabled behaviours receive messages too
    caller->gameObject().SendMessage("Hit", 3);
    EXPECT_EQ(caller->ticks, 3);
    EXPECT_EQ(second->ticks, 3);
    caller->gameObject().SendMessage("Scale", 2);  // an int where a float is wanted
    EXPECT_EQ(caller->times, std::vector<float>{2.0f});

    LogCapture log;
    caller->gameObject().SendMessage("Nobody", SendMessageOptions::DontRequireReceiver);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    caller->gameObject().SendMessage("Nobody");
    EXPECT_EQ(log.Count("SendMessage Nobody has no receiver!", LogLevel::Error), 1);
}

TEST_F(Invocations, EventListCallsInOrderAndSkipsBrokenEntries) {
    auto* target = Make("target");
    auto* receiver = target->AddComponent<Caller>();
    EventList list;
    EventCall hit;
    hit.target = target;
    hit.component = "Caller";
    hit.operation = "Hit";
    hit.argumentKind = ArgumentKind::Int;
    hit.intArgument = 5;
    EventCall missing = hit;
    missing.operation = "Nope";
    EventCall hide;
    hide.target = target;
    hide.operation = "SetActive";
    hide.argumentKind = ArgumentKind::Bool;
    hide.boolArgument = false;
    list.calls = {hit, missing, hit, hide};
    LogCapture log;
    list.Invoke();
    EXPECT_EQ(receiver->ticks, 10);
    EXPECT_FALSE(target->activeSelf());
    EXPECT_EQ(log.Count("Nope", LogLevel::Warning), 1);
}

// Calls whose due time falls on a frame's time run in that frame, for a minute of frames: no call slips to the
// next frame through the rounding of float rates and frame times, and none drifts over the run.
TEST_F(Invocations, RepeatingCallsDueAtAFramesTimeRunInThatFrameWithoutDrift) {
    struct Case {
        int rateNumerator, rateDenominator;  // the rate, as the decimal it was written as
        int framesPerSecond;
    };
    const Case cases[] = {{1, 20, 64}, {1, 10, 50}, {1, 30, 60}, {3, 100, 60}, {1, 50, 50}, {1, 8, 64}};
    for (const Case& c : cases) {
        World own;  // a world per case: time starts at 0
        auto* noter = own.CreateGameObject("noter")->AddComponent<FrameNoter>();
        const float rate = static_cast<float>(c.rateNumerator) / static_cast<float>(c.rateDenominator);
        noter->InvokeRepeating("Note", rate, rate);  // due at n × rate, n = 1, 2, ...
        const int frames = 60 * c.framesPerSecond;
        for (int i = 0; i < frames; ++i) own.Step(1.0f / static_cast<float>(c.framesPerSecond));
        // Call n runs in the first frame whose time, frame / fps, reaches n × rate.
        std::vector<int> expected;
        for (long long n = 1;; ++n) {
            const long long scaled = n * c.rateNumerator * c.framesPerSecond;
            const long long frame = (scaled + c.rateDenominator - 1) / c.rateDenominator;
            if (frame > frames) break;
            expected.push_back(static_cast<int>(frame));
        }
        const std::string which = std::to_string(c.rateNumerator) + "/" + std::to_string(c.rateDenominator) +
                                  " s at " + std::to_string(c.framesPerSecond) + " frames a second";
        EXPECT_EQ(noter->frames.size(), expected.size()) << which;
        EXPECT_EQ(noter->frames, expected) << which;
    }
}

// Calls named in code: a registered operation is the same call as its name; any other member function is known
// by itself; one of another class is refused at once.
TEST_F(Invocations, TypedCallsOfARegisteredOperationAreTheCallsOfItsName) {
    caller->Invoke(&Caller::Tick, 0.25f);
    EXPECT_TRUE(caller->IsInvoking("Tick"));
    EXPECT_TRUE(caller->IsInvoking(&Caller::Tick));
    EXPECT_FALSE(caller->IsInvoking(&Caller::CancelSelf));
    Frames(3, 0.1f);
    EXPECT_EQ(caller->ticks, 1);
    EXPECT_FALSE(caller->IsInvoking(&Caller::Tick));

    // Either form cancels what the other started.
    caller->InvokeRepeating(&Caller::Tick, 0.0f, 0.1f);
    caller->CancelInvoke("Tick");
    caller->InvokeRepeating("Tick", 0.0f, 0.1f);
    EXPECT_TRUE(caller->IsInvoking(&Caller::Tick));
    caller->CancelInvoke(&Caller::Tick);
    EXPECT_FALSE(caller->IsInvoking());
    Frames(3, 0.1f);
    EXPECT_EQ(caller->ticks, 1);
}

TEST_F(Invocations, TypedCallsOfAnUnregisteredMemberFunctionRepeatAndStop) {
    caller->InvokeRepeating(&Caller::Unlisted, 0.0f, 0.1f);
    EXPECT_TRUE(caller->IsInvoking(&Caller::Unlisted));
    EXPECT_TRUE(caller->IsInvoking());
    EXPECT_FALSE(caller->IsInvoking("Unlisted"));  // it has no name
    caller->CancelInvoke("Tick");                   // nor does a by-name cancel reach it
    Frames(5, 0.1f);                                // at 0, 0.1, ..., 0.4 (and 0.5 at the frame's time)
    EXPECT_EQ(caller->unlisted, 6);
    caller->CancelInvoke(&Caller::Unlisted);
    Frames(3, 0.1f);
    EXPECT_EQ(caller->unlisted, 6);

    caller->InvokeRepeating(&Caller::Unlisted, 0.0f, 0.1f);
    caller->CancelInvoke();
    caller->Invoke(&Caller::Unlisted, 0.1f);
    Object::DestroyImmediate(caller);
    Frames(3, 0.1f);  // must not call a destroyed component
}

TEST_F(Invocations, TypedCallsRefuseAnotherClassesFunctionAndARepeatOfZero) {
    LogCapture log;
    caller->Invoke(&FrameNoter::Note, 0.0f);  // a FrameNoter's operation on a Caller
    EXPECT_EQ(log.Count("that is not one of its behaviour's classes'", LogLevel::Error), 1);
    EXPECT_FALSE(caller->IsInvoking());

    caller->InvokeRepeating(&Caller::Tick, 0.0f, 0.0f);
    EXPECT_EQ(log.Count("InvokeRepeating 'Tick' on 'c': the repeat must be above 0 s", LogLevel::Error), 1);
    Frames(3, 0.1f);
    EXPECT_EQ(caller->ticks, 1);  // called once
}
