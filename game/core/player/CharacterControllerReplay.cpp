/*
 * Runs a scene's player from an input script with a fixed time step and prints one line per event,
 * state change or progress report. RunPlayerReplay works out the timing from the script, opens the
 * optional view, loads the scene and may move the player to a named spot. It then subscribes to
 * the player's events and steps the world frame by frame. Early failures return a result whose
 * m_Ok is still false. The view is declared after the world and so is closed before the world is
 * destroyed, whichever return is taken.
 */
#include "game/core/player/CharacterControllerReplay.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/input/Input.h"
#include "engine/input/InputSubsystem.h"
#include "engine/scene/Scene.h"
#include "engine/core/World.h"
#include "game/core/input/InputManager.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/core/player/ReplayFrames.h"
#include "game/core/player/ReplayView.h"

namespace Tarrow::Core::Player {
namespace {

// Searches the reflected enum table for the numeric value, so a value the table lacks prints as
// "?" instead of failing.
std::string NameOf(MotionState state) {
    for (const auto& [name, value] : engine::EnumNames<MotionState>::Values())
        if (value == static_cast<long long>(state)) return name;
    return "?";
}

// Closes the view on every way out once it is open, while the world still stands.
struct OpenView {
    ReplayView* m_View = nullptr;
    engine::World& m_World;
    ~OpenView() {
        if (m_View) m_View->Close(m_World);
    }
    // Taking the pointer out first means the destructor finds null and does not close the view a
    // second time. Without a view this reports success, so a headless run can still end with m_Ok
    // true.
    bool Close() {
        ReplayView* closing = std::exchange(m_View, nullptr);
        return !closing || closing->Close(m_World);
    }
};

}  // namespace

std::string StartPlayerAtSpot(engine::World& world, const std::string& sceneName, const std::string& spotName) {
    // The spot and the player are both looked up before anything moves, so a failed call leaves
    // the scene unchanged.
    engine::GameObject* spot = world.Find(spotName);
    if (!spot) return "scene \"" + sceneName + "\" has no object \"" + spotName + "\" to start the player at";
    auto* player = world.FindObjectOfType<FirstPersonCharacterController>();
    if (!player)
        return "scene \"" + sceneName + "\" has no active FirstPersonCharacterController to start at \"" + spotName +
               "\"";
    player->transform().SetPositionAndRotation(spot->transform().position(), spot->transform().rotation());
    return {};
}

PlayerReplayResult RunPlayerReplay(const PlayerReplayOptions& options) {
    PlayerReplayResult result;
    std::FILE* out = options.m_Out;
    engine::World world;

    auto script = std::make_shared<engine::ScriptedInput>();
    std::string error;
    if (!script->LoadFile(options.m_ScriptPath, &error)) {
        engine::Log::Error("tarrow --replay: {}", error);
        return result;
    }
    // The whole script, then a second for the player to settle.
    const std::optional<ReplayFrames> timing =
        ReplayFramesOf(*script, options.m_ScriptPath, options.m_FrameSeconds, options.m_Frames,
                       [](float frameSeconds) { return static_cast<std::int64_t>(1.0f / frameSeconds); });
    // With no fixed frame count the run adds one second of whole frames to the script: at 0.03 s
    // per frame, 1 / 0.03 is 33.3, cut to 33.
    if (!timing) return result;
    const float frameSeconds = timing->m_FrameSeconds;
    const std::int64_t frames = timing->m_Frames;
    // The script becomes an input source before the scene loads, so the first step can already
    // read it.
    world.GetSubsystem<engine::InputSubsystem>().AddSource(script);
    // A view that fails to open is not handed to OpenView, so Close is not called on it.
    if (options.m_View && !options.m_View->Open(world)) return result;  // the view has said why
    OpenView view{options.m_View, world};

    auto& scenes = world.GetSubsystem<engine::SceneManager>();
    if (!scenes.Load(options.m_SceneName)) return result;  // the scene manager has said why
    // The player and the spot are searched for right below, so the load has to be complete before
    // the first step.
    scenes.FinishPendingLoad();
    auto* player = world.FindObjectOfType<FirstPersonCharacterController>();
    if (!player) {
        engine::Log::Error("tarrow --replay: scene \"{}\" has no active FirstPersonCharacterController to drive",
                           options.m_SceneName);
        return result;
    }
    if (!options.m_SpotName.empty()) {
        if (std::string missing = StartPlayerAtSpot(world, options.m_SceneName, options.m_SpotName); !missing.empty()) {
            engine::Log::Error("tarrow --replay: {}", missing);
            result.m_NoSuchSpot = true;
            return result;
        }
    }

    std::int64_t frame = 0;
    // Captures the frame counter by reference, so an event raised inside Step is printed with the
    // number of the frame being stepped.
    auto say = [&](const std::string& what) {
        if (out) std::fprintf(out, "frame %lld: %s\n", static_cast<long long>(frame), what.c_str());
    };
    // Landings that do not hurt are counted too, as they arrive with damage 0. The printed damage
    // is cut to a whole number: 12.7 shows as 12.
    player->LandingEvent.Subscribe([&](float damage) {
        ++result.m_Landings;
        say("LandingEvent " + std::to_string(static_cast<int>(damage)));
    });
    player->PreJumpEvent.Subscribe([&] { say("PreJumpEvent"); });
    player->JumpEvent.Subscribe([&] { say("JumpEvent"); });
    player->VaultEvent.Subscribe([&] { say("VaultEvent"); });
    player->StartSlidingEvent.Subscribe([&] { say("StartSlidingEvent"); });
    player->GettingUpEvent.Subscribe([&] { say("GettingUpEvent"); });
    bool onLadder = false;
    // The controller raises this on every grounded or climbing frame, so only changes are printed.
    // Starting from false keeps the first "off" silent.
    player->LadderEvent.Subscribe([&](bool climbing) {
        if (climbing != onLadder) say(climbing ? "LadderEvent on" : "LadderEvent off");
        onLadder = climbing;
    });

    auto describe = [&] {
        const engine::Vector3 p = player->transform().position();
        char line[200];
        // snprintf cuts a line that would not fit the buffer rather than writing past it.
        std::snprintf(line, sizeof line, "%s at (%.2f, %.2f, %.2f)%s%s%s speed %.2f stamina %.1f",
                      NameOf(player->State()).c_str(), p.x, p.y, p.z, player->Grounded() ? " grounded" : " airborne",
                      player->IsCrouched() ? " crouched" : "", player->m_Running ? " running" : "",
                      player->Velocity().magnitude(), player->m_StaminaAmount);
        return std::string(line);
    };

    MotionState last = player->State();
    bool watched = true;
    // Frames count from 1, so with m_ReportEvery at 30 the progress lines fall on frames 30, 60
    // and so on, and the last frame is reported even when it is not a multiple.
    for (frame = 1; frame <= frames && watched && !world.quitRequested(); ++frame) {
        world.Step(frameSeconds);
        const bool changed = player->State() != last;
        last = player->State();
        if (changed || frame == frames || (options.m_ReportEvery > 0 && frame % options.m_ReportEvery == 0))
            say(describe());
        if (options.m_View) watched = options.m_View->Show(world, frameSeconds);
    }
    // Closed by hand here because the destructor drops the outcome, which decides m_Ok.
    result.m_Ok = view.Close();
    // The loop's increment has already run when its condition fails: after 120 frames the counter
    // is 121, and a window closed during frame 40 leaves it at 41.
    result.m_Frames = frame - 1;
    result.m_State = player->State();
    result.m_Position = player->transform().position();
    if (watched) world.Quit();  // a closed window has sent OnApplicationQuit already
    return result;
}

}  // namespace Tarrow::Core::Player
