// The frame's fixed order: subsystems by their stage, whoever asked for them first.
#include <string>
#include <vector>

#include "data/DataTestTypes.h"
#include "data/TempDir.h"
#include "engine/core/Core.h"
#include "engine/core/Reflection.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Data.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {
// Shared by all recorders and kept outside any World, so entries made by destructors outlive the
// world that held them.
std::vector<std::string> g_hooks;

// Records each hook as "name.Hook".
class RecordingSubsystem : public Subsystem {
public:
    explicit RecordingSubsystem(std::string name) : m_Name(std::move(name)) {}
    ~RecordingSubsystem() override { g_hooks.push_back(m_Name + ".destroyed"); }
    void FixedStep(float) override { g_hooks.push_back(m_Name + ".FixedStep"); }
    void BeginFrame() override { g_hooks.push_back(m_Name + ".BeginFrame"); }
    void Animate() override { g_hooks.push_back(m_Name + ".Animate"); }
    void Render() override { g_hooks.push_back(m_Name + ".Render"); }
    void EndFrame() override { g_hooks.push_back(m_Name + ".EndFrame"); }
    void OnObjectDestroyed(GameObject&) override { g_hooks.push_back(m_Name + ".OnObjectDestroyed"); }

private:
    std::string m_Name;
};

class InputStage : public RecordingSubsystem {
public:
    // Shares its stage with SecondInputStage, which lets the tests see how a tie is settled.
    static constexpr SubsystemOrder kFrameOrder = SubsystemOrder::Input;
    InputStage() : RecordingSubsystem("input") {}
};
class SecondInputStage : public RecordingSubsystem {
public:
    static constexpr SubsystemOrder kFrameOrder = SubsystemOrder::Input;
    SecondInputStage() : RecordingSubsystem("input2") {}
};
class AudioStage : public RecordingSubsystem {
public:
    static constexpr SubsystemOrder kFrameOrder = SubsystemOrder::Audio;
    AudioStage() : RecordingSubsystem("audio") {}
};
// Asks for the input stage from its first hook of a frame, as a module reaching for another would.
class LateComer : public RecordingSubsystem {
public:
    static constexpr SubsystemOrder kFrameOrder = SubsystemOrder::Physics;
    LateComer() : RecordingSubsystem("physics") {}
    void BeginFrame() override {
        // Records itself before asking for the others, so its own entry stands ahead of audio's in
        // the same pass.
        RecordingSubsystem::BeginFrame();
        // GetSubsystem makes the subsystem on the first request and gives back the same one
        // afterwards, so asking every frame is harmless.
        World::Current().GetSubsystem<InputStage>();
        World::Current().GetSubsystem<AudioStage>();
    }
};

class SubsystemOrderTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        g_hooks.clear();
        // As long as the frames most tests step by, so such a frame holds one fixed step.
        Time::SetFixedDeltaTime(0.02f);
    }
    // Hands over the log and empties it, so each check sees just what happened since the previous
    // one.
    std::vector<std::string> Hooks() {
        auto hooks = g_hooks;
        g_hooks.clear();
        return hooks;
    }
};
}  // namespace

TEST_F(SubsystemOrderTest, EveryHookRunsByStageNotByWhoAskedFirst) {
    // Audio is asked for first although its stage comes last; order of request must not show in
    // the log.
    world.GetSubsystem<AudioStage>();
    world.GetSubsystem<SecondInputStage>();
    world.GetSubsystem<InputStage>();  // same stage as the second: after it, as asked
    EXPECT_EQ(world.FindSubsystem<InputStage>(), &world.GetSubsystem<InputStage>());
    Step(0.02f);
    EXPECT_EQ(Hooks(), (std::vector<std::string>{
                           "input2.FixedStep", "input.FixedStep", "audio.FixedStep",     //
                           "input2.BeginFrame", "input.BeginFrame", "audio.BeginFrame",  //
                           "input2.Animate", "input.Animate", "audio.Animate",           //
                           "input2.Render", "input.Render", "audio.Render",              //
                           "input2.EndFrame", "input.EndFrame", "audio.EndFrame"}));
    // Destroying an object outside a frame reaches the subsystems in stage order as well.
    Object::DestroyImmediate(Make("doomed"));
    EXPECT_EQ(Hooks(), (std::vector<std::string>{"input2.OnObjectDestroyed", "input.OnObjectDestroyed",
                                                 "audio.OnObjectDestroyed"}));
}

TEST_F(SubsystemOrderTest, ASubsystemMadeDuringAHookTakesItsStage) {
    world.GetSubsystem<LateComer>();
    // A 0.02 s frame is far short of a 10 s fixed step, so no FixedStep entries appear and the log
    // opens with BeginFrame.
    Time::SetFixedDeltaTime(10.0f);
    Step(0.02f);
    // The input stage, made from physics' BeginFrame, comes before it: it misses only that pass. The audio
    // stage comes after and joins the same pass.
    EXPECT_EQ(Hooks(), (std::vector<std::string>{"physics.BeginFrame", "audio.BeginFrame",                   //
                                                 "input.Animate", "physics.Animate", "audio.Animate",        //
                                                 "input.Render", "physics.Render", "audio.Render",           //
                                                 "input.EndFrame", "physics.EndFrame", "audio.EndFrame"}));
}

