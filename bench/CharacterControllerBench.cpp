// The player's cost in the test range: his frame step, physics step and repeating checks on their own, the obstacle
// check in the open and at a vault box, and whole frames of the range with and without him (the difference is all
// he costs, his body's simulation included).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/input/InputSubsystem.h"
#include "engine/scene/Scene.h"
#include "engine/core/World.h"
#include "game/core/input/InputManager.h"
#include "game/core/player/FirstPersonCharacterController.h"

namespace {

using Tarrow::Core::Player::FirstPersonCharacterController;

constexpr float kFrame = 1.0f / 60.0f;

// The range loaded, the player on open ground walking in circles (forward held, the view turning).
struct Range {
    engine::World world;
    std::shared_ptr<engine::ScriptedInput> keys = std::make_shared<engine::ScriptedInput>();
    FirstPersonCharacterController* player = nullptr;

    explicit Range(bool withPlayer = true, const char* spotName = "Spot Open Ground", bool turning = true) {
        world.GetSubsystem<engine::InputSubsystem>().AddSource(keys);
        auto& scenes = world.GetSubsystem<engine::SceneManager>();
        if (!scenes.Load("TestRange")) return;
        scenes.FinishPendingLoad();
        player = world.FindObjectOfType<FirstPersonCharacterController>();
        if (!player) return;
        engine::GameObject* spot = world.Find(spotName);
        player->transform().SetPositionAndRotation(spot->transform().position(), spot->transform().rotation());
        if (!withPlayer) player->gameObject().SetActive(false);
        keys->Hold(engine::KeyCode::W);
        if (turning) keys->SetAxis(engine::VirtualAxis::MouseX, 1.0f);
        for (int i = 0; i < 120; ++i) world.Step(kFrame);
    }
};

void BM_PlayerFrameStep(benchmark::State& state) {
    Range range;
    if (!range.player) return state.SkipWithError("no player in the test range");
    for (auto _ : state) range.player->Update();
}
BENCHMARK(BM_PlayerFrameStep);

void BM_PlayerPhysicsStep(benchmark::State& state) {
    Range range;
    if (!range.player) return state.SkipWithError("no player in the test range");
    for (auto _ : state) range.player->FixedUpdate();
}
BENCHMARK(BM_PlayerPhysicsStep);

// UpdateState and CheckGroundStatus every 0.05 s, CheckObstaclesAhead every 0.1 s: one round of all three.
void BM_PlayerRepeatingChecks(benchmark::State& state) {
    Range range;
    if (!range.player) return state.SkipWithError("no player in the test range");
    for (auto _ : state) {
        range.player->UpdateState();
        range.player->CheckGroundStatus();
        range.player->CheckObstaclesAhead();
    }
}
BENCHMARK(BM_PlayerRepeatingChecks);

// One obstacle check: in the open (the forward sphere strikes nothing) and pressed against the 1-unit vault box
// (every cast of the check runs and the box is found fit).
void BM_PlayerObstacleCheck(benchmark::State& state) {
    const bool atTheBox = state.range(0) != 0;
    Range range(true, atTheBox ? "Spot Vault Box 1" : "Spot Open Ground", !atTheBox);
    if (!range.player) return state.SkipWithError("no player in the test range");
    range.player->CheckObstaclesAhead();
    if (range.player->CanVault() != atTheBox) return state.SkipWithError("the check did not see what the spot holds");
    for (auto _ : state) range.player->CheckObstaclesAhead();
}
BENCHMARK(BM_PlayerObstacleCheck)->ArgName("atTheBox")->Arg(0)->Arg(1);

// Whole frames at 60 per second (physics at 50): the range with the walking player, and without him.
void BM_TestRangeFrame(benchmark::State& state) {
    Range range(state.range(0) != 0);
    if (!range.player) return state.SkipWithError("no player in the test range");
    for (auto _ : state) range.world.Step(kFrame);
}
BENCHMARK(BM_TestRangeFrame)->ArgName("player")->Arg(1)->Arg(0);

}  // namespace
