// The frame's fixed order: subsystems by their stage, whoever asked for them first.
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {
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
        RecordingSubsystem::BeginFrame();
        World::Current().GetSubsystem<InputStage>();
        World::Current().GetSubsystem<AudioStage>();
    }
};

class SubsystemOrderTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        g_hooks.clear();
        Time::SetFixedDeltaTime(0.02f);
    }
    std::vector<std::string> Hooks() {
        auto hooks = g_hooks;
        g_hooks.clear();
        return hooks;
    }
};
}  // namespace

TEST_F(SubsystemOrderTest, EveryHookRunsByStageNotByWhoAskedFirst) {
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
    Object::DestroyImmediate(Make("doomed"));
    EXPECT_EQ(Hooks(), (std::vector<std::string>{"input2.OnObjectDestroyed", "input.OnObjectDestroyed",
                                                 "audio.OnObjectDestroyed"}));
}

TEST_F(SubsystemOrderTest, ASubsystemMadeDuringAHookTakesItsStage) {
    world.GetSubsystem<LateComer>();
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
    g_hooks.clear();
    {
        World world;
        world.GetSubsystem<InputStage>();
        world.GetSubsystem<AudioStage>();
        world.GetSubsystem<LateComer>();
    }
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"audio.destroyed", "physics.destroyed", "input.destroyed"}));
}