TEST(SubsystemTeardown, LaterStagesGoFirst) {
    // This test has no fixture to clear the log for it.
    g_hooks.clear();
    {
        // Lives in an inner scope, so the subsystems are destroyed and logged before the check
        // below.
        World world;
        world.GetSubsystem<InputStage>();
        world.GetSubsystem<AudioStage>();
        // Made last but with a stage between the other two. Undoing the order of creation would
        // destroy physics first; the expected list has audio first, so the stage decides.
        world.GetSubsystem<LateComer>();
    }
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"audio.destroyed", "physics.destroyed", "input.destroyed"}));
}

// ---- behaviours' execution order -----------------------------------------------------------------------

namespace {
// The behaviours' counterpart of g_hooks, emptied by the fixture's SetUp and by every call of
// Steps().
std::vector<std::string> g_steps;

// Records Start and each step as "name.Step"; Start and Update may run a hook.
class OrderProbe : public Behaviour {
public:
    std::string m_Label;
    void Start() override {
        g_steps.push_back(m_Label + ".Start");
        // The entry is written before the hook runs, so whatever the hook sets off is logged after
        // it.
        if (onStart) onStart(*this);
    }
    void FixedUpdate() override { g_steps.push_back(m_Label + ".FixedUpdate"); }
    void Update() override {
        g_steps.push_back(m_Label + ".Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { g_steps.push_back(m_Label + ".LateUpdate"); }
    // Empty unless a test fills them in; they let a test enable other behaviours from inside a
    // running pass.
    std::function<void(OrderProbe&)> onStart, onUpdate;
};
// Sets its own order when it awakes, as a manager class would.
class EarlyInAwake : public OrderProbe {
public:
    // The order is chosen by the behaviour itself, so tests add it through Probe with order 0,
    // which leaves this value alone.
    void Awake() override { m_ExecutionOrder = -50; }
};
}  // namespace
// Registers the label so that scene files can set it. The execution order is not listed here
// because it belongs to the base class, and the two hooks are left out, so they are no part of the
// reflected data.
TARROW_REFLECT(OrderProbe, engine::Behaviour, [](auto& c) { TARROW_FIELD(m_Label); });
TARROW_REFLECT(EarlyInAwake, OrderProbe, [](auto&) {});

class ExecutionOrderTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        g_steps.clear();
        Time::SetFixedDeltaTime(0.02f);
    }
    // Adds a probe to the given object, or to a new one named after the label. The label is set
    // after AddComponent, which is early enough for the log because Start waits for the next Step.
    template <class T = OrderProbe>
    T* Probe(const std::string& label, int order, GameObject* on = nullptr) {
        auto* probe = (on ? on : Make(label))->AddComponent<T>();
        probe->m_Label = label;
        // Writing a 0 here would overwrite the -50 that EarlyInAwake gave itself.
        if (order != 0) probe->m_ExecutionOrder = order;
        return probe;
    }
    std::vector<std::string> Steps() {
        auto steps = g_steps;
        g_steps.clear();
        return steps;
    }
    // The labels of one kind of call, in the order they ran.
    static std::vector<std::string> Only(const std::vector<std::string>& steps, const std::string& step) {
        // The dot keeps the kinds apart: "a0.FixedUpdate" ends in "Update" but not in ".Update".
        const std::string suffix = "." + step;
        std::vector<std::string> labels;
        for (const auto& entry : steps)
            if (entry.size() > suffix.size() && entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0)
                labels.push_back(entry.substr(0, entry.size() - suffix.size()));
        return labels;
    }
};

TEST_F(ExecutionOrderTest, LowerOrderRunsFirstInStartAndEveryStepAndEqualsKeepTheirEnableOrder) {
    struct Case {
        const char* label;
        int order;
    };
    // Orders are mixed and each value occurs twice, so the expected list shows both the sorting
    // and the ties, such as b before e at -10.
    const Case made[] = {{"a0", 0}, {"b-10", -10}, {"c5", 5}, {"d0", 0}, {"e-10", -10}, {"f5", 5}};
    auto* shared = Make("shared");  // two on one object keep theirs too
    for (const Case& c : made) Probe(c.label, c.order, c.order == 5 ? shared : nullptr);
    // Enabled last of all, yet expected first in every kind of call.
    Probe<EarlyInAwake>("g-50", 0);
    Step(0.02f);
    const std::vector<std::string> expected{"g-50", "b-10", "e-10", "a0", "d0", "c5", "f5"};
    const auto steps = Steps();
    for (const char* step : {"Start", "FixedUpdate", "Update", "LateUpdate"})
        EXPECT_EQ(Only(steps, step), expected) << step;
    // Starts come before every step, steps one kind after the other.
    EXPECT_EQ(steps.size(), 4 * expected.size());
    // Seven probes make entries 0 to 6 the Starts, and entry 7 opens the fixed step.
    EXPECT_EQ(steps[expected.size() - 1], "f5.Start");
    EXPECT_EQ(steps[expected.size()], "g-50.FixedUpdate");
}

