// The baked mesh animator in a stepped world: which animation plays and how far it is (name, time, speed, loop,
// the end of one that does not loop), random choices that never repeat the last pick, random start offsets,
// what starts it when enabled, clip events once per pass, and a missing name warned about once for a whole crowd.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <set>

#include "engine/anim/Anim.h"
#include "engine/core/Core.h"
#include "engine/core/Reflection.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// Plays "Run" on its animator when enabled: a sibling whose choice must not be undone by the default.
class RunsWhenEnabled : public Behaviour {
public:
    void OnEnable() override { GetComponent<BakedMeshAnimator>()->Play("Run"); }
};

// Counts the clip events its object receives, by argument.
class BakedEventCounter : public Behaviour {
public:
    std::map<std::string, int> steps;
    void Step(std::string foot) { ++steps[foot]; }
};

}  // namespace

TARROW_REFLECT(RunsWhenEnabled, engine::Behaviour, [](auto&) {});
TARROW_REFLECT(BakedEventCounter, engine::Behaviour, [](auto& c) { c.op("Step", &BakedEventCounter::Step); });

namespace {

struct BakedMeshAnimatorTest : testing_support::WorldTest {
    std::shared_ptr<BakedAnimation> baked = Bake();

    // Walk (1 s) and Run (0.5 s) loop, Die (2 s) does not; a one-bone skin.
    std::shared_ptr<BakedAnimation> Bake() {
        GameObject* model = Make("Model");
        GameObject* bone = Make("Bone");
        bone->transform().SetParent(&model->transform(), false);
        std::vector<std::shared_ptr<AnimationClip>> clips;
        std::vector<const AnimationClip*> chosen;
        for (auto [name, length, loop] : {std::tuple{"Walk", 1.0f, true}, {"Run", 0.5f, true}, {"Die", 2.0f, false}}) {
            auto clip = std::make_shared<AnimationClip>(name);
            clip->length = length;
            clip->wrapMode = loop ? WrapMode::Loop : WrapMode::Once;
            if (std::string(name) == "Walk") {
                clip->AddEvent({0.0f, "Step", Argument(std::string("left"))});
                clip->AddEvent({0.5f, "Step", Argument(std::string("right"))});
            }
            if (std::string(name) == "Die") clip->AddEvent({1.5f, "Step", Argument(std::string("fall"))});
            world.AddAsset(clip);
            chosen.push_back(clip.get());
        }
        auto animation = std::make_shared<BakedAnimation>();
        animation->name = "Zombie";
        std::string why;
        EXPECT_TRUE(animation->Bake(model->transform(), {&bone->transform()}, {}, chosen, 30, why)) << why;
        world.AddAsset(animation);
        return animation;
    }

