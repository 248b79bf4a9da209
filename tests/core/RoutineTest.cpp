/*
 * Drives coroutines frame by frame in a test world and checks when they start, resume and end.
 * Each test starts a routine on a Waiter, advances the world with Step or Frames, then reads what
 * the routine left in the Waiter's counters and log, along with world.routineCount(). A routine
 * runs up to its first wait inside StartCoroutine and goes on from there only as the world steps,
 * so the checks depend on the order of starts, steps and flag changes.
 */
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/Reflection.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {
class Waiter : public Behaviour {
public:
    std::vector<std::string> log;
    int resumed = 0;

    Routine WaitSeconds(float seconds) {
        co_await WaitForSeconds(seconds);
        ++resumed;
        log.push_back("seconds@" + std::to_string(Time::frameCount()));
    }
    Routine WaitReal(float seconds) {
        co_await WaitForSecondsRealtime(seconds);
        ++resumed;
    }
    // Counts before it waits, so the start itself adds one: after n frames resumed is n + 1. The
    // loop has no end of its own.
    Routine EveryFrame() {
        for (;;) {
            ++resumed;
            co_await NextFrame();
        }
    }
    Routine Physics() {
        co_await WaitForFixedUpdate();
        log.push_back(Time::inFixedTimeStep() ? "fixed" : "not fixed");
    }
    Routine Inner() {
        log.push_back("inner start");
        co_await NextFrame();
        log.push_back("inner end");
    }
    Routine Outer() {
        log.push_back("outer start");
        co_await Inner();
        log.push_back("outer end");
    }
    Routine Blink() {
        co_await WaitForSeconds(1.0f);
        ++resumed;
    }
    // StopAllCoroutines ends this routine while it is running. The body still goes on to its next
    // co_await but is not resumed from there, so "after" stays out of the log.
    Routine StopsItself() {
        log.push_back("before");
        StopAllCoroutines();
        co_await NextFrame();
        log.push_back("after");
    }
    // Waits a frame first, so the exception leaves a resume during the world's step and not the
    // StartCoroutine call.
    Routine Throws() {
        co_await NextFrame();
        throw std::runtime_error("routine failure");
    }
    bool flag = false;
    Routine Until() {
        co_await WaitUntil([this] { return flag; });
        ++resumed;
    }
    int checks = 0;
    // The condition counts its own calls in checks, which shows whether it is still asked during
    // the later wait for seconds.
    Routine WhileThenSeconds() {
        co_await WaitWhile([this] {
            ++checks;
            return !flag;
        });
        log.push_back("condition met");
        co_await WaitForSeconds(1.0f);
        log.push_back("second passed");
    }
};

// The common waits carry nothing to free: a resume of them costs no allocation, no callable.
static_assert(std::is_trivially_destructible_v<decltype(WaitForSeconds(1.0f))>);
static_assert(std::is_trivially_destructible_v<decltype(WaitForSecondsRealtime(1.0f))>);
static_assert(std::is_trivially_destructible_v<decltype(NextFrame())>);
static_assert(std::is_trivially_destructible_v<decltype(WaitForFixedUpdate())>);
}  // namespace

// StartCoroutine with a string finds a routine by the names given here.
TARROW_REFLECT(Waiter, engine::Behaviour, [](auto& c) {
    c.routine("Blink", &Waiter::Blink);
    c.routine("WaitSeconds", &Waiter::WaitSeconds);
});

class Routines : public testing_support::WorldTest {
protected:
    Waiter* waiter = nullptr;
    void SetUp() override { waiter = Make("w")->AddComponent<Waiter>(); }
};

// The expected count is 1 / (0.1 * timeScale): 10 frames at scale 1, 20 at scale 0.5. At scale 0
// game time stands still.
struct ScaleCase {
    float timeScale;
    int framesUntilResumed;  // 1-second wait at 10 frames per second; -1: never within 100 frames
};

class RoutinesUnderTimeScale : public Routines, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(RoutinesUnderTimeScale, GameSecondsFollowTheScaleRealSecondsDoNot) {
    Time::SetTimeScale(GetParam().timeScale);
    waiter->StartCoroutine(waiter->WaitSeconds(1.0f));
    int frames = 0;
    while (waiter->resumed == 0 && frames < 100) {
        Step(0.1f);
        ++frames;
    }
    // For -1 both sides become 100, so that case rests on the next check, where resumed must still
    // be 0.
    EXPECT_EQ(GetParam().framesUntilResumed < 0 ? 100 : frames, GetParam().framesUntilResumed < 0 ? 100 : GetParam().framesUntilResumed);
    EXPECT_EQ(waiter->resumed, GetParam().framesUntilResumed < 0 ? 0 : 1);

