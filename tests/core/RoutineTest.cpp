#include <string>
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
    Routine StopsItself() {
        log.push_back("before");
        StopAllCoroutines();
        co_await NextFrame();
        log.push_back("after");
    }
    Routine Throws() {
        co_await NextFrame();
        throw std::runtime_error("routine failure");
    }
    bool flag = false;
    Routine Until() {
        co_await WaitUntil([this] { return flag; });
        ++resumed;
    }
};
}  // namespace

TARROW_REFLECT(Waiter, engine::Behaviour, [](auto& c) {
    c.routine("Blink", &Waiter::Blink);
    c.routine("WaitSeconds", &Waiter::WaitSeconds);
});

class Routines : public testing_support::WorldTest {
protected:
    Waiter* waiter = nullptr;
    void SetUp() override { waiter = Make("w")->AddComponent<Waiter>(); }
};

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
    EXPECT_EQ(GetParam().framesUntilResumed < 0 ? 100 : frames, GetParam().framesUntilResumed < 0 ? 100 : GetParam().framesUntilResumed);
    EXPECT_EQ(waiter->resumed, GetParam().framesUntilResumed < 0 ? 0 : 1);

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
    Step();
    EXPECT_EQ(waiter->log, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer end"}));
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(Routines, WaitForFixedUpdateResumesInsideThePhysicsStep) {
    waiter->StartCoroutine(waiter->Physics());
    Step(0.01f);  // no physics step yet
    EXPECT_TRUE(waiter->log.empty());
    Step(0.01f);
    EXPECT_EQ(waiter->log, (std::vector<std::string>{"fixed"}));
}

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
    Frames(70);
    EXPECT_EQ(waiter->resumed, 1);  // only EveryFrame's first run
}

TEST_F(Routines, StartByNameWithAnArgument) {
    waiter->StartCoroutine("WaitSeconds", 0.5f);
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

TEST_F(Routines, DestroyingTheOwnerEndsItsRoutines) {
    waiter->StartCoroutine(waiter->EveryFrame());
    Object::Destroy(&waiter->gameObject());
    Frames(2);
    EXPECT_EQ(world.routineCount(), 0u);
}