    BakedMeshAnimator* Copy(const std::string& defaultAnimation = "", bool offset = false) {
        GameObject* object = Make("Zombie");
        object->SetActive(false);
        auto* animator = object->AddComponent<BakedMeshAnimator>();
        animator->bakedAnimation = baked.get();
        animator->defaultAnimation = defaultAnimation;
        animator->randomStartOffset = offset;
        object->SetActive(true);
        return animator;
    }
};

TEST_F(BakedMeshAnimatorTest, ItTellsTheAnimationPlayingAndHowFarItIs) {
    BakedMeshAnimator* zombie = Copy();
    EXPECT_EQ(zombie->currentAnimation(), "Walk");  // no default named: the first clip
    EXPECT_TRUE(zombie->isPlaying());
    Frames(15, 0.02f);
    EXPECT_NEAR(zombie->currentTime(), 0.3f, 1e-5f);
    zombie->Play("Die");
    EXPECT_EQ(zombie->currentAnimation(), "Die");
    EXPECT_EQ(zombie->currentClip(), 2);
    EXPECT_FLOAT_EQ(zombie->currentTime(), 0);  // from the start: offsets are for looping clips
    EXPECT_FLOAT_EQ(zombie->currentLength(), 2);
    zombie->speed = 2;
    Frames(10, 0.05f);
    EXPECT_NEAR(zombie->currentTime(), 1.0f, 1e-5f);
    EXPECT_NEAR(zombie->normalizedTime(), 0.5f, 1e-5f);
    zombie->Play("Run", 0.2f);
    EXPECT_FLOAT_EQ(zombie->currentTime(), 0.2f);
    zombie->Stop();
    EXPECT_EQ(zombie->currentAnimation(), "");
    EXPECT_FALSE(zombie->isPlaying());
}

TEST_F(BakedMeshAnimatorTest, LoopingClipsWrapAndOthersHoldTheirEnd) {
    struct Case {
        const char* clip;
        float speed;
        float seconds;  // stepped in 0.1 s frames
        float time;
        bool playing;
    } cases[] = {
        {"Walk", 1, 2.5f, 0.5f, true},  // two loops and a half
        {"Run", 1, 1.2f, 0.2f, true},
        {"Run", -1, 0.1f, 0.4f, true},  // backwards round the start
        {"Die", 1, 1.5f, 1.5f, true},
        {"Die", 1, 3.0f, 2.0f, false},  // held at the end
        {"Die", 0.5f, 5.0f, 2.0f, false},
    };
    for (const Case& c : cases) {
        BakedMeshAnimator* zombie = Copy(c.clip);
        zombie->speed = c.speed;
        for (int frame = 0; frame < static_cast<int>(std::lround(c.seconds * 10)); ++frame) zombie->Step(0.1f);
        EXPECT_NEAR(zombie->currentTime(), c.time, 1e-4f) << c.clip << " at speed " << c.speed << " for " << c.seconds;
        EXPECT_EQ(zombie->isPlaying(), c.playing) << c.clip;
        EXPECT_EQ(zombie->currentAnimation(), c.clip);
    }
}

TEST_F(BakedMeshAnimatorTest, ARandomChoiceNeverRepeatsTheLastPick) {
    Random::InitState(41);
    BakedMeshAnimator* zombie = Copy();
    const std::vector<std::string> deaths = {"Walk", "Run", "Die"};
    std::map<std::string, int> picks;
    std::string previous;
    for (int i = 0; i < 600; ++i) {
        zombie->PlayRandom(deaths);
        const std::string picked = zombie->currentAnimation();
        EXPECT_NE(picked, previous) << "pick " << i;
        previous = picked;
        ++picks[picked];
        if (i % 7 == 0) zombie->Play("Walk");  // what plays in between does not count as a pick
    }
    for (const std::string& name : deaths) EXPECT_GT(picks[name], 150) << name;  // about 200 each
    // Two names alternate; one is always it; a name missing from the baked clips is not played.
    zombie->PlayRandom({"Walk", "Die"});
    const std::string first = zombie->currentAnimation();
    for (int i = 0; i < 10; ++i) {
        zombie->PlayRandom({"Walk", "Die"});
        EXPECT_NE(zombie->currentAnimation(), first);
        zombie->PlayRandom({"Walk", "Die"});
        EXPECT_EQ(zombie->currentAnimation(), first);
    }
    for (int i = 0; i < 5; ++i) {
        zombie->PlayRandom({"Run"});
        EXPECT_EQ(zombie->currentAnimation(), "Run");
    }
    zombie->PlayRandom({});
    EXPECT_EQ(zombie->currentAnimation(), "Run");
}

TEST_F(BakedMeshAnimatorTest, ARandomStartOffsetSpreadsACrowdOverTheLoop) {
    Random::InitState(7);
    std::set<int> tenths;
    for (int i = 0; i < 100; ++i) {
        BakedMeshAnimator* zombie = Copy("Walk", true);
        EXPECT_GE(zombie->currentTime(), 0);
        EXPECT_LT(zombie->currentTime(), 1);
        tenths.insert(static_cast<int>(zombie->currentTime() * 10));
        zombie->Play("Die");  // does not loop: from its start
        EXPECT_FLOAT_EQ(zombie->currentTime(), 0);
    }
    EXPECT_EQ(tenths.size(), 10u);
    BakedMeshAnimator* inStep = Copy("Walk", false);
    EXPECT_FLOAT_EQ(inStep->currentTime(), 0);
}

TEST_F(BakedMeshAnimatorTest, EnablingStartsTheDefaultUnlessASiblingStartedAnother) {
    BakedMeshAnimator* zombie = Copy("Run");
    EXPECT_EQ(zombie->currentAnimation(), "Run");
    zombie->Play("Die");
    Frames(3);
    zombie->gameObject().SetActive(false);
    EXPECT_EQ(zombie->currentAnimation(), "");
    zombie->gameObject().SetActive(true);  // a copy handed out again starts afresh
    EXPECT_EQ(zombie->currentAnimation(), "Run");
    EXPECT_FLOAT_EQ(zombie->currentTime(), 0);

    GameObject* object = Make("Chaser");
    object->SetActive(false);
    auto* animator = object->AddComponent<BakedMeshAnimator>();
    animator->bakedAnimation = baked.get();
    animator->defaultAnimation = "Walk";
    object->AddComponent<RunsWhenEnabled>();
    object->SetActive(true);
    EXPECT_EQ(animator->currentAnimation(), "Run");

    // Added to an active object and given its animation after: the default starts before the first frame.
    auto* late = Make("Late")->AddComponent<BakedMeshAnimator>();
    late->bakedAnimation = baked.get();
    late->defaultAnimation = "Die";
    EXPECT_EQ(late->currentAnimation(), "");
    Step();
    EXPECT_EQ(late->currentAnimation(), "Die");

    GameObject* idle = Make("Idle");
    idle->SetActive(false);
    auto* still = idle->AddComponent<BakedMeshAnimator>();
    still->bakedAnimation = baked.get();
    still->playAutomatically = false;
    idle->SetActive(true);
    EXPECT_EQ(still->currentAnimation(), "");
    EXPECT_FALSE(still->isPlaying());
}

TEST_F(BakedMeshAnimatorTest, AMissingNameIsWarnedAboutOnceForTheWholeCrowd) {
    LogCapture log;
    std::vector<BakedMeshAnimator*> crowd;
    for (int i = 0; i < 20; ++i) crowd.push_back(Copy("Run"));
    for (BakedMeshAnimator* zombie : crowd) zombie->Play("d2");
    for (BakedMeshAnimator* zombie : crowd) EXPECT_EQ(zombie->currentAnimation(), "Run");  // plays on as it was
    EXPECT_EQ(log.Count("no animation \"d2\" in \"Zombie\" (it has Walk, Run, Die)", LogLevel::Warning), 1);

    GameObject* object = Make("Empty");
    auto* unassigned = object->AddComponent<BakedMeshAnimator>();
    EXPECT_EQ(log.Count("bakedAnimation was not assigned"), 0);  // it may be assigned before the first frame
    Step();
    EXPECT_EQ(log.Count("BakedMeshAnimator on \"Empty\": bakedAnimation was not assigned", LogLevel::Warning), 1);
    unassigned->Play("Walk");
    unassigned->PlayRandom({"Walk", "Run"});
    EXPECT_EQ(unassigned->currentAnimation(), "");
    EXPECT_EQ(log.Count("BakedMeshAnimator on \"Empty\": bakedAnimation was not assigned", LogLevel::Warning), 1);
}

TEST_F(BakedMeshAnimatorTest, ClipEventsReachTheObjectOncePerPass) {
    world.time().maximumDeltaTime = 5;  // for the long frame
    struct Case {
        const char* clip;
        std::vector<float> frames;
        int left, right, fall;
    } cases[] = {
        {"Walk", std::vector<float>(21, 0.1f), 3, 2, 0},  // 2.1 s: the start, then each loop's start and middle
        {"Walk", {3.05f}, 4, 3, 0},                       // one long frame: once for every pass it spans
        {"Walk", {0.0f, 0.0f}, 1, 0, 0},                  // the start once, however many frames stand still
        {"Die", std::vector<float>(10, 0.5f), 0, 0, 1},   // a clip that does not loop passes its event once
        {"Run", std::vector<float>(10, 0.1f), 0, 0, 0},   // no events
    };
    for (const Case& c : cases) {
        BakedMeshAnimator* zombie = Copy(c.clip);
        auto* counter = zombie->gameObject().AddComponent<BakedEventCounter>();
        for (float frame : c.frames) Step(frame);
        EXPECT_EQ(counter->steps["left"], c.left) << c.clip << " over " << c.frames.size() << " frames";
        EXPECT_EQ(counter->steps["right"], c.right) << c.clip;
        EXPECT_EQ(counter->steps["fall"], c.fall) << c.clip;
        zombie->gameObject().SetActive(false);
    }
    // Played backwards, a clip passes no events.
    BakedMeshAnimator* back = Copy("Walk");
    auto* counter = back->gameObject().AddComponent<BakedEventCounter>();
    back->speed = -1;
    Frames(20, 0.1f);
    EXPECT_TRUE(counter->steps.empty());
}

TEST_F(BakedMeshAnimatorTest, TheAnimationPhaseStepsEveryEnabledCopy) {
    auto& phase = world.GetSubsystem<AnimationSystem>();
    std::vector<BakedMeshAnimator*> crowd;
    for (int i = 0; i < 5; ++i) crowd.push_back(Copy("Walk"));
    EXPECT_EQ(phase.bakedCount(), 5u);
    crowd[1]->SetEnabled(false);
    Object::DestroyImmediate(&crowd[3]->gameObject());
    EXPECT_EQ(phase.bakedCount(), 3u);
    Frames(5, 0.1f);
    for (int i : {0, 2, 4}) EXPECT_NEAR(crowd[static_cast<std::size_t>(i)]->currentTime(), 0.5f, 1e-5f);
    world.time().timeScale = 0.5f;
    Step(0.2f);
    EXPECT_NEAR(crowd[0]->currentTime(), 0.6f, 1e-5f);  // game time
}

}  // namespace