    // Both waits count in resumed, so it is cleared first. At scale 0 the first routine is still
    // waiting, but it cannot add to the count while game time stands still.
    waiter->resumed = 0;
    waiter->StartCoroutine(waiter->WaitReal(1.0f));
    Frames(10, 0.1f);
    EXPECT_EQ(waiter->resumed, 1);  // real time runs at every scale
}

INSTANTIATE_TEST_SUITE_P(Scales, RoutinesUnderTimeScale,
                         ::testing::Values(ScaleCase{1.0f, 10}, ScaleCase{0.5f, 20}, ScaleCase{0.0f, -1}));

TEST_F(Routines, RunsAtOnceUntilItsFirstWaitAndResumesNextFrame) {
    waiter->StartCoroutine(waiter->EveryFrame());
    EXPECT_EQ(waiter->resumed, 1);
    Step();
    EXPECT_EQ(waiter->resumed, 2);
    Frames(3);
    EXPECT_EQ(waiter->resumed, 5);
}

TEST_F(Routines, WaitZeroSecondsStillWaitsAFrame) {
    waiter->StartCoroutine(waiter->WaitSeconds(0.0f));
    EXPECT_EQ(waiter->resumed, 0);
    Step();
    EXPECT_EQ(waiter->resumed, 1);
}