TEST_F(ExecutionOrderTest, EveryoneAtZeroStepsInEnableOrder) {
    auto* first = Probe("first", 0);
    Probe("second", 0);
    // Gets Start and the first fixed step out of the way, so the later log holds frame steps
    // alone.
    Step(0.02f);
    first->SetEnabled(false);
    first->SetEnabled(true);  // re-enabled: now the last of its order
    Steps();
    // 0.01 s is half a fixed step, so no FixedUpdate is logged. No Start is either: enabling again
    // does not repeat it.
    Step(0.01f);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"second.Update", "first.Update", "second.LateUpdate", "first.LateUpdate"}));
}

TEST_F(ExecutionOrderTest, ABehaviourEnabledDuringAStepJoinsItsOrderFromTheNextPass) {
    auto* host = Probe("host", 0);
    auto* early = Probe("early", -1);
    auto* late = Probe("late", 1);
    Time::SetFixedDeltaTime(10.0f);
    // All three start here, while enabled, so enabling two of them again later adds no Start
    // entries.
    Step(0.01f);
    early->SetEnabled(false);
    late->SetEnabled(false);
    host->onUpdate = [&](OrderProbe& self) {
        early->SetEnabled(true);  // before the host in order, after it in this pass: next frame
        late->SetEnabled(true);   // after the host in order, but enabled during the pass: next frame too
        self.onUpdate = nullptr;
    };
    Steps();
    Step(0.01f);
    // LateUpdate is a new pass, so both newcomers already take their places in it, although they
    // missed this frame's Update.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"host.Update", "early.LateUpdate", "host.LateUpdate", "late.LateUpdate"}));
    Step(0.01f);
    EXPECT_EQ(Only(Steps(), "Update"), (std::vector<std::string>{"early", "host", "late"}));
}

TEST_F(ExecutionOrderTest, AStartThatEnablesAnotherStartsItInTheSamePassAfterItsOwnBatch) {
    auto* opener = Probe("opener", 0);
    // Its order of -5 would put it first, but it is disabled before the first Step and so has no
    // part in the first batch of Starts.
    auto* waiting = Probe("waiting", -5);
    waiting->SetEnabled(false);
    Probe("other", 3);
    opener->onStart = [&](OrderProbe&) { waiting->SetEnabled(true); };
    Step(0.02f);
    const auto steps = Steps();
    EXPECT_EQ(Only(steps, "Start"), (std::vector<std::string>{"opener", "other", "waiting"}));
    // By the Update pass of the same frame it has started and runs in its proper place, ahead of
    // the opener.
    EXPECT_EQ(Only(steps, "Update"), (std::vector<std::string>{"waiting", "opener", "other"}));
}

TEST_F(ExecutionOrderTest, SceneFilesAndCopiesCarryTheOrder) {
    tarrow_test::TempDir dir;
    tarrow_test::AssetFolder assets{dir / "assets"};
    // The object with order 0 is listed first and the one with -7 last, so following the file's
    // order would fail the check.
    assets.Write("scenes/Order.json", R"({"objects": [
        {"name": "listed first", "components": [{"type": "OrderProbe", "fields": {"m_Label": "file0"}}]},
        {"name": "listed last", "components": [
            {"type": "OrderProbe", "fields": {"m_Label": "file-7", "executionOrder": -7}}]}
    ]})");
    DataErrors errors;
    auto package = ReadScenePackage(assets.root(), "scenes/Order.json", errors);
    ASSERT_TRUE(package) << errors.size();
    // Reading the package and building it come before Activate, which returns the root objects in
    // file order; roots[1] is therefore the one with order -7.
    SceneBuild build = world.GetSubsystem<AssetStore>().BuildScene(*package, errors);
    ASSERT_TRUE(build) << errors.size();
    std::vector<GameObject*> roots = build.Activate(1);
    ASSERT_EQ(roots.size(), 2u);
    GameObject* copy = Object::Instantiate(*roots[1]);
    // The copy brings the original's label along; renaming it before the Step tells the two apart
    // in the log. Its order is left as copied.
    copy->GetComponent<OrderProbe>()->m_Label = "copy-7";
    Step(0.02f);
    EXPECT_EQ(Only(Steps(), "Update"), (std::vector<std::string>{"file-7", "copy-7", "file0"}));
}