TEST_F(Routines, NestedRoutineRunsToItsEndBeforeTheCallerGoesOn) {
    waiter->StartCoroutine(waiter->Outer());
    EXPECT_EQ(waiter->log, (std::vector<std::string>{"outer start", "inner start"}));
    // One step finishes both routines: the caller goes on in the same frame in which the inner one
    // ends, without a frame in between.
    Step();
    EXPECT_EQ(waiter->log, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer end"}));
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(Routines, WaitForFixedUpdateResumesInsideThePhysicsStep) {
    waiter->StartCoroutine(waiter->Physics());
    // The fixed step is 0.02 s, so the first 0.01 s frame falls short of it and the second
    // completes it.
    Step(0.01f);  // no physics step yet
    EXPECT_TRUE(waiter->log.empty());
    Step(0.01f);
    EXPECT_EQ(waiter->log, (std::vector<std::string>{"fixed"}));
}

// The start and the step while disabled make 2. Deactivation removes the routine at once, and
// activating the object again does not bring it back, so the last step adds nothing.
TEST_F(Routines, DeactivationEndsRoutinesDisablingDoesNot) {
    waiter->StartCoroutine(waiter->EveryFrame());
    waiter->SetEnabled(false);
    Step();
    EXPECT_EQ(waiter->resumed, 2);
    waiter->gameObject().SetActive(false);
    EXPECT_EQ(world.routineCount(), 0u);
    waiter->gameObject().SetActive(true);
    Step();
    EXPECT_EQ(waiter->resumed, 2);
}

TEST_F(Routines, StartingOnAnInactiveObjectIsRefused) {
    LogCapture log;
    waiter->gameObject().SetActive(false);
    // Calling EveryFrame() only creates the routine. Its body begins in StartCoroutine, so a
    // refused start leaves resumed at 0.
    EXPECT_FALSE(waiter->StartCoroutine(waiter->EveryFrame()));
    EXPECT_EQ(log.Count("inactive", LogLevel::Error), 1);
    EXPECT_EQ(waiter->resumed, 0);
}

TEST_F(Routines, StopByHandleByNameAndAll) {
    Coroutine first = waiter->StartCoroutine("Blink");
    waiter->StartCoroutine("Blink");
    waiter->StartCoroutine(waiter->EveryFrame());
    EXPECT_EQ(world.routineCount(), 3u);
    waiter->StopCoroutine(first);
    EXPECT_EQ(world.routineCount(), 2u);
    waiter->StopCoroutine("Blink");
    EXPECT_EQ(world.routineCount(), 1u);
    waiter->StopAllCoroutines();
    EXPECT_EQ(world.routineCount(), 0u);
    // Long enough for the one-second wait in Blink to run out, so a Blink that was still alive
    // would raise resumed above 1.
    Frames(70);
    EXPECT_EQ(waiter->resumed, 1);  // only EveryFrame's first run
}

TEST_F(Routines, StartByNameWithAnArgument) {
    waiter->StartCoroutine("WaitSeconds", 0.5f);
    // At about 1/60 s a frame, half a second is 30 frames: 29 are too few, and 31 leave one to
    // spare for rounding.
    Frames(29);
    EXPECT_EQ(waiter->resumed, 0);
    Frames(2);
    EXPECT_EQ(waiter->resumed, 1);
    LogCapture log;
    EXPECT_FALSE(waiter->StartCoroutine("NoSuchRoutine"));
    EXPECT_EQ(log.Count("NoSuchRoutine", LogLevel::Error), 1);
}

TEST_F(Routines, ARoutineMayStopItself) {
    waiter->StartCoroutine(waiter->StopsItself());
    Frames(2);
    EXPECT_EQ(waiter->log, (std::vector<std::string>{"before"}));
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(Routines, AFailingRoutineIsLoggedAndEnds) {
    LogCapture log;
    waiter->StartCoroutine(waiter->Throws());
    Frames(2);
    EXPECT_EQ(log.Count("routine failure", LogLevel::Error), 1);
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(Routines, WaitUntilChecksEachFrame) {
    waiter->StartCoroutine(waiter->Until());
    Frames(3);
    EXPECT_EQ(waiter->resumed, 0);
    waiter->flag = true;
    Step();
    EXPECT_EQ(waiter->resumed, 1);
}

TEST_F(Routines, AConditionIsDroppedWhenItsWaitEnds) {
    waiter->StartCoroutine(waiter->WhileThenSeconds());
    Frames(2);
    const int checksWhileWaiting = waiter->checks;
    EXPECT_GE(checksWhileWaiting, 2);
    waiter->flag = true;
    Step(0.1f);
    ASSERT_EQ(waiter->log, std::vector<std::string>{"condition met"});
    const int checksWhenMet = waiter->checks;
    waiter->flag = false;  // the condition would hold the routine again if it were still asked
    // The one-second wait needs ten frames of 0.1 s; the eleventh allows for rounding.
    Frames(11, 0.1f);
    EXPECT_EQ(waiter->checks, checksWhenMet);
    EXPECT_EQ(waiter->log, (std::vector<std::string>{"condition met", "second passed"}));
}

// Ended routines leave the list; the others, and routines started during a pass, go on in order.
TEST_F(Routines, EndedRoutinesLeaveWhileTheOthersGoOn) {
    std::vector<Waiter*> waiters{waiter};
    for (int i = 0; i < 40; ++i) waiters.push_back(Make("w" + std::to_string(i))->AddComponent<Waiter>());
    for (std::size_t i = 0; i < waiters.size(); ++i)
        waiters[i]->StartCoroutine(i % 2 ? waiters[i]->EveryFrame() : waiters[i]->WaitSeconds(0.0f));
    EXPECT_EQ(world.routineCount(), waiters.size());
    // Of the 41 waiters, the 21 with an even index wait zero seconds and end in this step. The 20
    // with an odd index run on, which is 41 / 2 in whole numbers.
    Step();
    EXPECT_EQ(world.routineCount(), waiters.size() / 2);
    for (std::size_t i = 0; i < waiters.size(); i += 2) waiters[i]->StartCoroutine(waiters[i]->EveryFrame());
    Frames(3);
    EXPECT_EQ(world.routineCount(), waiters.size());
    // Both kinds reach 5: the odd ones by their start and four frames, the even ones by one
    // finished wait, a new start and three frames.
    for (std::size_t i = 0; i < waiters.size(); ++i)
        EXPECT_EQ(waiters[i]->resumed, i % 2 ? 5 : 1 + 4) << i;
    for (Waiter* each : waiters) each->StopAllCoroutines();
    Step();
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(Routines, DestroyingTheOwnerEndsItsRoutines) {
    waiter->StartCoroutine(waiter->EveryFrame());
    // Object::Destroy takes effect at the end of a frame, so the world steps before the count is
    // read.
    Object::Destroy(&waiter->gameObject());
    Frames(2);
    EXPECT_EQ(world.routineCount(), 0u);
}
